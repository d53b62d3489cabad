#include "game/app/TextHandler.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/preferences.h"
#include "game/flow/changescene.h"

namespace game {

namespace {

constexpr engine::Vec3 kCameraHome{0, 0, -10};

// Length of the utf-8 sequence that starts with byte `c` (a stray continuation byte counts as one).
std::size_t utf8_length(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

void TextHandler::reflect(engine::Reflector& r) {
    r.field("objective_text", objective_text);
    r.field("letterPause", letterPause);
    r.field("textComp", textComp);
    r.field("panel", panel);
    r.field("selection", selection);
    r.field("Camera", Camera);
    r.op("nextscene", [this] { nextscene(); });
    r.routine("TypeText", [this] { return TypeText(); });
}

void TextHandler::start() {
    instance = ref_as<TextHandler>();
    // A story file placed into a scene need not know the scene's objects: the main camera and the level
    // flow's selection screen are used then.
    if (!Camera)
        if (auto* cam = engine::Camera::main(world())) Camera = cam->object().ref();
    if (!selection)
        if (auto* flow = changescene::instance.get()) selection = flow->selectionpanel;
    world().set_time_scale(1);
    start_routine("TypeText");
}

engine::Routine TextHandler::TypeText() {
    co_await engine::wait_seconds(kStartDelay);
    message = objective_text;
    if (auto* t = textComp.get()) t->set_text("");
    invoke("nextscene", kHandOverDelay);
    // One character at a time; a multi-byte character is never split.
    for (std::size_t i = 0; i < message.size();) {
        const std::size_t n = std::min(utf8_length(static_cast<unsigned char>(message[i])), message.size() - i);
        if (auto* t = textComp.get()) t->set_text(t->text() + message.substr(i, n));
        i += n;
        co_await engine::wait_seconds(letterPause);
    }
}

void TextHandler::nextscene() {
    auto& prefs = world().prefs();
    prefs.set_int("firsttime", 1);
    prefs.save();
    if (auto* s = selection.get()) s->set_active(true);
    if (auto* p = panel.get()) p->set_active(false);
    if (auto* cam = Camera.get()) {
        world().tweens().kill(*cam);
        cam->set_local_position(kCameraHome);
    }
}

}  // namespace game
