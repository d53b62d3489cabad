/*
 * Runs a particle effect on the CPU, from emission to expiry. update() turns a pending automatic
 * start into play() and then calls simulate(), which ages and moves the live particles before
 * emitting new ones, so those start at age zero. Every new particle goes through emit(), which
 * enforces the cap. Colour and size are not stored per frame but worked out from a particle's age
 * when asked for.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

namespace {
// Accepts the bounds in either order; equal bounds return at once without drawing a random number.
float pick(Random& rnd, float lo, float hi) { return lo == hi ? lo : rnd.range(std::min(lo, hi), std::max(lo, hi)); }
Color lerp(Color a, Color b, float t) {
    return {engine::lerp(a.r, b.r, t), engine::lerp(a.g, b.g, t), engine::lerp(a.b, b.b, t), engine::lerp(a.a, b.a, t)};
}
}  // namespace

void ParticleSystem::play() {
    // Tests emitting_, not playing_, so a one-shot whose cycle has ended can start again while its
    // old particles still fly.
    if (emitting_) return;
    emitting_ = true;
    playing_ = true;
    cycle_time_ = 0;
    rate_carry_ = 0;
    emit(burst_count);
}

void ParticleSystem::stop(bool clear_particles) {
    emitting_ = false;
    playing_ = false;
    // Cancels an automatic start still waiting for the first update.
    auto_play_pending_ = false;
    if (clear_particles) particles_.clear();
}

void ParticleSystem::emit(int n) {
    if (n <= 0) return;
    Random& rnd = world().random();
    const GameObject& o = object();
    const Vec3 origin = o.position();
    const float turn = o.rotation();
    // Code may set any count; what one system holds stays bounded whatever it asks for.
    const int room = std::max(0, std::min(max_particles, kMaxParticles) - static_cast<int>(particles_.size()));
    // What does not fit is dropped, not postponed: with 990 of 1000 particles alive, a burst of 20
    // yields 10.
    n = std::min(n, room);
    for (int i = 0; i < n; ++i) {
        Particle p;
        p.position = origin;
        if (shape_radius > 0) {
            // Uniform over the disc.
            const float r = shape_radius * std::sqrt(rnd.value()), a = rnd.range(0.0f, 2 * kPi);
            p.position.x += r * std::cos(a);
            p.position.y += r * std::sin(a);
        }
        // The spread is centred on the direction: 90 with a spread of 60 gives angles from 60 to
        // 120 degrees.
        const float angle = (direction_angle + turn + rnd.range(-0.5f, 0.5f) * spread) * kDegToRad;
        const float speed = pick(rnd, start_speed_min, start_speed_max);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // The floor keeps the divisions by lifetime in color_of() and size_of() away from zero.
        p.lifetime = std::max(pick(rnd, start_lifetime_min, start_lifetime_max), 1e-3f);
        p.size = pick(rnd, start_size_min, start_size_max);
        p.spin = pick(rnd, start_spin_min, start_spin_max);
        p.rotation = start_spin_min != 0 || start_spin_max != 0 ? rnd.range(0.0f, 360.0f) : 0.0f;
        p.tint = palette.empty() ? Color{} : palette[static_cast<std::size_t>(rnd.range(0, static_cast<int>(palette.size())))].color;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the live ones; drop the expired in place.
    const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    // w never passes i, so survivors slide down over expired entries without overwriting unread
    // ones, and keep their order.
    std::size_t w = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity.y -= gravity * dt;
        p.velocity = p.velocity * keep;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.rotation += p.spin * dt;
        particles_[w++] = p;
    }
    particles_.resize(w);

    if (emitting_) {
        cycle_time_ += dt;
        if (rate_over_time > 0) {
            // The fraction is carried over so that low rates survive short frames: at 50 per
            // second and 0.016 s steps the carry reaches 0.8 and emits none, then 1.6 emits one
            // and keeps 0.6.
            rate_carry_ += rate_over_time * dt;
            const int n = static_cast<int>(rate_carry_);
            rate_carry_ -= static_cast<float>(n);
            emit(n);
        }
        if (cycle_time_ >= duration) {
            if (looping && duration > 0) {
                // The overshoot counts towards the next cycle: 1.02 s into a 1 s cycle continues
                // at 0.02. The duration test above keeps fmod from a zero divisor.
                cycle_time_ = std::fmod(cycle_time_, duration);
                emit(burst_count);
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::color_of(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const Color c = lerp(start_color, end_color, t);
    return {c.r * p.tint.r, c.g * p.tint.g, c.b * p.tint.b, c.a * p.tint.a};
}

float ParticleSystem::size_of(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.size * engine::lerp(1.0f, end_size_scale, t);
}

// Set on every enabling; play_on_awake itself is read only in update().
void ParticleSystem::on_enable() { auto_play_pending_ = true; }

void ParticleSystem::update() {
    // Play-on-awake waits for the first frame, so settings made right after creation still count.
    if (auto_play_pending_) {
        auto_play_pending_ = false;
        if (play_on_awake) play();
    }
    simulate(world().clock().delta_time());
}

void ParticleSystem::reflect(Reflector& r) {
    r.field("duration", duration);
    r.field("looping", looping);
    r.field("playOnAwake", play_on_awake);
    // These ranges apply to reflected values; emit() applies the cap again for values set from
    // code.
    r.field("burstCount", burst_count, {0, kMaxParticles});
    r.field("rateOverTime", rate_over_time);
    r.field("maxParticles", max_particles, {0, kMaxParticles});
    r.field("startLifetimeMin", start_lifetime_min);
    r.field("startLifetimeMax", start_lifetime_max);
    r.field("startSpeedMin", start_speed_min);
    r.field("startSpeedMax", start_speed_max);
    r.field("startSizeMin", start_size_min);
    r.field("startSizeMax", start_size_max);
    r.field("endSizeScale", end_size_scale);
    r.field("startSpinMin", start_spin_min);
    r.field("startSpinMax", start_spin_max);
    r.field("directionAngle", direction_angle);
    r.field("spread", spread);
    r.field("shapeRadius", shape_radius);
    r.field("gravity", gravity);
    r.field("drag", drag);
    r.field("startColor", start_color);
    r.field("endColor", end_color);
    r.field("palette", palette);
    r.field("sprite", sprite);
    r.field("sortingLayerName", sorting_layer);
    r.field("sortingOrder", sorting_order, kSortingOrders);
    r.op("Play", [this] { play(); });
    r.op("Stop", [this] { stop(); });
    r.op("Clear", [this] { clear(); });
}

}  // namespace engine
