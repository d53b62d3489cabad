// Small offline synthesiser: the building blocks every clip is made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sfx {

inline constexpr int kSampleRate = 44100;

using Buffer = std::vector<float>;

std::size_t samples(double seconds);
float midiHz(float midiNote);

// xorshift32: the same seed gives the same clip on every machine and every build.
class Noise {
public:
    explicit Noise(std::uint32_t seed);
    float next();  // uniform in [-1, 1)
    float uniform(float lo, float hi);

private:
    std::uint32_t state_;
};

enum class Wave { Sine, Triangle, Square, Saw };

// Attack ramp, exponential decay, and a short release so the end is always silent.
struct Envelope {
    float attack = 0.003f;  // seconds
    float decay = 0.1f;     // time constant in seconds; 0 holds the level
    float release = 0.004f; // seconds at the very end
};
float envelopeAt(const Envelope& env, float t, float duration);

struct Tone {
    Wave wave = Wave::Sine;
    float freq = 440.0f;
    float freqEnd = 0.0f;  // exponential glide target over the whole clip; 0 keeps the pitch
    float duration = 0.2f;
    Envelope env{};
    float gain = 1.0f;
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // fraction of the frequency
};
Buffer tone(const Tone& desc);

// Decaying sine partials at fixed ratios: metal, glass, chimes and marimba bars.
struct Partial {
    float ratio;
    float gain;
    float decay;  // time constant in seconds
};
struct Bell {
    float freq = 1000.0f;
    float duration = 0.5f;
    std::vector<Partial> partials;
    float attack = 0.001f;
    float gain = 1.0f;
};
Buffer bell(const Bell& desc);

// Filtered noise. With a centre frequency it is band-passed (optionally sweeping), otherwise
// it is shaped by the low/high cut-offs.
struct NoiseBurst {
    float duration = 0.1f;
    Envelope env{};
    float lowCut = 0.0f;       // high-pass corner, 0 = off
    float highCut = 0.0f;      // low-pass corner, 0 = off
    float centre = 0.0f;       // band-pass centre, 0 = off
    float centreEnd = 0.0f;    // exponential sweep target, 0 = fixed
    float q = 1.0f;
    float gain = 1.0f;
};
Buffer noiseBurst(const NoiseBurst& desc, Noise& noise);

// Topology-preserving state-variable filter; stable under fast cut-off changes (sweeps).
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    Out process(float x, float cutoffHz, float q);

private:
    float ic1_ = 0.0f;
    float ic2_ = 0.0f;
};

void lowpass(Buffer& buf, float hz);
void highpass(Buffer& buf, float hz);
void scale(Buffer& buf, float gain);

// Adds src into dst starting at `at` seconds, growing dst as needed.
void mixInto(Buffer& dst, const Buffer& src, double at, float gain = 1.0f);
// Same, but wraps past the end of dst: for loops whose tails must land on the start.
void mixWrapped(Buffer& dst, const Buffer& src, std::size_t at, float gain = 1.0f);

void fadeEdges(Buffer& buf, float fadeIn, float fadeOut);
void normalisePeak(Buffer& buf, float dbfs);
float peak(const Buffer& buf);

// Folds the part of src beyond `length` back over its start with an equal-power crossfade,
// so the result plays in a loop without a seam.
Buffer seamlessLoop(const Buffer& src, std::size_t length, std::size_t crossfade);

}  // namespace sfx
