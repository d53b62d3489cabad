/*
 * Holds the remote ad switches and keeps asking the analytics service for their values until one
 * answer arrives. Two paths run side by side: update() brings the analytics SDK up, while a
 * routine begun in start() waits, requests the configuration and restarts itself if there was no
 * answer. The answer comes back through OnRemoteConfigUpdated, which fills the five strings and
 * ends the retries. The Return...State methods only compare the current strings, so they can be
 * called at any time.
 */
#include "game/ads/ByteBrewConnection.h"

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "sdk/analytics/analytics.h"

namespace game {
namespace {
// Ordinal and case-sensitive: "True" and "1" are off.
bool on(const std::string& s) { return s == "true"; }
}  // namespace

bool ByteBrewConnection::ReturnBannerState() const { return on(BannerHandler); }
bool ByteBrewConnection::ReturnBannerB2State() const { return on(BannerHandlerB2); }
bool ByteBrewConnection::ReturnCustomBannerState() const { return on(CustomBannerHandler); }
bool ByteBrewConnection::ReturnInterstitialState() const { return on(InterstitialHandler); }
bool ByteBrewConnection::ReturnAppOpenState() const { return on(OpenAppHandler); }

void ByteBrewConnection::reflect(engine::Reflector& r) {
    r.field("BannerHandler", BannerHandler);
    r.field("BannerHandlerB2", BannerHandlerB2);
    r.field("CustomBannerHandler", CustomBannerHandler);
    r.field("InterstitialHandler", InterstitialHandler);
    r.field("OpenAppHandler", OpenAppHandler);
    r.field("connectionBuild", connectionBuild);
    r.routine("EstablishRemoteConnection", [this] { return EstablishRemoteConnection(); });
}

void ByteBrewConnection::awake() {
    world().keep_across_loads(object());
    if (!instance)
        instance = ref_as<ByteBrewConnection>();
    else if (instance.get() != this)
        world().destroy(object());
}

void ByteBrewConnection::start() {
    // Overwrites whatever the scene stored: until a configuration arrives, all five kinds of ad
    // are allowed.
    BannerHandler = BannerHandlerB2 = CustomBannerHandler = InterstitialHandler = OpenAppHandler = "true";
    start_routine(EstablishRemoteConnection());
}

void ByteBrewConnection::update() {
    auto& analytics = sdk::Analytics::of(world());
    if (!analytics.is_initialized() && world().device().network_reachable()) analytics.initialize();
}

// One attempt, which starts a fresh copy of itself instead of looping. Without an answer the
// attempts come 17 seconds apart (15 + 2): at about 2, 19 and 36 seconds.
engine::Routine ByteBrewConnection::EstablishRemoteConnection() {
    co_await engine::wait_seconds(2);
    if (connectionBuild) {
        co_await engine::wait_seconds(15);
        start_routine(EstablishRemoteConnection());
        co_return;
    }
    auto& analytics = sdk::Analytics::of(world());
    // An SDK that is not up yet costs only this attempt; the retry below still follows.
    if (analytics.is_initialized()) {
        // The SDK may answer after this component is gone.
        analytics.refresh_remote_config([self = ref_as<ByteBrewConnection>()] {
            if (auto* me = self.get()) me->OnRemoteConfigUpdated();
        });
    }
    if (!connectionBuild) {
        co_await engine::wait_seconds(15);
        start_routine(EstablishRemoteConnection());
    }
}

void ByteBrewConnection::OnRemoteConfigUpdated() {
    connectionBuild = true;
    auto& analytics = sdk::Analytics::of(world());
    BannerHandler = analytics.remote_config("bannerDisplay", "true");
    BannerHandlerB2 = analytics.remote_config("bannerDisplayB2", "true");
    CustomBannerHandler = analytics.remote_config("customBannerDisplay", "true");
    InterstitialHandler = analytics.remote_config("interstitialDisplay", "true");
    OpenAppHandler = analytics.remote_config("openAppDisplay", "true");
    // Ends the waiting retry, so no further fetch is started after a successful one.
    stop_all_routines();
}

}  // namespace game
