/*
 * Runs the story's loading panel: start sets the banners, silences all sounds and fills the bar in
 * two chained halves, and the end of the second half schedules nextscene. The handover goes
 * through invoke by operation name, so the name registered in reflect must match. Nextscene then
 * enables the cutscene on panel2 and hides the loading panel.
 */
#include "game/app/loading1.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/app/LoadingBar.h"
#include "game/app/cutscene.h"
#include "game/app/shell_sounds.h"

namespace game {

namespace {
constexpr float kNextDelay = 0.02f;
}

void loading1::reflect(engine::Reflector& r) {
    r.field("fillBar", fillBar);
    r.field("image1", image1);
    r.field("image2", image2);
    r.field("panel", panel);
    r.field("panel2", panel2);
    r.op("nextscene", [this] { nextscene(); });
}

void loading1::start() {
    instance = ref_as<loading1>();
    auto& ads = MobAdsNetwork::instance(world());
    ads.ShowBannerLeft();
    ads.HideBannerRight();
    ads.ShowCustomBanner();
    shell::kill_all_sounds();
    loading_bar::show_network_picture(world(), image1, image2);

    engine::Image* bar = fillBar.get();
    if (!bar) {
        engine::Log::missing("loading1 on " + object().path() + ": fillBar is missing");
        // With no bar to animate, the same two stages are waited out, so the story still starts on
        // time.
        invoke("nextscene", loading_bar::kStageSeconds * 2 + kNextDelay);
        return;
    }
    bar->set_fill_amount(0);
    auto self = ref_as<loading1>();
    engine::World* w = &world();
    loading_bar::fill_to(*w, *bar, loading_bar::kHalf, loading_bar::kStageSeconds, [self, w] {
        // The fill ends seconds later, when this component or its bar may be gone, so both are
        // checked through refs before the second half starts.
        if (!self || !self->fillBar) return;
        loading_bar::fill_to(*w, *self->fillBar, 1.0f, loading_bar::kStageSeconds, [self, w] {
            if (!self) return;
            MobAdsNetwork::instance(*w).HideCustomBanner();
            self->invoke("nextscene", kNextDelay);
        });
    });
}

void loading1::nextscene() {
    cutscene* story = panel2 ? panel2->get_component<cutscene>() : nullptr;
    if (story)
        story->set_enabled(true);
    else
        engine::Log::missing("loading1 on " + object().path() + ": the cutscene on panel2 is missing");
    if (auto* p = panel.get()) p->set_active(false);
}

}  // namespace game
