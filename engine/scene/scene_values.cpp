/*
 * Turns JSON values into booleans, numbers, strings, vectors and colours, and puts any refusal
 * into words that quote or describe the value. Each parser branches on the JSON type first: float
 * arrays go through one shared helper that checks them element by element, hex colours through
 * another, and byte colours through the integer parser. A parser writes its output only once the
 * whole value has passed, so after an error the caller still holds what it had before. The parsers
 * do not apply check_range or check_scale; a caller that needs those limits runs them on the
 * parsed result. No state is kept between calls.
 */
#include "engine/scene/scene_values.h"

#include <cmath>
#include <limits>

namespace engine::scene_values {

using nlohmann::json;

std::string describe(const json& v) {
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    // Takes the library's types that JSON text cannot express, such as a discarded value.
    default: return "an unreadable value";
    }
}

std::string check_length(const std::string& s) {
    // The size is in bytes, not characters, so an accented letter in UTF-8 uses up two or more.
    // Exactly kMaxStringLength bytes still passes.
    if (s.size() <= kMaxStringLength) return {};
    return "a string of " + std::to_string(s.size()) + " bytes; at most " + std::to_string(kMaxStringLength) + " are allowed";
}

std::string check_range(int v, int min, int max) {
    if (v >= min && v <= max) return {};
    return "the integer " + std::to_string(v) + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
}

std::string check_scale(const Vec3& scale) {
    // The test is written as "not within" because every comparison with NaN is false: a NaN
    // component fails it and is reported, where a plain "greater than" would let it through.
    // Negative scales are judged by their size, so -1000 passes.
    for (float c : {scale.x, scale.y, scale.z})
        if (!(std::abs(c) <= kMaxScale))
            return "a scale of " + std::to_string(c) + "; scales lie within " + std::to_string(static_cast<int>(kMaxScale)) + " either way";
    return {};
}

namespace {

// A number the game can compute with: finite and within the bounds.
std::string bounded(const json& v, float& out) {
    // Checked as a double, before narrowing, so a value too large for a float is refused rather
    // than converted. 1e6 itself passes, 1000001 does not.
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > kMaxMagnitude)
        return "the number " + v.dump() + " is out of range (at most 1e6 either way)";
    out = static_cast<float>(d);
    return {};
}

std::string expected(const char* what, const json& v) { return std::string("expected ") + what + ", got " + describe(v); }

// Reads two characters without a bounds check, so the caller must have checked the length. "1f"
// gives 1 * 16 + 15 = 31.
bool hex_byte(const std::string& s, std::size_t at, std::uint8_t& out) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const int hi = digit(s[at]), lo = digit(s[at + 1]);
    if (hi < 0 || lo < 0) return false;
    out = static_cast<std::uint8_t>(hi * 16 + lo);
    return true;
}

bool parse_hex(const std::string& s, Color32& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Built in a local so that a bad digit halfway leaves out as it was. Alpha starts at 255,
    // which the short form "#rrggbb" keeps.
    Color32 c{0, 0, 0, 255};
    if (!hex_byte(s, 1, c.r) || !hex_byte(s, 3, c.g) || !hex_byte(s, 5, c.b)) return false;
    if (s.size() == 9 && !hex_byte(s, 7, c.a)) return false;
    out = c;
    return true;
}

// Components of an array of 2..max numbers.
std::string numbers(const json& v, std::size_t min, std::size_t max, float* out, const char* what) {
    // The caller's buffer must hold max floats. Slots past the end of a shorter array keep what
    // the caller put there, which is how defaults get in. An error can leave the first slots
    // already written, so callers pass a scratch buffer.
    if (!v.is_array() || v.size() < min || v.size() > max) return expected(what, v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return std::string("expected ") + what + ", element " + std::to_string(i) + " is " + describe(v[i]);
        if (auto e = bounded(v[i], out[i]); !e.empty()) return e;
    }
    return {};
}

}  // namespace

std::string parse(const json& v, bool& out) {
    if (!v.is_boolean()) return expected("true or false", v);
    out = v.get<bool>();
    return {};
}

