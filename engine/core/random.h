#pragma once
// The engine's uniform random numbers; seeded, so a scripted run repeats.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 12345) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }
    // Uniform in [0, 1].
    float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen_); }
    // Uniform integer in [lo, hi).
    int range(int lo, int hi) { return hi <= lo ? lo : std::uniform_int_distribution<int>(lo, hi - 1)(gen_); }
    float range(float lo, float hi) { return lo + (hi - lo) * value(); }

private:
    std::mt19937 gen_;
};

}  // namespace engine
