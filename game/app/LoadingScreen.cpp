/*
 * Drives a loading bar that ends in a button instead of an automatic scene change. Enabling the
 * screen starts the fill tween and decides whether this showing carries the ad notice, while
 * late_update keeps the label in step. When the tween completes, ActivateNextBtn swaps the bar and
 * label for the button, and loadRequireScene turns _sceneIndex into a scene name for LoadScene.
 */
#include "game/app/LoadingScreen.h"

#include <array>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "game/app/LoadScene.h"
#include "game/app/shell_sounds.h"

namespace game {

namespace {
constexpr std::array<std::pair<int, std::string_view>, 6> kSceneNames{{
    {2, "2.Selection"},
    {3, "3.PoolParty"},
    {4, "4.DinnerTime"},
    {5, "5.MusicalNight"},
    {6, "6.DressupScene"},
    {7, "7.PartyTruck"},
}};
constexpr std::string_view kFallbackScene = "1.MainMenu";
}  // namespace

// Searches the table in order: 5 gives "5.MusicalNight", while 0 or 8 matches no row and gives the
// fallback.
std::string_view LoadingScreen::scene_name(int index) {
    for (const auto& [i, name] : kSceneNames)
        if (i == index) return name;
    return kFallbackScene;
}

std::string LoadingScreen::percent_label(float fill) {
    // The cast cuts off the fraction, so 0.999 shows as 99 and 100 appears only at a full bar.
    return "Loading...  " + std::to_string(static_cast<int>(fill * 100)) + " % ";
}

void LoadingScreen::reflect(engine::Reflector& r) {
    r.field("fillBar", fillBar);
    r.field("loadingText", loadingText);
    r.field("nextBtn", nextBtn);
    r.op("ActivateNextBtn", [this] { ActivateNextBtn(); });
    r.op("loadRequireScene", [this] { loadRequireScene(); });
}

void LoadingScreen::on_enable() {
    shell::kill_all_sounds();
    if (engine::Image* bar = fillBar.get()) {
        // The fill is not reset: a screen shown again carries on from where its bar stands.
        engine::Ref<engine::Image> target = fillBar;
        auto self = ref_as<LoadingScreen>();
        world()
            .tweens()
            .to([target] { return target ? target->fill_amount() : 0.0f; },
                [target](float v) {
                    if (target) target->set_fill_amount(v);
                },
                1.0f, kFillSeconds, bar->life())
            .on_complete([self] {
                if (self) self->ActivateNextBtn();
            });
    } else {
        engine::Log::missing("LoadingScreen on " + object().path() + ": fillBar is missing");
    }
    // Decided afresh for each showing: a screen enabled again must not keep the last showing's ad notice.
    showAd = adCounter % 2 == 1;
    // Counted after the test above: the first showing in a run sees 0 and has no notice, the
    // second sees 1 and has it.
    ++adCounter;
}

void LoadingScreen::late_update() {
    engine::Text* label = loadingText.get();
    if (!label) return;
    if (showAd && world().device().network_reachable()) {
        label->set_text(std::string(kAdLabel));
    } else {
        // Without a bar the label stays at 0 %.
        const float fill = fillBar ? fillBar->fill_amount() : 0.0f;
        label->set_text(percent_label(fill));
    }
}

void LoadingScreen::ActivateNextBtn() {
    if (auto* b = nextBtn.get()) b->set_active(true);
    if (auto* t = loadingText.get()) t->object().set_active(false);
    if (auto* bar = fillBar.get())
        if (auto* p = bar->object().parent()) p->set_active(false);
    if (showAd) engine::Log::error("Interstitial");
}

void LoadingScreen::loadRequireScene() {
    // The name has to be stored first, because LoadRequireScene takes no name and opens the one
    // held in _sceneName.
    LoadScene::_sceneName = std::string(scene_name(_sceneIndex));
    LoadScene::LoadRequireScene(world());
}

}  // namespace game
