#pragma once
// Values the ad-mediation SDK hands to its listeners, and the signal they subscribe to.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace sdk {

enum class AdFormat { Banner, MRec, Interstitial, Rewarded, AppOpen };

// Where a banner or MREC sits on the screen.
enum class AdViewPosition {
    TopLeft, TopCenter, TopRight,
    CenterLeft, Centered, CenterRight,
    BottomLeft, BottomCenter, BottomRight,
};

const char* to_string(AdFormat f);
const char* to_string(AdViewPosition p);

struct AdInfo {
    std::string unit_id;
    AdFormat format = AdFormat::Interstitial;
    std::string network_name;
    std::string placement;
    double revenue = 0;
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// Error codes the stand-in reports.
namespace ad_error {
inline constexpr int kNoFill = 204;
inline constexpr int kNoNetwork = -1009;
inline constexpr int kNotReady = -24;     // show asked for an ad that is not loaded
inline constexpr int kBusy = -23;         // another full-screen ad is on screen
inline constexpr int kBadUnit = -5601;    // empty unit id, or one used for another format
inline constexpr int kScripted = -1;      // forced by a test
}  // namespace ad_error

// A list of listeners. A listener given with its owning component is dropped once that component is gone,
// so an SDK that outlives a scene never calls into a destroyed object.
template <class... Args>
class Signal {
public:
    using Handler = std::function<void(const Args&...)>;

    void connect(const engine::Component& owner, Handler h) {
        handlers_.push_back({owner.life(), true, std::move(h)});
    }
    void connect(Handler h) { handlers_.push_back({{}, false, std::move(h)}); }
    std::size_t size() const { return handlers_.size(); }

    void emit(const Args&... args) {
        std::erase_if(handlers_, [](const Entry& e) { return e.owned && e.owner.expired(); });
        const auto copy = handlers_;  // a listener may subscribe more
        for (auto& e : copy)
            if (!e.owned || !e.owner.expired()) e.fn(args...);
    }

private:
    struct Entry {
        std::weak_ptr<const bool> owner;
        bool owned;
        Handler fn;
    };
    std::vector<Entry> handlers_;
};

}  // namespace sdk
