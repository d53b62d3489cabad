#pragma once
// Plain values as scene files write them. Each parser returns an empty string on success, else what is
// wrong with the value ("expected a number, got a string").
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine::scene_values {

// The JSON type of a value as a reader would say it: "a string", "an array", "null"...
std::string describe(const nlohmann::json& v);

std::string parse(const nlohmann::json& v, bool& out);
// Integers only: 3 and 3.0 pass, 3.5 does not.
std::string parse(const nlohmann::json& v, int& out);
std::string parse(const nlohmann::json& v, float& out);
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
