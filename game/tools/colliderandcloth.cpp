/*
 * Plays the "clean" sound when a collider tagged cloth enters this object's trigger, provided this
 * object is itself tagged mask.
 */
#include "game/tools/colliderandcloth.h"

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "game/app/AudioManager.h"

namespace game {

void colliderandcloth::on_trigger_enter(engine::Collider2D& other) {
    if (!other.object().compare_tag("cloth") || !object().compare_tag("mask")) return;
    engine::Log::info("Okclean");
    if (auto* audio = AudioManager::instance.get()) audio->Play("clean");
}

}  // namespace game
