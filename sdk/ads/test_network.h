#pragma once
// The network a player sees without a real ad account: loads answer after a latency with a fill rate, and
// full-screen test ads are drawn with the engine's UI on a canvas above everything else. An interstitial
// can be closed after a couple of seconds, a rewarded ad grants its reward once watched for long enough
// and can be closed earlier without it, an app-open ad can be closed at once. Banners and the MREC show
// as placeholder bars at their positions.
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "sdk/ads/ad_network.h"
#include "sdk/ads/ads.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace sdk {

class TestAdNetwork : public AdNetwork {
public:
    static constexpr int kAdSortingOrder = 30000;    // above every game canvas and the game's overlays
    static constexpr int kViewSortingOrder = 29000;  // banners: above the game, below a full-screen ad

    explicit TestAdNetwork(AdsSettings::TestNetwork settings) : settings_(settings), random_(settings.seed) {}
    ~TestAdNetwork() override;

    const char* name() const override { return "Mendery Test Network"; }

    void load(AdFormat format, const std::string& unit) override;
    void show(AdFormat format, const std::string& unit, const std::string& placement) override;
    void view_changed(AdFormat format, const std::string& unit, AdViewPosition position, bool visible) override;
    void show_debugger() override;
    void update(double real_dt) override;

    // The full-screen ad on screen: its unit ("" when none), how long it has been watched, and its close
    // button (what a tap on it does is close()).
    const std::string& showing() const { return current_.unit; }
    double watched() const { return current_.watched; }
    engine::Button* close_button() const;
    bool reward_granted() const { return current_.granted; }
    void close();
    // The ad's body was tapped.
    void click();

private:
    struct PendingLoad {
        AdFormat format;
        std::string unit;
        double remaining;
    };
    struct OnScreen {
        AdFormat format = AdFormat::Interstitial;
        std::string unit;
        double watched = 0;
        bool granted = false;
        bool closable = false;
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Text> status;
        engine::Ref<engine::Button> close;
    };

    void build_ad(OnScreen& ad);
    void refresh_status();
    engine::GameObject& views_root();

    AdsSettings::TestNetwork settings_;
    engine::Random random_;
    std::vector<PendingLoad> loads_;
    OnScreen current_;
    engine::Ref<engine::GameObject> views_;
    std::map<std::string, engine::Ref<engine::GameObject>> view_bars_;
};

}  // namespace sdk
