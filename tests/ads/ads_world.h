#pragma once
// A headless world with the ad stack on a scripted network: the analytics wrapper, the remote switches
// (optional) and the ad manager with fixed unit ids, stepped frame by frame.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "game/ads/ByteBrewAnalytics.h"
#include "game/ads/ByteBrewConnection.h"
#include "game/ads/MaxSdkManager.h"
#include "game/ads/MobAdsNetwork.h"
#include "sdk/ads/ads.h"
#include "sdk/ads/scripted_network.h"
#include "sdk/analytics/analytics.h"

namespace ads_test {

inline constexpr double kFrame = 1.0 / 60.0;
inline const std::string kInter = "inter-unit";
inline const std::string kReward = "reward-unit";
inline const std::string kOpen = "open-unit";
inline const std::string kBanner = "banner-unit";
inline const std::string kMRec = "mrec-unit";

// A scene made by code.
inline engine::SceneDef code_scene(std::string name, std::function<void(engine::World&)> build) {
    engine::SceneDef def;
    def.name = std::move(name);
    def.build = std::move(build);
    return def;
}

inline void step_for(engine::World& w, double seconds) {
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) w.step(kFrame);
}

// Entries of an SDK log with one key's value, without the run-time stamps.
inline std::vector<nlohmann::ordered_json> entries(const nlohmann::ordered_json& log, const char* key,
                                                   const std::string& value) {
    std::vector<nlohmann::ordered_json> out;
    for (auto e : log)
        if (e.value(key, "") == value) {
            e.erase("session");
            e.erase("time");
            out.push_back(std::move(e));
        }
    return out;
}

struct Parts {
    bool analytics = true;
    bool switches = true;
    bool manager = true;
};

// One world at a time: the game's singletons are statics of the run.
class AdsWorld {
public:
    explicit AdsWorld(Parts parts = {}) {
        net = &sdk::Ads::of(world).use_network(std::make_unique<sdk::ScriptedAdNetwork>());
        world.begin_construction();  // fields are set before the components wake, as a scene file does
        if (parts.analytics) world.create_object("ByteBrewAnalytics").add_component<game::ByteBrewAnalytics>();
        if (parts.switches)
            switches = &world.create_object("ByteBrewConnection").add_component<game::ByteBrewConnection>();
        if (parts.manager) {
            manager = &world.create_object("MaxSdkManager").add_component<game::MaxSdkManager>();
            manager->maxInterstitialID = kInter;
            manager->maxRewardedID = kReward;
            manager->appOpenID = kOpen;
            manager->maxBannerID = kBanner;
            manager->maxRectbannerID = kMRec;
        }
        world.end_construction();
        run(0.5);  // the SDK has started and passed the first loads to the network
    }

    void run(double seconds) { step_for(world, seconds); }
    void frame() { world.step(kFrame); }

    sdk::Ads& ads() { return sdk::Ads::of(world); }
    const nlohmann::ordered_json& ads_log() { return ads().log(); }
    std::vector<nlohmann::ordered_json> analytics(const std::string& call) {
        return entries(sdk::Analytics::of(world).log(), "call", call);
    }
    int ops(const std::string& op) { return static_cast<int>(entries(ads_log(), "op", op).size()); }

    // Fills the unit's pending load and lets the event arrive.
    void fill(const std::string& unit) {
        net->fill(unit);
        frame();
    }
    bool overlay_visible() {
        auto* o = manager->interstitialOverlay.get();
        return o && o->active_self();
    }

    engine::LogCapture logs;  // start-up without settings files warns; tests look at what they need
    engine::World world;
    sdk::ScriptedAdNetwork* net = nullptr;
    game::ByteBrewConnection* switches = nullptr;
    game::MaxSdkManager* manager = nullptr;
};

}  // namespace ads_test
