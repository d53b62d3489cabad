#pragma once
// Small-sprite effects: sparkles, confetti, blasts. Each play() starts an emission cycle of `duration`
// seconds: `burst_count` particles at its start plus `rate_over_time` per second through it; a looping
// system starts the next cycle when one ends. Particles live in world space (they stay where they were
// emitted when the emitter moves), fly at their start speed in a direction within `spread` degrees around
// `direction_angle` (degrees, 0 = +x, 90 = up, turned with the object), fall under `gravity` (units/s^2
// downward), slow with `drag` (fraction of speed lost per second), spin, and change colour from
// start_color to end_color over their life (a fade when end_color's alpha is 0). With a palette each
// particle's colour is also multiplied by one palette entry picked at random (confetti).
// Simulated on game time in update(), with the world's random numbers.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite.h"

namespace engine {

struct ParticleColor {
    Color color{};
    void reflect(Reflector& r) { r.field("color", color); }
};

struct Particle {
    Vec3 position{};
    Vec2 velocity{};
    float age = 0, lifetime = 1;
    float size = 0.1f;  // world units (the sprite's longer side)
    float rotation = 0, spin = 0;  // degrees, degrees per second
    Color tint{};       // palette pick
};

class ParticleSystem : public Component {
public:
    // Most particles one system holds (far more than a screen shows), and the bound of burstCount and
    // maxParticles in scene files.
    static constexpr int kMaxParticles = 10000;

    // ---- settings (scene fields) ----
    float duration = 1.0f;
    bool looping = false;
    bool play_on_awake = false;
    int burst_count = 20;
    float rate_over_time = 0;
    int max_particles = 1000;
    float start_lifetime_min = 0.6f, start_lifetime_max = 1.0f;
    float start_speed_min = 2.0f, start_speed_max = 4.0f;
    float start_size_min = 0.1f, start_size_max = 0.2f;
    float end_size_scale = 1.0f;  // size at the end of life, relative to the start size
    float start_spin_min = 0, start_spin_max = 0;
    float direction_angle = 90;
    float spread = 360;
    float shape_radius = 0;  // particles start anywhere within this circle around the object
    float gravity = 0;
    float drag = 0;
    Color start_color{};
    Color end_color{1, 1, 1, 0};
    std::vector<ParticleColor> palette;
    std::shared_ptr<Sprite> sprite;  // none: small solid squares
    std::string sorting_layer{kDefaultSortingLayer};
    int sorting_order = 0;

    // ---- control ----
    // Starts a cycle (and its burst) unless one is running.
    void play();
    // Stops emitting; the particles already out live their lives unless clear is set.
    void stop(bool clear = false);
    void clear() { particles_.clear(); }
    // From play() until stop(), or until a non-looping cycle has ended and its last particle died.
    bool is_playing() const { return playing_; }
    bool is_emitting() const { return emitting_; }
    bool is_alive() const { return !particles_.empty(); }
    std::size_t particle_count() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Emits n particles now (also outside a cycle).
    void emit(int n);
    // Advances the simulation; update() calls it with the frame's game time.
    void simulate(float dt);

    int sorting_layer_rank() const { return engine::sorting_layer_rank(sorting_layer); }
    // Colour and size of a particle now.
    Color color_of(const Particle& p) const;
    float size_of(const Particle& p) const;

    void on_enable() override;
    void update() override;
    void reflect(Reflector& r) override;

private:
    std::vector<Particle> particles_;
    float cycle_time_ = 0;
    float rate_carry_ = 0;
    bool emitting_ = false;
    bool playing_ = false;
    bool auto_play_pending_ = false;
};

}  // namespace engine
