// The background tune: 16 bars in C major at 120 bpm (32 s), marimba lead over a triangle
// bass, soft drums and a chip arpeggio in the second half. Every note is mixed with
// wrap-around, so tails that run past the last bar land on the first and the loop has no seam.
#include <array>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

#include "recipes.h"

namespace sfx {

namespace {

constexpr double kStep = 0.25;  // one eighth note at 120 bpm
constexpr int kStepsPerBar = 8;

struct Bar {
    std::string_view chord;
    std::string_view melody;  // eight eighth-note steps: a note, "-" holds the last one, "." rests
};

constexpr std::array<Bar, 16> kSong{{
    {"C", "E5 - G5 - C6 - G5 -"},
    {"C", "A5 G5 E5 - D5 - E5 -"},
    {"Am", "C5 - E5 - A5 - G5 E5"},
    {"Am", "- - D5 E5 C5 - . ."},
    {"F", "F5 - A5 - C6 - A5 -"},
    {"F", "G5 F5 E5 - F5 - A5 -"},
    {"G", "G5 - B5 - D6 - B5 G5"},
    {"G", "A5 - G5 - F5 - D5 -"},
    {"F", "C6 - A5 F5 C6 - D6 -"},
    {"G", "B5 - G5 D5 B5 - C6 D6"},
    {"Em", "E6 - B5 G5 E5 - G5 -"},
    {"Am", "A5 - C6 - E6 - D6 C6"},
    {"F", "A5 - F5 - C6 - A5 -"},
    {"G", "B5 - D6 - G5 - B5 -"},
    {"C", "C6 - G5 E5 G5 - E5 D5"},
    {"C", "C5 - - - . . . ."},
}};

struct Chord {
    int root;   // bass root, midi
    int third;  // semitones above the root
};

Chord chordOf(std::string_view name) {
    if (name == "C") return {48, 4};
    if (name == "Am") return {45, 3};
    if (name == "F") return {41, 4};
    if (name == "G") return {43, 4};
    return {40, 3};  // Em
}

int parseNote(const std::string& token) {
    static constexpr std::array<int, 7> kPitch{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int pitch = kPitch[static_cast<std::size_t>(token[0] - 'A')];
    std::size_t i = 1;
    if (token[i] == '#') ++pitch, ++i;
    if (token[i] == 'b') --pitch, ++i;
    return 12 * (token[i] - '0' + 1) + pitch;
}

// Everything is placed on a step grid inside one loop-long buffer.
class Track {
public:
    Track() : buf_(samples(kStep * kStepsPerBar * kSong.size()), 0.0f) {}
    void add(const Buffer& sound, int step, float gain = 1.0f) {
        mixWrapped(buf_, sound, samples(kStep * step), gain);
    }
    Buffer& buffer() { return buf_; }

private:
    Buffer buf_;
};

void addMelody(Track& lead) {
    for (std::size_t bar = 0; bar < kSong.size(); ++bar) {
        std::istringstream tokens{std::string(kSong[bar].melody)};
        std::string token;
        int step = 0;
        int noteStep = -1;
        int note = 0;
        int held = 0;
        auto flush = [&] {
            if (noteStep < 0) return;
            const auto length = static_cast<float>(kStep * held);
            lead.add(bell({.freq = midiHz(static_cast<float>(note)),
                           .duration = length + 0.35f,
                           .partials = {{1.0f, 1.0f, 0.25f + 0.3f * length}, {3.93f, 0.3f, 0.05f}, {9.2f, 0.06f, 0.012f}},
                           .attack = 0.0015f}),
                     noteStep, 0.55f);
            // A soft pulse an octave down gives the lead its chip flavour.
            lead.add(tone({.wave = Wave::Square, .freq = midiHz(static_cast<float>(note - 12)), .duration = length + 0.05f,
                           .env = {0.004f, 0.12f, 0.03f}, .gain = 0.07f}),
                     noteStep);
            noteStep = -1;
        };
        const int barStart = static_cast<int>(bar) * kStepsPerBar;
        while (tokens >> token) {
            if (token == "-") {
                if (noteStep >= 0) ++held;
            } else if (token == ".") {
                flush();
            } else {
                flush();
                note = parseNote(token);
                noteStep = barStart + step;
                held = 1;
            }
            ++step;
        }
        flush();
    }
}

void addBassAndArp(Track& bass, Track& arp) {
    static constexpr std::array<std::pair<int, int>, 4> kBassPattern{{{0, 0}, {2, 12}, {4, 7}, {6, 12}}};
    for (std::size_t bar = 0; bar < kSong.size(); ++bar) {
        const Chord c = chordOf(kSong[bar].chord);
        const int barStart = static_cast<int>(bar) * kStepsPerBar;
        for (auto [step, interval] : kBassPattern) {
            bass.add(tone({.wave = Wave::Triangle, .freq = midiHz(static_cast<float>(c.root + interval)), .duration = 0.45f,
                           .env = {0.004f, 0.16f, 0.04f}, .gain = 0.5f}),
                     barStart + step);
        }
        if (bar < 8) continue;  // the arpeggio lifts the second half
        const std::array<int, 4> up{0, c.third, 7, 12};
        for (int s = 0; s < kStepsPerBar * 2; ++s) {  // sixteenths: two per step
            const int idx = s % 6 < 4 ? s % 6 : 6 - s % 6;  // up 0 1 2 3, back 2 1
            const float midi = static_cast<float>(c.root + 24 + up[static_cast<std::size_t>(idx)]);
            Buffer n = tone({.wave = Wave::Square, .freq = midiHz(midi), .duration = 0.12f, .env = {0.002f, 0.04f, 0.02f}, .gain = 0.05f});
            mixWrapped(arp.buffer(), n, samples(kStep * barStart + kStep * 0.5 * s));
        }
    }
}

void addDrums(Track& drums, Noise& noise) {
    const Buffer kick = tone({.freq = 150.0f, .freqEnd = 45.0f, .duration = 0.24f, .env = {0.001f, 0.07f, 0.03f}, .gain = 0.9f});
    for (int bar = 0; bar < static_cast<int>(kSong.size()); ++bar) {
        const int s0 = bar * kStepsPerBar;
        drums.add(kick, s0);
        drums.add(kick, s0 + 4);
        if (bar % 4 == 3) drums.add(kick, s0 + 7, 0.6f);
        for (int beat : {2, 6}) {
            Buffer snare = noiseBurst({.duration = 0.18f, .env = {0.001f, 0.05f, 0.03f}, .centre = 1800.0f, .q = 0.7f, .gain = 0.45f}, noise);
            mixInto(snare, tone({.freq = 230.0f, .freqEnd = 180.0f, .duration = 0.1f, .env = {0.001f, 0.03f, 0.02f}, .gain = 0.25f}), 0.0);
            drums.add(snare, s0 + beat);
        }
        for (int s = 0; s < kStepsPerBar; ++s) {
            Buffer hat = noiseBurst({.duration = 0.05f, .env = {0.0005f, 0.012f, 0.01f}, .lowCut = 7000.0f, .gain = 0.35f}, noise);
            drums.add(hat, s0 + s, s % 2 == 1 ? 0.55f : 0.3f);
        }
    }
}

// Echo computed around the loop, so repeats of the last notes fall on the first bars.
void loopEcho(Buffer& buf, std::size_t delay, float feedback, int repeats) {
    const Buffer dry = buf;
    float gain = feedback;
    for (int r = 1; r <= repeats; ++r) {
        mixWrapped(buf, dry, delay * static_cast<std::size_t>(r), gain);
        gain *= feedback;
    }
}

}  // namespace

Buffer music(Noise& noise) {
    Track lead, bass, arp, drums;
    addMelody(lead);
    addBassAndArp(bass, arp);
    addDrums(drums, noise);
    loopEcho(lead.buffer(), samples(kStep * 3), 0.25f, 2);
    loopEcho(arp.buffer(), samples(kStep * 3), 0.3f, 2);

    Buffer mix = lead.buffer();
    mixWrapped(mix, bass.buffer(), 0, 0.9f);
    mixWrapped(mix, arp.buffer(), 0);
    mixWrapped(mix, drums.buffer(), 0, 0.5f);
    return mix;
}

}  // namespace sfx
