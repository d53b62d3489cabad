#pragma once
// Stand-in for the ad-mediation SDK: banner and MREC views at nine positions, interstitial, rewarded and
// app-open units by id with load, ready, show and hide, and their events, always delivered on the main
// thread on a later frame than the call that caused them. One per world, on a kept object: Ads::of(world).
//
// Settings come from ads.json (data folder, else the shipped config folder):
//   { "sdk_key": "...",
//     "units": { "banner": "...", "mrec": "...", "interstitial": "...", "rewarded": "...", "app_open": "..." },
//     "init_latency_seconds": 0.3,
//     "test_network": { "load_latency_seconds": 1.0, "fill_rate": 1.0, "seed": 1,
//                       "interstitial_close_after_seconds": 2, "reward_after_seconds": 5 } }
// The key is never logged. Every operation that reaches the SDK (not the is-ready queries) is kept in log().
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sdk/ads/ad_network.h"
#include "sdk/ads/ad_types.h"
#include "sdk/common/environment.h"

namespace engine {
class World;
}

namespace sdk {

class MainThread;

struct AdsSettings {
    std::string sdk_key;
    struct Units {
        std::string banner, mrec, interstitial, rewarded, app_open;
    } units;
    double init_latency = 0.3;
    struct TestNetwork {
        double load_latency = 1.0;
        double fill_rate = 1.0;
        unsigned seed = 1;
        double interstitial_close_after = 2.0;
        double reward_after = 5.0;
    } test_network;
    std::filesystem::path source;  // the file they came from, empty if none

    static AdsSettings load(const Environment& env);
};

struct InterstitialEvents {
    Signal<std::string, AdInfo> loaded;
    Signal<std::string, AdError> load_failed;
    Signal<std::string, AdInfo> displayed;
    Signal<std::string, AdInfo> clicked;
    Signal<std::string, AdInfo> revenue_paid;
    Signal<std::string, AdInfo> hidden;
    Signal<std::string, AdError, AdInfo> display_failed;
};

struct RewardedEvents : InterstitialEvents {
    Signal<std::string, AdReward, AdInfo> received_reward;
};

struct ViewEvents {
    Signal<std::string, AdInfo> loaded;
    Signal<std::string, AdError> load_failed;
    Signal<std::string, AdInfo> clicked;
    Signal<std::string, AdInfo> revenue_paid;
    Signal<std::string, AdInfo> expanded;
    Signal<std::string, AdInfo> collapsed;
};

class Ads final : private AdNetworkListener {
public:
    // The world's ad SDK, made on first use (with no settings unless install() ran first).
    static Ads& of(engine::World& world);
    // Sets the world's ad SDK up with settings from `env`, replacing one made before.
    static Ads& install(engine::World& world, const Environment& env);

    Ads(engine::World& world, MainThread& thread, AdsSettings settings);
    ~Ads() override;

    const AdsSettings& settings() const { return settings_; }

    // Loads asked for before initialisation finishes wait for it.
    void initialize();
    bool is_initialized() const { return initialized_; }
    Signal<> sdk_initialized;
    void show_mediation_debugger();

    InterstitialEvents interstitial;
    RewardedEvents rewarded;
    InterstitialEvents app_open;
    ViewEvents banner;
    ViewEvents mrec;

    void load_interstitial(const std::string& unit);
    bool is_interstitial_ready(const std::string& unit) const;
    void show_interstitial(const std::string& unit, const std::string& placement = "",
                           const std::string& custom_data = "");
    void load_rewarded(const std::string& unit);
    bool is_rewarded_ready(const std::string& unit) const;
    void show_rewarded(const std::string& unit, const std::string& placement = "", const std::string& custom_data = "");
    void load_app_open(const std::string& unit);
    bool is_app_open_ready(const std::string& unit) const;
    void show_app_open(const std::string& unit, const std::string& placement = "", const std::string& custom_data = "");

    void create_banner(const std::string& unit, AdViewPosition position);
    void show_banner(const std::string& unit);
    void hide_banner(const std::string& unit);
    void create_mrec(const std::string& unit, AdViewPosition position);
    void show_mrec(const std::string& unit);
    void hide_mrec(const std::string& unit);
    bool view_visible(const std::string& unit) const;

    // The network behind the SDK (the test network unless a test swaps it). Ads in flight are forgotten.
    template <class N>
    N& use_network(std::unique_ptr<N> n) {
        N& ref = *n;
        set_network(std::move(n));
        return ref;
    }
    AdNetwork& network() { return *network_; }
    // Once a frame from the SDK's host.
    void update(double real_dt);

    // Every operation of this run, oldest first: {"op": "ShowInterstitial", "unit": ..., "placement": ...}.
    const nlohmann::ordered_json& log() const { return log_; }
    // Oldest entries let go of in a very long run.
    std::size_t dropped_log_entries() const { return dropped_; }

private:
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        enum class Load { None, Loading, Ready } load = Load::None;
        bool showing = false;
        bool view = false;
        bool visible = false;
        AdViewPosition position = AdViewPosition::BottomCenter;
        std::string placement;
    };

    void set_network(std::unique_ptr<AdNetwork> n);
    void record(nlohmann::ordered_json entry);
    Unit* unit_for(const std::string& id, AdFormat format, const char* op);
    void load(AdFormat format, const std::string& unit, const char* op);
    bool ready(AdFormat format, const std::string& unit) const;
    void show(AdFormat format, const std::string& unit, const std::string& placement, const std::string& custom_data,
              const char* op);
    void create_view(AdFormat format, const std::string& unit, AdViewPosition position, const char* op);
    void set_view_visible(AdFormat format, const std::string& unit, bool visible, const char* op);
    InterstitialEvents* events_for(AdFormat format);
    AdInfo info(const std::string& unit) const;

    void network_loaded(const std::string& unit) override;
    void network_load_failed(const std::string& unit, const AdError& error) override;
    void network_expired(const std::string& unit) override;
    void network_displayed(const std::string& unit) override;
    void network_display_failed(const std::string& unit, const AdError& error) override;
    void network_clicked(const std::string& unit) override;
    void network_revenue(const std::string& unit, double revenue) override;
    void network_reward(const std::string& unit, const AdReward& reward) override;
    void network_hidden(const std::string& unit) override;

    engine::World& world_;
    MainThread& thread_;
    AdsSettings settings_;
    std::unique_ptr<AdNetwork> network_;
    std::map<std::string, Unit, std::less<>> units_;
    nlohmann::ordered_json log_ = nlohmann::ordered_json::array();
    std::size_t dropped_ = 0;
    bool initialized_ = false;
    bool initializing_ = false;
    unsigned generation_ = 0;  // bumped when the network changes; older answers are dropped
};

}  // namespace sdk
