#include "game/levels/levelkit.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/AudioManager.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"
#include "game/tools/DragTool.h"

namespace game::level {

bool consume(engine::GameObject& tool) {
    auto* drag = tool.get_component<DragTool>();
    if (!drag || !drag->isColide) return false;
    drag->isColide = false;
    if (auto* c = tool.get_component<engine::Collider2D>()) c->set_enabled(false);
    return true;
}

engine::GameObject* hint_object(int slot) {
    auto* reg = indications::instance.get();
    if (!reg) {
        engine::Log::error("Level: no live indications registry for hint " + std::to_string(slot));
        return nullptr;
    }
    const auto& v = reg->Indications;
    engine::GameObject* o = slot >= 0 && static_cast<std::size_t>(slot) < v.size() ? v[slot].get() : nullptr;
    if (!o) engine::Log::error("Level: indications slot " + std::to_string(slot) + " is empty");
    return o;
}

void hint(int slot, bool on) { set_active(hint_object(slot), on); }

void effect(int slot) {
    auto* reg = particles::instance.get();
    if (!reg) {
        engine::Log::error("Level: no live particles registry for effect " + std::to_string(slot));
        return;
    }
    const auto& v = reg->actvivity;
    engine::ParticleSystem* ps = slot >= 0 && static_cast<std::size_t>(slot) < v.size() ? v[slot].get() : nullptr;
    if (!ps) {
        engine::Log::error("Level: particles slot " + std::to_string(slot) + " is empty");
        return;
    }
    ps->play();
}

void sound(std::string_view name) {
    if (auto* a = AudioManager::instance.get())
        a->Play(name);
    else
        engine::Log::error("Level: no sound manager to play " + std::string(name));
}

void set_box_collider(engine::GameObject* o, bool on) {
    if (!o) return;
    if (auto* c = o->get_component<engine::BoxCollider2D>())
        c->set_enabled(on);
    else
        engine::Log::error("Level: " + o->path() + " has no box collider");
}

void set_active(engine::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

void set_sorting_order(engine::GameObject* o, int order) {
    if (!o) return;
    if (auto* sr = o->get_component<engine::SpriteRenderer>()) sr->set_sorting_order(order);
}

void reparent(engine::GameObject& o, engine::GameObject& parent) { o.set_parent(&parent, true); }

}  // namespace game::level
