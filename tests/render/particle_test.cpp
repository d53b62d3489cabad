/*
 * Steps a particle system frame by frame and checks how many particles are alive, where they are
 * and what colour they have. A shared fixture sets up a camera and a system with a short burst; a
 * test adjusts the public fields, calls play, runs some simulated time and then reads the counts,
 * the particles or the render list. Settings are mostly made before play, because the burst goes
 * out within that call and not on the next frame.
 */
#include <gtest/gtest.h>

#include <variant>

#include "engine/render/particle_system.h"
#include "render_world.h"

namespace {

using namespace render_test;

struct ParticleWorld : RenderWorld {
    ParticleSystem* ps = nullptr;
    ParticleWorld() {
        camera();
        GameObject& o = world.create_object("Sparkles");
        ps = &o.add_component<ParticleSystem>();
        ps->burst_count = 30;
        ps->duration = 0.2f;
        // Equal minimum and maximum take the spread out of the lifetime, so the moment the burst
        // dies can be worked out exactly.
        ps->start_lifetime_min = ps->start_lifetime_max = 0.5f;
    }
    void run(float seconds) {
        // A frame counts as 1/60 s. Adding 0.5 before the cast rounds to the nearest frame, so a
        // product a hair under 18 still gives 18 frames and not 17.
        for (int frames = static_cast<int>(seconds * 60 + 0.5f); frames > 0; --frames) world.step();
    }
};

TEST(ParticleSystem, BurstLivesItsLifetimeThenTheSystemStops) {
    ParticleWorld w;
    EXPECT_FALSE(w.ps->is_playing());
    w.ps->play();
    EXPECT_TRUE(w.ps->is_playing());
    EXPECT_EQ(w.ps->particle_count(), 30u);
    w.run(0.3f);
    EXPECT_FALSE(w.ps->is_emitting());     // the 0.2 s cycle is over
    EXPECT_EQ(w.ps->particle_count(), 30u);  // but the burst is still out
    EXPECT_TRUE(w.ps->is_playing());
    // 18 + 15 = 33 frames, or 0.55 s, which is just past the 0.5 s lifetime.
    w.run(0.25f);
    EXPECT_EQ(w.ps->particle_count(), 0u);
    EXPECT_FALSE(w.ps->is_playing());
    EXPECT_TRUE(w.render().items.empty());

    // Playing again fires a fresh burst.
    w.ps->play();
    EXPECT_EQ(w.ps->particle_count(), 30u);
}

TEST(ParticleSystem, LoopingRepeatsItsBurstAndStopEndsEmission) {
    ParticleWorld w;
    w.ps->looping = true;
    w.ps->burst_count = 5;
    w.ps->duration = 0.5f;
    w.ps->start_lifetime_min = w.ps->start_lifetime_max = 10;
    w.ps->play();
    w.run(1.1f);  // cycles start at 0, 0.5 and 1.0
    EXPECT_EQ(w.ps->particle_count(), 15u);

    w.ps->stop();
    // An explicit stop ends playing at once, though 15 particles are still alive; a system that
    // runs out by itself, as in the test above, counts as playing until the last one dies.
    EXPECT_FALSE(w.ps->is_playing());
    w.run(1.0f);
    EXPECT_EQ(w.ps->particle_count(), 15u);  // no new ones, the old ones live on
    w.ps->stop(true);
    EXPECT_EQ(w.ps->particle_count(), 0u);
}

TEST(ParticleSystem, RateEmitsOverTimeAndMaxParticlesCaps) {
    ParticleWorld w;
    w.ps->burst_count = 0;
    w.ps->rate_over_time = 60;
    w.ps->duration = 1;
    w.ps->start_lifetime_min = w.ps->start_lifetime_max = 5;
    w.ps->play();
    w.run(0.5f);
    EXPECT_NEAR(static_cast<double>(w.ps->particle_count()), 30, 1);
    w.ps->max_particles = 40;
    // Another 30 would make about 60, and with a 5 s lifetime none has died, so it is the cap that
    // holds the count at 40.
    w.run(0.5f);
    EXPECT_EQ(w.ps->particle_count(), 40u);
}

TEST(ParticleSystem, GravityDirectionAndFadeShapeTheParticles) {
    ParticleWorld w;
    w.ps->burst_count = 10;
    w.ps->start_speed_min = w.ps->start_speed_max = 2;
    w.ps->direction_angle = 0;  // along +x
    w.ps->spread = 0;
    w.ps->gravity = 9.8f;
    w.ps->start_lifetime_min = w.ps->start_lifetime_max = 1;
    w.ps->start_color = {1, 1, 1, 1};
    w.ps->end_color = {1, 1, 1, 0};
    w.ps->object().set_position({1, 2, 0});
    w.ps->play();
    EXPECT_EQ(w.ps->particles()[0].position, (Vec3{1, 2, 0}));
    w.run(0.5f);
    for (const Particle& p : w.ps->particles()) {
        // Without spread x is 1 + 2 * 0.5 = 2, and gravity does not touch it.
        EXPECT_NEAR(p.position.x, 2.0f, 0.02f);
        EXPECT_LT(p.position.y, 2 - 1.0f);  // about 1.2 units down after half a second
        EXPECT_NEAR(w.ps->color_of(p).a, 0.5f, 0.02f);
    }
    // They draw as quads with the faded colour, in the world part of the list.
    RenderList list = w.render();
    ASSERT_EQ(list.items.size(), 10u);
    EXPECT_NEAR(std::get<QuadItem>(list.items[0]).color.a, 0.5f, 0.02f);
}

TEST(ParticleSystem, PaletteColoursConfettiAndPlayOnAwakeWaitsForTheFirstFrame) {
    ParticleWorld w;
    w.ps->palette = {{{1, 0, 0, 1}}, {{0, 1, 0, 1}}, {{0, 0, 1, 1}}};
    w.ps->burst_count = 60;
    w.ps->play();
    int seen[3] = {0, 0, 0};
    for (const Particle& p : w.ps->particles()) {
        const Color c = w.ps->color_of(p);
        // Palette entries have a single channel at 1, so a sum of 1 with the exact tests below
        // shows an entry used unblended.
        ASSERT_EQ(c.r + c.g + c.b, 1.0f);
        ++seen[c.r == 1 ? 0 : c.g == 1 ? 1 : 2];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);

    GameObject& o = w.world.create_object("Blast");
    auto& blast = o.add_component<ParticleSystem>();
    blast.play_on_awake = true;  // set after creation, still honoured
    blast.burst_count = 7;
    EXPECT_FALSE(blast.is_playing());
    w.world.step();
    EXPECT_TRUE(blast.is_playing());
    EXPECT_EQ(blast.particle_count(), 7u);
}

TEST(ParticleSystem, FrozenClockFreezesParticles) {
    ParticleWorld w;
    w.ps->play();
    w.world.set_time_scale(0);
    // Two seconds of frames is four times the lifetime, so the burst would be long gone if
    // particles ignored the time scale.
    w.run(2);
    EXPECT_EQ(w.ps->particle_count(), 30u);
    w.world.set_time_scale(1);
    w.run(1);
    EXPECT_EQ(w.ps->particle_count(), 0u);
}

// Counts set by code past any sense are held to what one system may hold.
TEST(ParticleSystem, CountsAreBoundedWhateverCodeSets) {
    for (const int count : {ParticleSystem::kMaxParticles + 1, 1 << 20, 2147483647}) {
        ParticleWorld w;
        w.ps->max_particles = count;
        w.ps->burst_count = count;
        w.ps->play();
        EXPECT_EQ(w.ps->particle_count(), static_cast<std::size_t>(ParticleSystem::kMaxParticles)) << count;
        // The system is already full here. For the largest count, adding it to the live number
        // would overflow an int, so the limit has to hold without relying on that sum.
        w.ps->emit(count);
        EXPECT_EQ(w.ps->particle_count(), static_cast<std::size_t>(ParticleSystem::kMaxParticles)) << count;
    }
}

}  // namespace
