/*
 * Starts and pauses a looping sound from two facts: whether the tool touches a tagged board, and
 * whether its position has changed within a short time window. The trigger callbacks keep the list
 * of boards; update checks that list against real contacts, starts the loop on movement and lets
 * CheckPos pause it when a window ends without movement. While the loop runs, the tool's local
 * height picks a fade up or down, which the routines carry out in small volume steps.
 */
#include "game/tools/BrushScript.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics.h"
#include "game/app/MainMenu.h"

namespace game {
namespace {

// Closer than this counts as standing still.
constexpr float kStillSqr = 1e-10f;

}  // namespace

void BrushScript::reflect(engine::Reflector& r) {
    r.field("cleaningSound", cleaningSound);
    r.field("loopSource", loopSource);
    r.field("posYSoundThreshold", posYSoundThreshold);
    r.field("soundTime", soundTime);
    r.op("StopSound", [this] { StopSound(); });
    r.op("CheckPos", [this] { CheckPos(); });
    r.op("StopLoop", [this] { StopLoop(); });
    r.op("ToggleSoundLoop", [this] { ToggleSoundLoop(); });
    r.routine("IncreaseSound", [this] { return IncreaseSound(); });
    r.routine("DecreaseSound", [this] { return DecreaseSound(); });
    r.routine("StopLoopingSound", [this] { return StopLoopingSound(); });
}

void BrushScript::start() {
    // A menu in this scene that starts later in this same frame counts as the live one.
    MainMenu* menu = MainMenu::instance ? MainMenu::instance.get() : world().find_component<MainMenu>(true);
    if (menu)
        loopSource = menu->loopsource;
    else
        engine::Log::error("BrushScript on " + object().path() +
                           ": no main menu in the run, keeping the scene's loop source");
    checkTime = soundTime;
    // Without a starting point the first update would measure from (0, 0) and could take a resting
    // tool on a board for a moving one.
    previousPos = object().position().xy();
}

// A hidden tool raises no trigger exit, so leaving the board that way has to pause the loop here.
void BrushScript::on_disable() {
    isInsideBoard = false;
    boards_.clear();
    if (isMoving) StopSound();
}

void BrushScript::on_trigger_enter(engine::Collider2D& other) {
    if (!other.object().compare_tag(objectTag)) return;
    isInsideBoard = true;
    boards_.push_back(other.ref_as<engine::Collider2D>());
}

void BrushScript::on_trigger_exit(engine::Collider2D& other) {
    if (!other.object().compare_tag(objectTag)) return;
    std::erase_if(boards_, [&](const auto& b) { return b.get() == &other; });
    isInsideBoard = false;
    StopSound();
}

// A contact that ends because either collider was switched off (a tool let go or consumed, a board put
// away) raises no exit; without this the loop would go on playing wherever the tool moves next.
bool BrushScript::touching_a_board() {
    const auto own = object().get_components<engine::Collider2D>();
    const auto& physics = world().physics();
    std::erase_if(boards_, [&](const auto& b) {
        // If the tool has no collider of its own, none_of is true and each board is dropped.
        return !b || std::none_of(own.begin(), own.end(), [&](auto* c) { return physics.in_contact(*c, *b); });
    });
    return !boards_.empty();
}

bool BrushScript::moved_since_window() const {
    // Lengths are squared: 1e-10 is a distance of 0.00001, so a move of 0.001 gives 1e-6 and
    // counts.
    return (object().position().xy() - previousPos).sqr_length() >= kStillSqr;
}

void BrushScript::update() {
    if (isInsideBoard && !touching_a_board()) {
        isInsideBoard = false;
        StopSound();
    }
    if (!isInsideBoard && isMoving) start_routine(StopLoopingSound());
    // Measured before previousPos is refreshed below; after it, the frame that opens a window
    // would see no movement.
    if (moved_since_window() && !isMoving && isInsideBoard) {
        PlayLoop(cleaningSound);
        isMoving = true;
    }
    const float c = checkTime;
    // With soundTime 0.1 and frames of 0.04 s, checkTime goes 0.06, 0.02, -0.02: the third frame
    // refills it and compares with the position from the first, and the fourth opens the next
    // window.
    if (c >= soundTime) previousPos = object().position().xy();  // a new stillness window
    checkTime = c - world().clock().delta_time();
    if (!isMoving) return;
    if (checkTime <= 0) {
        checkTime = soundTime;
        CheckPos();
        if (!isMoving) return;
    }
    const float y = object().local_position().y;
    // The started routine clears the flag tested here and the branch sets the opposite one, so a
    // fade starts on crossing the threshold, not on each frame spent below it. soundIncreased
    // begins true, so a tool that starts high fades down first.
    if (y < posYSoundThreshold && soundDecreased) {
        start_routine(IncreaseSound());
        soundIncreased = true;
    } else if (y >= posYSoundThreshold && soundIncreased) {
        start_routine(DecreaseSound());
        soundDecreased = true;
    }
}

void BrushScript::PlayLoop(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!soundonn) return;
    engine::Log::info("soundon");
    if (auto* src = loopSource.get()) {
        src->set_clip(clip);
        src->play();
    }
}

void BrushScript::StopSound() {
    isMoving = false;
    if (auto* src = loopSource.get()) src->pause();
}

void BrushScript::CheckPos() {
    if (!moved_since_window()) StopSound();
}

void BrushScript::StopLoop() {
    if (auto* src = loopSource.get()) {
        src->stop();
        src->set_clip(nullptr);
    }
}

void BrushScript::ToggleSoundLoop() {
    soundonn = !soundonn;
    if (auto* src = loopSource.get()) src->set_mute(!src->mute());
}

float BrushScript::volume() const {
    auto* src = loopSource.get();
    return src ? src->volume() : 0.0f;
}

void BrushScript::set_volume(float v) {
    if (auto* src = loopSource.get()) src->set_volume(std::clamp(v, 0.0f, 1.0f));
}

engine::Routine BrushScript::IncreaseSound() {
    soundDecreased = false;
    for (int i = 0; i < 5; ++i) {
        co_await engine::wait_seconds(0.1);
        if (volume() < 1) set_volume(volume() + 0.1f);
    }
}

engine::Routine BrushScript::DecreaseSound() {
    soundIncreased = false;
    for (int i = 0; i < 5; ++i) {
        co_await engine::wait_seconds(0.1);
        // From 1.0, five steps end near 0.5 after half a second; a source already at or below half
        // is left alone.
        if (volume() > 0.5f) set_volume(volume() - 0.1f);
    }
}

engine::Routine BrushScript::StopLoopingSound() {
    for (int i = 0; i < 10; ++i) {
        co_await engine::wait_seconds(0.02);
        if (volume() > 0) set_volume(volume() - 0.1f);
    }
    StopLoop();
    // Ten steps of 0.1 over 0.2 s have taken a full volume to about zero; without this reset the
    // next loop would start silent.
    set_volume(1);
}

}  // namespace game
