#include "game/flow/indications.h"

#include <string>

#include "engine/physics/collider2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite_renderer.h"

namespace game {

void indications::reflect(engine::Reflector& r) { r.field("Indications", Indications); }

void indications::start() {
    instance = ref_as<indications>();
    // A hint is drawn above whatever the level places or the finger carries over it, so a part that was
    // taken or a cover put on can never hide the next move. Hints that are also touch areas (a collider
    // a tool rubs on) keep their layer: the topmost picture under a press takes it.
    const std::string layer(engine::kHintSortingLayer);
    for (const auto& ref : Indications) {
        engine::GameObject* o = ref.get();
        if (!o) continue;
        for (auto* sr : o->get_components_in_children<engine::SpriteRenderer>(true))
            if (!sr->object().get_component<engine::Collider2D>()) sr->set_sorting_layer_name(layer);
        for (auto* ps : o->get_components_in_children<engine::ParticleSystem>(true)) ps->sorting_layer = layer;
    }
}

}  // namespace game
