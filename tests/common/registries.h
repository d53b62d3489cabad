#pragma once
// The registries a level script reaches for besides its own objects, for a small hand-built world: hint
// slots, effect slots and a sound table with the named sounds. A level's scene brings them; a small world
// without them would log each reach as a missing object.
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "game/app/AudioManager.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"

namespace test_support {

inline void add_registries(engine::World& w, std::initializer_list<const char*> sounds, int hints = 40,
                           int effects = 9) {
    auto& am = w.create_object("AudioManager").add_component<game::AudioManager>();
    for (const char* n : sounds) {
        game::Sound s;
        s.name = n;
        s.clip = std::make_shared<engine::AudioClip>(n, 0.5f);
        am.sounds.push_back(std::move(s));
    }
    auto& reg = w.create_object("Registries");
    auto& marks = reg.add_component<game::indications>();
    for (int i = 0; i < hints; ++i) {
        auto& h = w.create_object("Hint" + std::to_string(i), &reg);
        h.set_active(false);
        marks.Indications.push_back(h.ref());
    }
    auto& fx = reg.add_component<game::particles>();
    for (int i = 0; i < effects; ++i)
        fx.actvivity.push_back(w.create_object("Effect" + std::to_string(i), &reg)
                                   .add_component<engine::ParticleSystem>()
                                   .ref_as<engine::ParticleSystem>());
}

}  // namespace test_support
