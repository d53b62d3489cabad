/*
 * Runs the splash timetable as a routine started by name: the text given to start_routine() must
 * match the one registered in reflect(). The ad call is not awaited, so the second wait starts
 * right after it.
 */
#include "game/app/SplashScreen.h"

#include "engine/core/world.h"
#include "game/ads/MobAdsNetwork.h"

namespace game {

void SplashScreen::reflect(engine::Reflector& r) {
    r.routine("ShowAd", [this] { return ShowAd(); });
}

void SplashScreen::start() {
    auto& ads = MobAdsNetwork::instance(world());
    ads.HideBanner();
    ads.HideBannerRight();
    start_routine("ShowAd");
}

engine::Routine SplashScreen::ShowAd() {
    co_await engine::wait_seconds(kAdDelay);
    MobAdsNetwork::instance(world()).ShowAppOpenAd();
    co_await engine::wait_seconds(kMenuDelay);
    world().load_scene("1.MainMenu");
}

}  // namespace game