std::string parse(const json& v, int& out) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        const auto x = v.get<long long>();
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) return "integer out of range";
        out = static_cast<int>(x);
        return {};
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // A NaN is refused here too, as it never equals itself.
        if (std::floor(d) != d) return "expected an integer, got " + v.dump();
        // The range test must come before the cast, since converting an out-of-range double to int
        // is undefined.
        if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return "integer out of range";
        out = static_cast<int>(d);
        return {};
    }
    return expected("an integer", v);
}

std::string parse(const json& v, float& out) {
    if (!v.is_number()) return expected("a number", v);
    return bounded(v, out);
}

std::string parse(const json& v, std::string& out) {
    if (!v.is_string()) return expected("a string", v);
    // Measured through a reference, so an overlong string is refused before it is copied.
    if (auto e = check_length(v.get_ref<const std::string&>()); !e.empty()) return e;
    out = v.get<std::string>();
    return {};
}

std::string parse(const json& v, Vec2& out) {
    if (v.is_object()) {
        // Starts from the current value, so a key left out keeps its component: {"x": 5} over (1,
        // 2) gives (5, 2), and an empty object changes nothing.
        Vec2 r = out;
        for (auto& [k, x] : v.items()) {
            if (!x.is_number()) return "expected a number for \"" + k + "\", got " + describe(x);
            float f = 0;
            if (auto e = bounded(x, f); !e.empty()) return e;
            if (k == "x") r.x = f;
            else if (k == "y") r.y = f;
            else return "unknown key \"" + k + "\" in a 2D vector";
        }
        out = r;
        return {};
    }
    float f[2];
    if (auto e = numbers(v, 2, 2, f, "[x, y]"); !e.empty()) return e;
    out = {f[0], f[1]};
    return {};
}

std::string parse(const json& v, Vec3& out) {
    if (v.is_object()) {
        Vec3 r = out;
        for (auto& [k, x] : v.items()) {
            if (!x.is_number()) return "expected a number for \"" + k + "\", got " + describe(x);
            float f = 0;
            if (auto e = bounded(x, f); !e.empty()) return e;
            if (k == "x") r.x = f;
            else if (k == "y") r.y = f;
            else if (k == "z") r.z = f;
            else return "unknown key \"" + k + "\" in a vector";
        }
        out = r;
        return {};
    }
    // The third slot is seeded with the current z for the two-number form: [4, 5] over (1, 2, 3)
    // gives (4, 5, 3).
    float f[3] = {0, 0, out.z};
    if (auto e = numbers(v, 2, 3, f, "[x, y] or [x, y, z]"); !e.empty()) return e;
    out = {f[0], f[1], f[2]};
    return {};
}

std::string parse(const json& v, Color& out) {
    if (v.is_string()) {
        Color32 c;
        if (!parse_hex(v.get<std::string>(), c)) return "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + v.get<std::string>() + "\"";
        out = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        return {};
    }
    // Only the fourth default can survive, since at least three numbers are required; it makes a
    // colour without alpha opaque.
    float f[4] = {1, 1, 1, 1};
    if (auto e = numbers(v, 3, 4, f, "a colour [r, g, b(, a)] in 0..1"); !e.empty()) return e;
    for (float x : f)
        if (x < 0 || x > 1) return "colour components lie in 0..1, got " + v.dump();
    out = {f[0], f[1], f[2], f[3]};
    return {};
}

std::string parse(const json& v, Color32& out) {
    if (v.is_string()) {
        // Passing out directly is fine, as parse_hex assigns it only on success.
        if (!parse_hex(v.get<std::string>(), out)) return "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + v.get<std::string>() + "\"";
        return {};
    }
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return expected("a colour [r, g, b(, a)] in 0..255", v);
    int c[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Going through the integer parser means 255.0 is accepted and 127.5 is not. Its own
        // message is dropped for one that shows the whole array.
        if (auto e = parse(v[i], c[i]); !e.empty() || c[i] < 0 || c[i] > 255)
            return "colour components are integers in 0..255, got " + v.dump();
    }
    out = {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]),
           static_cast<std::uint8_t>(c[3])};
    return {};
}

}  // namespace engine::scene_values
