/*
 * Plays the two-panel intro and offers it to changescene as something that can be skipped. The
 * camera pan is the clock: its end calls Panel2Active(), which swaps the panels, stores that the
 * story was seen and withdraws the skip offer.
 */
#include "game/app/cutscene.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/preferences.h"
#include "engine/tween/tween.h"
#include "game/flow/changescene.h"

namespace game {

namespace {

constexpr engine::Vec3 kWalkTo{17.59f, -1.7f, 0};
// The walk outlasts the 11-second pan, and the pan decides when the second panel comes.
constexpr float kWalkSeconds = 12;
constexpr engine::Vec3 kPanTo{13.25f, -0.58f, -10};
constexpr float kPanSeconds = 11;
constexpr engine::Vec3 kSecondPanelView{-10.13f, -0.09f, -10};

}  // namespace

void cutscene::reflect(engine::Reflector& r) {
    r.field("Charcter1", Charcter1);
    r.field("Camera", Camera);
    r.field("panel1", panel1);
    r.field("panel2", panel2);
    r.op("Panel2Active", [this] { Panel2Active(); });
}

// Read in awake() because on_enable() already depends on it.
void cutscene::awake() { skipAvailable = world().prefs().get_int(CutsceneSkipKey, 0) == 0; }

void cutscene::on_enable() {
    if (!skipAvailable) return;
    if (auto* flow = changescene::instance.get())
        flow->RegisterSkipContext(std::string(kSkipIdentifier), SkipCallback{ref(), "Panel2Active"});
}

void cutscene::on_disable() {
    // The callback is built again from the same target and method, because UnregisterSkipContext()
    // compares it with the registered one and ignores a different one.
    if (auto* flow = changescene::instance.get()) flow->UnregisterSkipContext(SkipCallback{ref(), "Panel2Active"});
}

void cutscene::start() {
    // A story file placed into a scene need not know the scene's camera: the main one is used then.
    if (!Camera)
        if (auto* cam = engine::Camera::main(world())) Camera = cam->object().ref();
    auto& tweens = world().tweens();
    if (auto* c = Charcter1.get()) tweens.move_local(*c, kWalkTo, kWalkSeconds);
    // Without a camera no pan runs, and so nothing here leads on to the second panel.
    if (auto* cam = Camera.get()) {
        // The tween can outlive this component, so it holds a reference that is tested before the
        // call.
        auto self = ref_as<cutscene>();
        tweens.move_local(*cam, kPanTo, kPanSeconds).on_complete([self] {
            if (self) self->call("Panel2Active");
        });
    }
}

void cutscene::Panel2Active() {
    if (auto* cam = Camera.get()) {
        // A pan still under way must not drag the camera back.
        world().tweens().kill(*cam);
        cam->set_local_position(kSecondPanelView);
    }
    if (auto* p = panel1.get()) p->set_active(false);
    if (auto* p = panel2.get()) p->set_active(true);

    // Keeps a later on_enable() from registering the offer again in this run; the stored key does
    // the same for later runs.
    skipAvailable = false;
    auto& prefs = world().prefs();
    if (prefs.get_int(CutsceneSkipKey, 0) == 0) {
        prefs.set_int(CutsceneSkipKey, 1);
        prefs.save();
    }
    if (auto* flow = changescene::instance.get()) flow->UnregisterSkipContext(SkipCallback{ref(), "Panel2Active"});
}

}  // namespace game
