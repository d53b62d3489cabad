// The game's sound clips: one synthesis recipe per sound name.
#pragma once

#include <span>
#include <string_view>

#include "synth.h"

namespace sfx {

struct Clip {
    std::string_view name;
    Buffer (*make)(Noise& noise);
    bool loops;  // loops are left unfaded so the seam stays inaudible
};

std::span<const Clip> clips();
const Clip* findClip(std::string_view name);

// Runs the recipe with a noise seed taken from the clip's name, then fades and normalises it.
Buffer render(const Clip& clip);

// The looping background tune (music.cpp).
Buffer music(Noise& noise);

}  // namespace sfx
