/*
 * Supplies plain vector, colour and rectangle values with the arithmetic the engine needs on them.
 * They are passed by value, and operations return new values instead of changing their operands.
 * Equality compares every field exactly, with no tolerance for rounding.
 */
#pragma once
// Small value types shared by every engine module.
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root; enough for comparing distances, as long as the other side is squared
    // too.
    constexpr float sqr_length() const { return x * x + y * y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Multiplies axis by axis; GameObject::lossy_scale() uses it to combine scales up the parent
    // chain.
    constexpr Vec3 mul(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// Defaults to all zeros, unlike Color, which defaults to all ones.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: bottom-left corner
    // All four edges count as inside, so a point on the shared edge of two touching rectangles is
    // in both.
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;

// t is not clamped: lerp(0, 10, 1.5) gives 15.
constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)}; }

// Rotates p by deg degrees counter-clockwise about the origin.
inline Vec2 rotate(Vec2 p, float deg) {
    // For example, (1, 0) turned by 90 degrees gives (0, 1), up to rounding.
    const float r = deg * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace engine
