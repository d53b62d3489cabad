#pragma once
// A network for tests: every load waits until the test answers it (or is answered at once when a format is
// set to fill or to fail), and the ad on screen does what the test says: grant, close, click, fail.
#include <map>
#include <string>
#include <vector>

#include "sdk/ads/ad_network.h"

namespace sdk {

class ScriptedAdNetwork : public AdNetwork {
public:
    enum class Answer { Hold, Fill, Fail };

    const char* name() const override { return "Scripted"; }

    // How later loads of a format are answered (default Hold: wait for fill() or fail()).
    void answer_loads(AdFormat format, Answer a) { answers_[format] = a; }
    // Shows answer "display failed" instead of "displayed" while set.
    void fail_displays(bool fail) { fail_displays_ = fail; }

    bool loading(const std::string& unit) const;
    int load_requests(const std::string& unit) const;
    void fill(const std::string& unit);
    void fail(const std::string& unit, AdError error = {ad_error::kScripted, "forced load failure"});
    // A loaded ad goes stale without the game hearing of it.
    void expire(const std::string& unit) { listener().network_expired(unit); }

    // The unit on screen, "" when none.
    const std::string& showing() const { return showing_; }
    int shows() const { return shows_; }
    void grant(AdReward reward = {"coins", 1});
    void click();
    void close();

    void load(AdFormat format, const std::string& unit) override;
    void show(AdFormat format, const std::string& unit, const std::string& placement) override;

private:
    std::map<AdFormat, Answer> answers_;
    std::map<std::string, int> requests_;
    std::vector<std::string> pending_;
    std::string showing_;
    int shows_ = 0;
    bool fail_displays_ = false;
};

}  // namespace sdk
