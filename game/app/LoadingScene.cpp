/*
 * Runs the timed wait between two scenes. start sets up the ads, silences the sounds and begins
 * the fill; FillBarFilling chains into ComplateLoading, which hides the custom banner and
 * schedules nextscene. nextscene loads the static sceneInd, so that value has to be set before
 * this scene is loaded.
 */
#include "game/app/LoadingScene.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/app/LoadingBar.h"
#include "game/app/shell_sounds.h"

namespace game {

namespace {
constexpr float kNextSceneDelay = 0.02f;
}

void LoadingScene::reflect(engine::Reflector& r) {
    r.field("fillBar", fillBar);
    r.field("image1", image1);
    r.field("image2", image2);
    r.op("FillBarFilling", [this] { FillBarFilling(); });
    r.op("ComplateLoading", [this] { ComplateLoading(); });
    r.op("nextscene", [this] { nextscene(); });
}

void LoadingScene::start() {
    instance = ref_as<LoadingScene>();
    auto& ads = MobAdsNetwork::instance(world());
    ads.ShowBanner();
    ads.HideBannerRight();
    ads.ShowCustomBanner();
    shell::kill_all_sounds();
    loading_bar::show_network_picture(world(), image1, image2);
    FillBarFilling();
}

void LoadingScene::FillBarFilling() {
    engine::Image* bar = fillBar.get();
    if (!bar) {
        // Without a bar there is nothing to wait for; still leave for the next scene.
        engine::Log::missing("LoadingScene on " + object().path() + ": fillBar is missing");
        // Comes to 3 * 2 + 0.02 = 6.02 s, the same wait as with a bar.
        invoke("nextscene", loading_bar::kStageSeconds * 2 + kNextSceneDelay);
        return;
    }
    // fill_to starts from the current amount, so the bar has to be emptied first.
    bar->set_fill_amount(0);
    auto self = ref_as<LoadingScene>();
    loading_bar::fill_to(world(), *bar, loading_bar::kHalf, loading_bar::kStageSeconds, [self] {
        if (self) self->ComplateLoading();
    });
}

void LoadingScene::ComplateLoading() {
    engine::Image* bar = fillBar.get();
    if (!bar) return;
    auto self = ref_as<LoadingScene>();
    loading_bar::fill_to(world(), *bar, 1.0f, loading_bar::kStageSeconds, [self] {
        // The component may be gone by the time the tween ends, so the captured reference is
        // tested before use.
        if (!self) return;
        MobAdsNetwork::instance(self->world()).HideCustomBanner();
        self->invoke("nextscene", kNextSceneDelay);
    });
}

void LoadingScene::nextscene() {
    MobAdsNetwork::instance(world()).ShowBanner();
    world().load_scene(sceneInd);
}

}  // namespace game
