/*
 * Builds the warning box in code and shows or hides it by polling the preferences in each
 * update(). A failure opens the box once and sets a flag; the flag is cleared when saving works
 * again, which arms the next warning.
 */
#include "game/app/SaveNotice.h"

#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

namespace {
constexpr const char* kObjectName = "SaveNotice";
}

SaveNotice& SaveNotice::install(engine::World& world) {
    // Both the name and the component must match, so another root that happens to share the name
    // is passed over.
    for (engine::GameObject* r : world.roots())
        if (r->name() == kObjectName)
            if (auto* n = r->get_component<SaveNotice>()) return *n;
    auto& o = world.create_object(kObjectName);
    world.keep_across_loads(o);
    auto& rt = o.add_component<engine::RectTransform>();
    rt.stretch_to_parent();
    auto& canvas = o.add_component<engine::Canvas>();
    // Above the ad overlays too: the player should know before playing on.
    canvas.set_sorting_order(12000);
    canvas.set_override_sorting(true);
    auto& scaler = o.add_component<engine::CanvasScaler>();
    scaler.scale_mode = engine::ScaleMode::ScaleWithScreenSize;
    scaler.reference_resolution = {1920, 1080};

    auto& box = world.create_object("Box", &o);
    auto& box_rt = box.add_component<engine::RectTransform>();
    // Anchors and pivot share the bottom centre, so the offset lifts the box's lower edge: it
    // covers heights 40 to 130 of the 1080 reference units.
    box_rt.set_anchors({0.5f, 0}, {0.5f, 0});
    box_rt.set_pivot({0.5f, 0});
    box_rt.set_size_delta({900, 90});
    box_rt.set_anchored_position({0, 40});
    box.add_component<engine::Image>().set_color({0, 0, 0, 0.75f});

    auto& label = world.create_object("Label", &box);
    label.add_component<engine::RectTransform>().stretch_to_parent();
    auto& text = label.add_component<engine::Text>();
    text.set_text(kText);
    text.set_font_size(40);
    text.set_color({1, 1, 1, 1});
    text.set_alignment(engine::TextAlignment::MiddleCenter);
    // Only the box is switched off. The root has to stay active, because update() on it is what
    // opens the box again.
    box.set_active(false);

    auto& notice = o.add_component<SaveNotice>();
    notice.box_ = box.ref();
    return notice;
}

bool SaveNotice::showing() const { return box_ && box_->active_self(); }

void SaveNotice::show() {
    if (!box_) return;
    box_->set_active(true);
    // Taken from the real clock, so the notice also closes while the game clock is stopped: shown
    // at 10 s, it goes at 14 s.
    hide_at_ = world().clock().real_time() + kShowSeconds;
}

void SaveNotice::update() {
    const engine::Preferences& prefs = world().prefs();
    const bool problem = !prefs.can_save() || prefs.failing();
    if (problem && !shown_for_problem_) {
        shown_for_problem_ = true;
        show();
    }
    if (!problem) shown_for_problem_ = false;
    if (showing() && world().clock().real_time() >= hide_at_) box_->set_active(false);
}

}  // namespace game
