/*
 * Synthesises the game's sound effects in code, each recipe layering short tones, struck-bar
 * sounds and noise bursts at offsets in seconds. A caller picks a Clip through clips or findClip
 * and hands it to render, which seeds a fresh Noise, runs the clip's recipe and then levels the
 * result. Recipes draw all their randomness from that one Noise, so adding or removing a draw
 * changes the random values that later layers of the same clip get.
 */
#include "recipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sfx {

namespace {

// ---------------------------------------------------------------------------------------------
// Reusable sounds that the recipes are built from.

// A damped plastic knock: a bright snap over a short body resonance. `pitch` scales both,
// `body` stretches the resonance (bigger parts ring a little longer).
Buffer plasticClack(Noise& noise, float pitch, float body) {
    // With the 0.72 pitch and 1.5 body of cameraBackCover, the snap centres on 1872 Hz, the body
    // slides from about 238 to 194 Hz and its middle env value grows from 0.022 to 0.033. The
    // durations do not scale, so `body` only has effect inside the fixed 0.12 s and 0.06 s.
    Buffer out = noiseBurst({.duration = 0.05f,
                             .env = {0.0004f, 0.006f, 0.004f},
                             .centre = 2600.0f * pitch,
                             .q = 1.4f,
                             .gain = 1.2f},
                            noise);
    mixInto(out, tone({.freq = 330.0f * pitch,
                       .freqEnd = 270.0f * pitch,
                       .duration = 0.12f,
                       .env = {0.0008f, 0.022f * body, 0.01f},
                       .gain = 0.7f}),
            0.0);
    mixInto(out, tone({.freq = 910.0f * pitch, .duration = 0.06f, .env = {0.0006f, 0.01f * body, 0.008f}, .gain = 0.35f}),
            0.0);
    return out;
}

// A small metallic tick: inharmonic partials (a struck steel part) over a hiss transient.
// `ring` lengthens the tail.
Buffer metalTick(Noise& noise, float pitch, float ring) {
    // Each partial has a fixed part plus a share of `ring`, so even a ring near zero leaves a
    // short tick. A ring of 0.12 lasts 0.096 s, one of 0.9 lasts 0.33 s.
    Buffer out = bell({.freq = 1900.0f * pitch,
                       .duration = 0.06f + 0.3f * ring,
                       .partials = {{1.0f, 0.55f, 0.012f + 0.05f * ring},
                                    {2.76f, 0.45f, 0.009f + 0.035f * ring},
                                    {5.40f, 0.3f, 0.006f + 0.02f * ring},
                                    {8.93f, 0.15f, 0.004f + 0.01f * ring}}});
    mixInto(out, noiseBurst({.duration = 0.015f, .env = {0.0003f, 0.002f, 0.003f}, .lowCut = 3000.0f, .gain = 0.7f}, noise),
            0.0);
    return out;
}

// A wooden marimba bar: strong fundamental, the bar's typical ~4x overtone, a faint knock.
Buffer marimba(float midi, float duration, float gain = 1.0f) {
    // Only the fundamental's decay follows the duration (0.1 for a 0.25 s note, 0.36 for 0.9 s);
    // the overtones keep fixed short ones, so a long note still starts with the same knock.
    return bell({.freq = midiHz(midi),
                 .duration = duration,
                 .partials = {{1.0f, 1.0f, duration * 0.4f}, {3.93f, 0.28f, 0.05f}, {9.2f, 0.06f, 0.012f}},
                 .attack = 0.0015f,
                 .gain = gain});
}

// A glassy chime: near-harmonic partials that die away from the top down.
Buffer chime(float midi, float duration, float gain = 1.0f) {
    // Here every partial's decay scales with the duration: a 0.5 s chime uses 0.2, 0.09, 0.05 and
    // 0.025 from the lowest partial to the highest.
    return bell({.freq = midiHz(midi),
                 .duration = duration,
                 .partials = {{1.0f, 1.0f, duration * 0.4f},
                              {2.0f, 0.32f, duration * 0.18f},
                              {3.01f, 0.18f, duration * 0.1f},
                              {4.23f, 0.1f, duration * 0.05f}},
                 .attack = 0.002f,
                 .gain = gain});
}

// Starts one chime every `spacing` seconds, beginning at zero. A noteLength above the spacing
// makes the notes overlap: with 0.09 and 0.5, as in complete, the fourth starts at 0.27 while the
// first three still ring. An empty list gives an empty buffer.
Buffer arpeggio(std::initializer_list<float> notes, double spacing, float noteLength, float gain = 1.0f) {
    Buffer out;
    double at = 0.0;
    for (float n : notes) {
        mixInto(out, chime(n, noteLength, gain), at);
        at += spacing;
    }
    return out;
}

// Tiny high pings scattered over a window: the glitter on top of rewards.
void sparkle(Buffer& out, Noise& noise, int count, double from, double to, float gain) {
    static constexpr std::array<float, 6> kPentatonic{0, 2, 4, 7, 9, 12};
    for (int i = 0; i < count; ++i) {
        // Maps a draw from -1..1 onto from..to, so a draw of 0 lands in the middle of the window.
        const double at = from + (to - from) * (noise.next() + 1.0f) * 0.5f;
        // The upper limit stays below 6 because the cast truncates: 5.99 becomes 5, the last
        // index, while 6.0 would read past the table.
        const auto step = static_cast<std::size_t>(noise.uniform(0.0f, 5.99f));
        // About half the pings move up five semitones, which puts the notes between midi 91 and 91
        // + 12 + 5 = 108.
        const float midi = 91.0f + kPentatonic[step] + (noise.next() > 0.0f ? 5.0f : 0.0f);
        mixInto(out, chime(midi, 0.25f, gain * noise.uniform(0.5f, 1.0f)), at);
    }
}

// A rising-pitch bloop: an air bubble leaving water.
Buffer bubble(float freq, float duration, float gain) {
    // The pitch climbs to just under an octave above its start: 420 Hz ends at 798 Hz.
    return tone({.freq = freq, .freqEnd = freq * 1.9f, .duration = duration, .env = {0.002f, duration * 0.35f, 0.01f}, .gain = gain});
}

// A swell of band-passed air whose band slides from `fromHz` to `toHz`.
Buffer whoosh(Noise& noise, float duration, float fromHz, float toHz, float gain) {
    // The first two env values are shares of the duration, so the swell keeps its shape at any
    // length; at 0.58 s they are about 0.41 and 0.10.
    return noiseBurst({.duration = duration,
                       .env = {duration * 0.7f, duration * 0.18f, 0.02f},
                       .centre = fromHz,
                       .centreEnd = toHz,
                       .q = 1.6f,
                       .gain = gain},
                      noise);
}

// ---------------------------------------------------------------------------------------------
// Taps and buttons.

Buffer tapSound(Noise& noise) {
    Buffer out = tone({.freq = 1500.0f, .freqEnd = 900.0f, .duration = 0.06f, .env = {0.0008f, 0.012f, 0.006f}});
    mixInto(out, noiseBurst({.duration = 0.02f, .env = {0.0004f, 0.003f, 0.004f}, .centre = 3500.0f, .q = 0.8f, .gain = 0.35f}, noise),
            0.0);
    // Filtered after mixing, so the noise click is softened along with the tone.
    lowpass(out, 8000.0f);
    return out;
}

Buffer normalTap(Noise& noise) {
    Buffer out = tone({.freq = 880.0f, .freqEnd = 620.0f, .duration = 0.09f, .env = {0.0015f, 0.022f, 0.01f}});
    // Starts an octave above the main tone but holds its pitch while the main one slides down, and
    // it is gone after 0.04 s, so it colours only the onset.
    mixInto(out, tone({.freq = 1760.0f, .duration = 0.04f, .env = {0.001f, 0.008f, 0.006f}, .gain = 0.25f}),
            0.0);
    mixInto(out, noiseBurst({.duration = 0.015f, .env = {0.0004f, 0.002f, 0.004f}, .centre = 2500.0f, .gain = 0.2f}, noise), 0.0);
    return out;
}

// A soft, low "not there": two round notes falling a third.
Buffer wrongDrop(Noise&) {
    Buffer out = tone({.freq = 330.0f, .freqEnd = 310.0f, .duration = 0.12f, .env = {0.004f, 0.05f, 0.04f}, .gain = 0.5f});
    // Enters at 0.1 s, 20 ms before the first note's 0.12 s are over, so the two join without a
    // gap.
    mixInto(out, tone({.freq = 262.0f, .freqEnd = 247.0f, .duration = 0.16f, .env = {0.004f, 0.07f, 0.06f}, .gain = 0.45f}), 0.1);
    lowpass(out, 1800.0f);
    return out;
}

// Uses nothing random, but still takes a Noise because the clip table stores each recipe as a
// pointer to the same kind of function.
Buffer levelTap(Noise&) {
    Buffer out = marimba(88.0f, 0.25f);                  // E6
    mixInto(out, marimba(95.0f, 0.3f, 0.8f), 0.065);     // B6
    return out;
}

Buffer clicked(Noise& noise) {
    Buffer out = noiseBurst({.duration = 0.03f, .env = {0.0003f, 0.004f, 0.004f}, .centre = 2000.0f, .q = 2.0f}, noise);
    mixInto(out, tone({.freq = 1200.0f, .freqEnd = 1000.0f, .duration = 0.05f, .env = {0.0008f, 0.009f, 0.006f}, .gain = 0.6f}),
            0.0);
    return out;
}

Buffer play(Noise&) {
    Buffer out = tone({.wave = Wave::Square, .freq = 380.0f, .freqEnd = 1150.0f, .duration = 0.22f, .env = {0.01f, 0.12f, 0.03f}, .gain = 0.18f});
    // Filtered before the arpeggio is mixed in: only the square wave loses its harsh edge and the
    // chimes stay bright. Moving this line to the end would dull them too.
    lowpass(out, 3000.0f);
    mixInto(out, arpeggio({72.0f, 76.0f, 79.0f, 84.0f}, 0.055, 0.45f, 0.8f), 0.03);  // C5 E5 G5 C6
    return out;
}

// ---------------------------------------------------------------------------------------------
// Screws.

Buffer screwPlace(Noise& noise) {
    Buffer out = metalTick(noise, 1.0f, 0.6f);
    // This softer, shorter tick and the faint clack share the 0.075 s offset, so they are heard as
    // one second contact after the first.
    mixInto(out, metalTick(noise, 1.15f, 0.25f), 0.075, 0.55f);
    mixInto(out, plasticClack(noise, 1.1f, 0.4f), 0.075, 0.25f);  // the head seating
    return out;
}

// Evenly spaced ratchet clicks whose spacing shrinks by `accel` each time.
Buffer ratchet(Noise& noise, int ticks, double spacing, double accel, float pitch, float pitchStep) {
    Buffer out;
    double at = 0.0;
    for (int i = 0; i < ticks; ++i) {
        // The pitch climbs by pitchStep per click with a random shift of up to 0.03, and the gain
        // varies between 0.6 and 0.9, so the clicks do not sound like one repeated sample.
        mixInto(out, metalTick(noise, pitch + pitchStep * static_cast<float>(i) + 0.03f * noise.next(), 0.12f),
                at, 0.75f + 0.15f * noise.next());
        at += spacing;
        // An accel of 1.0 keeps the clicks even and one below 1 speeds them up. `spacing` is a
        // by-value parameter, so the caller's number is untouched.
        spacing *= accel;
    }
    return out;
}

Buffer calculatorScrewOpen(Noise& noise) {
    // Five even clicks at 0 to 0.3 s, so the free-ringing tick at 0.4 comes a little later than a
    // sixth click would. Changing the count or the spacing means moving that offset too.
    Buffer out = ratchet(noise, 5, 0.075, 1.0, 0.95f, 0.02f);
    mixInto(out, metalTick(noise, 1.35f, 0.9f), 0.4);  // the screw comes free
    return out;
}

Buffer cameraScrewFitting(Noise& noise) {
    // The gaps shrink from 85 ms to about 51 ms, which puts the sixth click near 0.33 s and leaves
    // a short pause before the tightening sound at 0.45.
    Buffer out = ratchet(noise, 6, 0.085, 0.88, 0.9f, 0.03f);
    mixInto(out, metalTick(noise, 0.8f, 0.35f), 0.45);          // snug
    mixInto(out, plasticClack(noise, 0.9f, 0.6f), 0.45, 0.3f);
    return out;
}

// A screw dropping on the bench: bounces that come quicker and softer, like a ball.
Buffer cameraScrewFalling(Noise& noise) {
    Buffer out;
    double at = 0.0;
    double gap = 0.17;
    float level = 1.0f;
    for (int i = 0; i < 7; ++i) {
        // The ring falls from 0.75 to 0.27 over the seven bounces. An eleventh bounce would take
        // it below zero, so a higher count needs a smaller step.
        mixInto(out, metalTick(noise, 1.2f + 0.08f * noise.next(), 0.75f - 0.08f * static_cast<float>(i)), at, level);
        at += gap;
        // The gaps run 0.17, 0.112, 0.074 and so on, which puts the last bounce near 0.46 s, at
        // about 6% of the first one's level (0.62 to the sixth power).
        gap *= 0.66;
        level *= 0.62f;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Covers, buttons and cells: plastic parts.

Buffer calculatorButtonOut(Noise& noise) {
    Buffer out = plasticClack(noise, 1.3f, 0.6f);
    // The tone drops by more than an octave under the clack, which gives the part its popping-out
    // sound.
    mixInto(out, tone({.freq = 520.0f, .freqEnd = 240.0f, .duration = 0.09f, .env = {0.001f, 0.025f, 0.01f}, .gain = 0.55f}), 0.0);
    return out;
}

Buffer calculatorButtonReturn(Noise& noise) {
    Buffer out = plasticClack(noise, 1.6f, 0.4f);
    mixInto(out, plasticClack(noise, 1.9f, 0.3f), 0.028, 0.45f);
    return out;
}

Buffer calculatorCellBoxOpen(Noise& noise) {
    Buffer out = noiseBurst({.duration = 0.2f, .env = {0.08f, 0.07f, 0.02f}, .centre = 1300.0f, .centreEnd = 1800.0f, .q = 0.8f, .gain = 0.35f},
                            noise);  // the lid sliding
    // The clack starts 30 ms before the 0.2 s slide ends, so the lid seems to stop because it hit
    // something.
    mixInto(out, plasticClack(noise, 0.9f, 1.0f), 0.17);
    return out;
}

Buffer calculatorCellOut(Noise& noise) {
    // The three layers start at 0, 45 and 60 ms, so contact, cell and air are heard in that order
    // though they overlap.
    Buffer out = metalTick(noise, 1.45f, 0.2f);              // the contact letting go
    mixInto(out, plasticClack(noise, 0.7f, 1.2f), 0.045, 0.8f);  // the cell lifting out
    mixInto(out, whoosh(noise, 0.18f, 900.0f, 2200.0f, 0.25f), 0.06);
    return out;
}

Buffer calculatorCellFixing(Noise& noise) {
    Buffer out = plasticClack(noise, 0.8f, 1.0f);
    // The spring contact wobbling under the cell.
    mixInto(out, tone({.freq = 190.0f, .freqEnd = 170.0f, .duration = 0.38f, .env = {0.002f, 0.1f, 0.03f}, .gain = 0.45f, .vibratoHz = 13.0f, .vibratoDepth = 0.09f}),
            0.005);
    mixInto(out, metalTick(noise, 1.25f, 0.35f), 0.01, 0.5f);
    return out;
}

Buffer cameraBackCover(Noise& noise) {
    // The low pitch and long body make this cover sound heavier than the front one, and the
    // quieter clack 60 ms later makes it seat in two steps.
    Buffer out = plasticClack(noise, 0.72f, 1.5f);
    mixInto(out, plasticClack(noise, 0.95f, 0.8f), 0.06, 0.5f);
    return out;
}

Buffer cameraFrontCover(Noise& noise) {
    Buffer out = plasticClack(noise, 1.0f, 1.0f);
    mixInto(out, plasticClack(noise, 1.4f, 0.5f), 0.045, 0.55f);
    return out;
}

Buffer headphoneFoamCover(Noise& noise) {
    Buffer out = noiseBurst({.duration = 0.28f, .env = {0.004f, 0.05f, 0.02f}, .highCut = 900.0f, .gain = 1.0f}, noise);
    mixInto(out, tone({.freq = 120.0f, .freqEnd = 80.0f, .duration = 0.16f, .env = {0.003f, 0.045f, 0.02f}, .gain = 0.5f}), 0.0);
    mixInto(out, noiseBurst({.duration = 0.2f, .env = {0.03f, 0.05f, 0.02f}, .centre = 2800.0f, .q = 0.7f, .gain = 0.12f}, noise),
            0.0);  // the foam brushing past
    return out;
}

Buffer headphoneSpeakerCover(Noise& noise) {
    Buffer out = plasticClack(noise, 1.2f, 0.8f);
    mixInto(out, plasticClack(noise, 1.5f, 0.5f), 0.035, 0.6f);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Trays, cleaning and water.

Buffer itemPlaceInTray(Noise& noise) {
    // `ring` scales the decay of all four partials while the 0.45 s length stays fixed, so the
    // second, weaker clink dies away sooner within the same length.
    auto clink = [](float freq, float ring) {
        return bell({.freq = freq,
                     .duration = 0.45f,
                     .partials = {{1.0f, 0.6f, 0.09f * ring}, {2.32f, 0.5f, 0.07f * ring}, {4.25f, 0.3f, 0.04f * ring}, {6.63f, 0.15f, 0.02f * ring}}});
    };
    Buffer out = clink(1750.0f, 1.0f);
    mixInto(out, clink(1930.0f, 0.6f), 0.085, 0.45f);
    mixInto(out, tone({.freq = 200.0f, .freqEnd = 150.0f, .duration = 0.08f, .env = {0.001f, 0.02f, 0.01f}, .gain = 0.3f}), 0.0);
    mixInto(out, noiseBurst({.duration = 0.015f, .env = {0.0003f, 0.002f, 0.003f}, .lowCut = 2500.0f, .gain = 0.4f}, noise), 0.0);
    return out;
}

Buffer allFixingItemBack(Noise& noise) {
    Buffer out = whoosh(noise, 0.28f, 600.0f, 2400.0f, 0.35f);
    // The run is built in a buffer of its own, so one offset shifts it as a whole: the notes land
    // at 0.14, 0.21, 0.28 and 0.35. The shimmer at 0.42 takes the next place on that 0.07 s grid.
    Buffer notes;
    double at = 0.0;
    for (float n : {79.0f, 84.0f, 88.0f, 91.0f}) {  // G5 C6 E6 G6
        mixInto(notes, marimba(n, 0.4f, 0.8f), at);
        at += 0.07;
    }
    mixInto(out, notes, 0.14);
    mixInto(out, chime(96.0f, 0.45f, 0.35f), 0.42);  // C7 shimmer
    return out;
}

// One second of bristles on a surface, 3 strokes, built to loop seamlessly.
Buffer clean(Noise& noise) {
    constexpr double kLoop = 1.0;
    constexpr double kFade = 0.15;
    // Longer than the loop by the fade, so seamlessLoop has 0.15 s of extra sound to blend across
    // the join.
    const std::size_t n = samples(kLoop + kFade);
    Buffer out = noiseBurst({.duration = static_cast<float>(kLoop + kFade), .env = {0.0f, 0.0f, 0.0f}, .lowCut = 700.0f, .highCut = 7000.0f},
                            noise);
    Buffer bristle = noiseBurst({.duration = static_cast<float>(kLoop + kFade), .env = {0.0f, 0.0f, 0.0f}, .centre = 4200.0f, .q = 1.5f}, noise);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The stroke pattern repeats every 1/3 s, so it lines up across the loop point.
        const double s = std::sin(std::numbers::pi * 3.0 * t);
        // Squaring makes the sine positive and halves its period, so the level runs from 0.35 at t
        // = 0 to 1.0 at 1/6 s and back to 0.35 at 1/3 s. The floor of 0.35 keeps the bristles
        // audible between strokes.
        const auto stroke = static_cast<float>(0.35 + 0.65 * s * s);
        out[i] = stroke * (out[i] + 0.6f * bristle[i]);
    }
    return seamlessLoop(out, samples(kLoop), samples(kFade));
}

Buffer water(Noise& noise) {
    Buffer out = noiseBurst({.duration = 0.55f, .env = {0.006f, 0.11f, 0.05f}, .lowCut = 250.0f, .highCut = 3000.0f, .gain = 0.6f}, noise);
    mixInto(out, noiseBurst({.duration = 0.5f, .env = {0.01f, 0.16f, 0.05f}, .centre = 1300.0f, .centreEnd = 500.0f, .q = 1.2f, .gain = 0.8f}, noise),
            0.0);
    for (int i = 0; i < 11; ++i) {
        // The exponent pulls the draws towards the start: a middle draw of 0.5 becomes 0.33 and
        // lands at about 0.30 s instead of 0.44. The bubbles start between 0.04 and 0.84 s, so
        // late ones can follow after both splashes have ended.
        const double at = 0.04 + 0.8 * std::pow((noise.next() + 1.0f) * 0.5f, 1.6f);  // most bubbles come early
        const float freq = noise.uniform(420.0f, 1150.0f);
        mixInto(out, bubble(freq, noise.uniform(0.05f, 0.1f), noise.uniform(0.25f, 0.6f)), at);
    }
    lowpass(out, 6000.0f);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Rewards and effects.

Buffer complete(Noise& noise) {
    Buffer out = arpeggio({72.0f, 76.0f, 79.0f, 84.0f}, 0.09, 0.5f, 0.8f);  // C5 E5 G5 C6
    // The chord comes 0.11 s after the last arpeggio note instead of 0.09, a slight hold before
    // the landing. The marimba below must keep the same offset to sound as its bass.
    for (float n : {84.0f, 88.0f, 91.0f}) mixInto(out, chime(n, 1.0f, 0.55f), 0.38);  // C6 E6 G6 together
    mixInto(out, marimba(60.0f, 0.9f, 0.6f), 0.38);                                       // C4 underneath
    sparkle(out, noise, 7, 0.45, 1.05, 0.25f);
    return out;
}

Buffer stars(Noise& noise) {
    Buffer out = arpeggio({91.0f, 95.0f, 98.0f, 103.0f}, 0.06, 0.4f, 0.8f);  // G6 B6 D7 G7
    sparkle(out, noise, 3, 0.2, 0.35, 0.25f);
    return out;
}

Buffer starsLong(Noise& noise) {
    Buffer out;
    static constexpr std::array<float, 5> kPentatonic{0, 2, 4, 7, 9};
    for (int i = 0; i < 14; ++i) {
        // i / 5 picks the octave and i % 5 the scale step: i = 7 gives 79 + 12 + 4 = 95, and the
        // last, i = 13, gives 79 + 24 + 7 = 110.
        const float midi = 79.0f + 12.0f * static_cast<float>(i / 5) + kPentatonic[static_cast<std::size_t>(i % 5)];
        // The gain falls from 0.7 to 0.44 as the run climbs, so the highest notes do not stick
        // out. The last one starts at 0.845 s, just before the closing chime.
        mixInto(out, chime(midi, 0.5f, 0.7f - 0.02f * static_cast<float>(i)), 0.065 * i);
    }
    mixInto(out, chime(103.0f, 0.55f, 0.5f), 0.92);  // G7 to finish
    sparkle(out, noise, 8, 0.3, 1.05, 0.22f);
    return out;
}

Buffer confetti(Noise& noise) {
    // The falling thump and the noise burst start together as the pop; the flutter and the
    // sparkles follow and outlast it.
    Buffer out = tone({.freq = 190.0f, .freqEnd = 60.0f, .duration = 0.15f, .env = {0.001f, 0.03f, 0.02f}});
    mixInto(out, noiseBurst({.duration = 0.08f, .env = {0.0005f, 0.015f, 0.01f}, .lowCut = 300.0f, .highCut = 5000.0f, .gain = 0.9f}, noise), 0.0);
    mixInto(out, noiseBurst({.duration = 0.6f, .env = {0.05f, 0.18f, 0.05f}, .centre = 5000.0f, .q = 0.8f, .gain = 0.12f}, noise),
            0.03);  // paper flutter
    sparkle(out, noise, 10, 0.08, 0.75, 0.3f);
    return out;
}

Buffer fireworkShooting(Noise& noise) {
    // Every part of the explosion is timed from this moment. It matches the whistle's 0.55 s
    // length, and the whoosh runs 30 ms past it to cover the join, so a change here needs those
    // durations changed as well.
    constexpr double kBurst = 0.55;
    Buffer out = whoosh(noise, 0.58f, 380.0f, 3600.0f, 0.7f);
    mixInto(out, tone({.freq = 900.0f, .freqEnd = 2300.0f, .duration = 0.55f, .env = {0.3f, 0.15f, 0.03f}, .gain = 0.12f}), 0.0);  // whistle
    mixInto(out, noiseBurst({.duration = 0.9f, .env = {0.002f, 0.2f, 0.05f}, .highCut = 1800.0f, .gain = 1.1f}, noise), kBurst);
    mixInto(out, tone({.freq = 95.0f, .freqEnd = 38.0f, .duration = 0.5f, .env = {0.002f, 0.15f, 0.05f}, .gain = 0.8f}), kBurst);
    for (int i = 0; i < 26; ++i) {  // crackles, thinning out
        // The crackles start between 0.67 and 1.47 s. The exponent crowds them towards the early
        // end: a middle draw lands near 0.97 s, not 1.07.
        const double at = kBurst + 0.12 + 0.8 * std::pow((noise.next() + 1.0f) * 0.5f, 1.4f);
        mixInto(out, noiseBurst({.duration = 0.012f, .env = {0.0004f, 0.002f, 0.003f}, .lowCut = 1500.0f, .gain = noise.uniform(0.2f, 0.5f)}, noise),
                at);
    }
    return out;
}

// Glass giving way: a sharp crack, a few bright shards ringing, small pieces tinkling down.
Buffer sharpBlast(Noise& noise) {
    Buffer out = noiseBurst({.duration = 0.05f, .env = {0.0003f, 0.008f, 0.01f}, .lowCut = 1800.0f, .gain = 1.2f}, noise);
    for (float f : {3150.0f, 4420.0f, 5730.0f, 7310.0f}) {
        // Each shard draws its own decay, so the four do not fade together, and the 1.51 ratio
        // keeps the ring from sounding like a musical note.
        mixInto(out, bell({.freq = f, .duration = 0.35f, .partials = {{1.0f, 0.35f, noise.uniform(0.05f, 0.15f)}, {1.51f, 0.2f, 0.04f}}}), 0.0);
    }
    for (int i = 0; i < 14; ++i) {
        // The small pieces fall between 0.03 and 0.63 s, denser at first, each with its own pitch
        // and level.
        const double at = 0.03 + 0.6 * std::pow((noise.next() + 1.0f) * 0.5f, 1.3f);
        const float f = noise.uniform(2800.0f, 7200.0f);
        mixInto(out, bell({.freq = f, .duration = 0.15f, .partials = {{1.0f, 1.0f, 0.035f}, {2.1f, 0.4f, 0.02f}}, .gain = noise.uniform(0.1f, 0.3f)}),
                at);
    }
    return out;
}

// Names are the keys the game's sound table uses; keep them exactly as they are.
constexpr std::array kClips{
    Clip{"music", &music, true},
    Clip{"allfixingitembacksound", &allFixingItemBack, false},
    Clip{"calculatorbuttonout", &calculatorButtonOut, false},
    Clip{"calculatorbuttonreturn", &calculatorButtonReturn, false},
    Clip{"calculatorcellboxopen", &calculatorCellBoxOpen, false},
    Clip{"calculatorcellfixing", &calculatorCellFixing, false},
    Clip{"calculatorcellout", &calculatorCellOut, false},
    Clip{"calculatorscrewopen", &calculatorScrewOpen, false},
    Clip{"camerabckcover", &cameraBackCover, false},
    Clip{"camerafrontcover", &cameraFrontCover, false},
    Clip{"camerascrewfalling", &cameraScrewFalling, false},
    Clip{"camerascrewfitting", &cameraScrewFitting, false},
    Clip{"clean", &clean, true},
    Clip{"Clicked", &clicked, false},
    Clip{"complete", &complete, false},
    Clip{"confetti", &confetti, false},
    Clip{"firworkshooting", &fireworkShooting, false},
    Clip{"headphonefoamcover", &headphoneFoamCover, false},
    Clip{"headphonespeakercover", &headphoneSpeakerCover, false},
    Clip{"itemplaceintray", &itemPlaceInTray, false},
    Clip{"leveltap", &levelTap, false},
    Clip{"normaltap", &normalTap, false},
    Clip{"play", &play, false},
    Clip{"screwplace", &screwPlace, false},
    Clip{"sharpblast", &sharpBlast, false},
    Clip{"stars", &stars, false},
    Clip{"starslong", &starsLong, false},
    Clip{"tap", &tapSound, false},
    Clip{"water", &water, false},
    Clip{"wrongdrop", &wrongDrop, false},
};

// 32-bit FNV-1a: each byte is XORed in before the multiply, and the unsigned overflow is part of
// the hash. The cast stops a char above 127 from being sign-extended where char is signed. Any
// change here reseeds every clip and so alters each one that uses noise.
std::uint32_t fnv1a(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

// The table has static storage, so the span and the pointers findClip returns stay valid for the
// whole run.
std::span<const Clip> clips() { return kClips; }

// Compares the exact spelling, including case: "Clicked" is found, "clicked" gives null. Callers
// must check for null before rendering.
const Clip* findClip(std::string_view name) {
    const auto it = std::find_if(kClips.begin(), kClips.end(), [&](const Clip& c) { return c.name == name; });
    return it == kClips.end() ? nullptr : &*it;
}

Buffer render(const Clip& clip) {
    // Seeding by name keeps each clip the same when others are added or reordered.
    Noise noise(fnv1a(clip.name));
    // The Noise is local to this call, so rendering one clip alone or in another order does not
    // change its random draws.
    Buffer buf = clip.make(noise);
    // Looped clips skip this block because fading their ends would leave a dip at every repeat.
    if (!clip.loops) {
        lowpass(buf, 12000.0f);  // takes the glassy edge off the noise transients
        fadeEdges(buf, 0.002f, 0.01f);
    }
    // Comes last because filtering and fading change the peak. It also means that the gains inside
    // a recipe set only the balance between its layers, not how loud the finished clip is.
    normalisePeak(buf, -3.0f);
    return buf;
}

}  // namespace sfx
