/*
 * Marks up one mask at random, taking each number from the world's shared random source. The draws
 * run in a fixed sequence, colour, disc size, disc centre, then the two line ends, so adding or
 * moving one changes what all later draws are used for.
 */
#include "game/mask/RandomPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/QuorinMaskingManager.h"

namespace game {

namespace {

// The engine's float colour channel to a byte.
std::uint8_t to_channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void RandomPainter::reflect(engine::Reflector& r) { r.field("mobilePaint", mobilePaint); }

// Read once, so the manager's static must be set before this runs; while the reference is null,
// update does nothing.
void RandomPainter::start() { mobilePaint = QuorinMaskingManager::quorinMasking; }

void RandomPainter::update() {
    QuorinMasking* mask = mobilePaint.get();
    if (!mask) return;
    engine::Random& rnd = world().random();
    const auto sw = static_cast<float>(world().screen().width), sh = static_cast<float>(world().screen().height);
    // One draw per channel, in order; the preview is not refreshed for it.
    const float r = rnd.value(), g = rnd.value(), b = rnd.value(), a = rnd.value();
    mask->paintColor = {to_channel(r), to_channel(g), to_channel(b), to_channel(a)};
    // The cast drops the fraction: a draw of 0.5 asks for size 32.
    mask->SetBrushSize(static_cast<int>(rnd.value() * 64.0f));
    const int cx = static_cast<int>(rnd.value() * sw);
    const int cy = static_cast<int>(rnd.value() * sh);
    mask->DrawCircle(cx, cy);
    mask->SetBrushSize(1);
    const int x0 = static_cast<int>(rnd.value() * sw);
    const int y0 = static_cast<int>(rnd.value() * sh);
    const int x1 = static_cast<int>(rnd.value() * sw);
    const int y1 = static_cast<int>(rnd.value() * sh);
    mask->DrawLine(x0, y0, x1, y1);
    mask->textureNeedsUpdate = true;
}

}  // namespace game
