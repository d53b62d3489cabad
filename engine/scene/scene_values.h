#pragma once
// Plain values as scene files write them. Each parser returns an empty string on success, else what is
// wrong with the value ("expected a number, got a string").
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine::scene_values {

// Bounds on what a scene file may write: longer strings and larger numbers are faults, not values (a label
// of 100 000 characters takes seconds to lay out, a scale of 1e9 overflows the pixel maths).
inline constexpr std::size_t kMaxStringLength = 4096;
inline constexpr double kMaxMagnitude = 1e6;
inline constexpr float kMaxScale = 1000;

// Empty, or why the integer lies outside min..max.
std::string check_range(int v, int min, int max);
// Empty, or why the string is too long.
std::string check_length(const std::string& s);
// Empty, or why the scale is out of bounds.
std::string check_scale(const Vec3& scale);

// The JSON type of a value as a reader would say it: "a string", "an array", "null"...
std::string describe(const nlohmann::json& v);

std::string parse(const nlohmann::json& v, bool& out);
// Integers only: 3 and 3.0 pass, 3.5 does not.
std::string parse(const nlohmann::json& v, int& out);
// Finite, within kMaxMagnitude either way (vectors and colours too).
std::string parse(const nlohmann::json& v, float& out);
// At most kMaxStringLength bytes.
std::string parse(const nlohmann::json& v, std::string& out);
// [x, y] or {"x": .., "y": ..}
std::string parse(const nlohmann::json& v, Vec2& out);
// [x, y] or [x, y, z] (z keeps its value when left out), or {"x", "y", "z"}
std::string parse(const nlohmann::json& v, Vec3& out);
// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa"
std::string parse(const nlohmann::json& v, Color& out);
// [r, g, b] or [r, g, b, a] in 0..255, or "#rrggbb" / "#rrggbbaa"
std::string parse(const nlohmann::json& v, Color32& out);

}  // namespace engine::scene_values
