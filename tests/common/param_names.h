#pragma once
// Names for the cases of a parameterised test that say what the case is and stay the same from build to
// build ("Walkthrough/phone", not "Walkthrough/3"): gtest takes letters, digits and '_' only, so a case's
// text becomes its words run together, each capitalised ("the glass onto the centre" -> TheGlassOntoTheCentre).
#include <cctype>
#include <string>
#include <string_view>

namespace test_support {

inline std::string param_name(std::string_view text) {
    std::string out;
    bool word_start = true;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\'') continue;  // "the tray's place": one word
        if (!std::isalnum(u)) {
            word_start = true;
            continue;
        }
        out += word_start ? static_cast<char>(std::toupper(u)) : c;
        word_start = false;
    }
    return out.empty() ? "Case" : out;
}

// The last part of an object path ("Phone/CameraBroken" -> CameraBroken).
inline std::string leaf_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return param_name(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace test_support
