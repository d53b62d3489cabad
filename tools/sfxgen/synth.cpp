/*
 * Turns descriptions of tones, bells and noise bursts into buffers of float samples, and filters,
 * fades, scales or mixes such buffers. The generators share one pattern: size the buffer from the
 * duration, compute a raw signal per sample, and shape it with envelopeAt. Random state stays in
 * the caller's Noise object, so the order of noise-driven calls affects the result. The generators
 * do not clip, so sums may exceed 1 until normalisePeak rescales them.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfx {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float oscillator(Wave wave, float phase) {  // phase in [0, 1)
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Triangle:
        // Starts at +1 for phase 0 and reaches -1 at 0.5, so a triangle tone relies on the attack
        // ramp to begin from silence.
        return 4.0f * std::abs(phase - 0.5f) - 1.0f;
    case Wave::Square: {
        // A saturated sine: square-ish, but its harmonics die out fast enough not to alias.
        static const float norm = 1.0f / std::tanh(3.5f);
        return norm * std::tanh(3.5f * std::sin(kTwoPi * phase));
    }
    case Wave::Saw: {
        float sum = 0.0f;  // the first harmonics only, for the same reason
        for (int k = 1; k <= 8; ++k) sum += std::sin(kTwoPi * phase * static_cast<float>(k)) / static_cast<float>(k);
        return sum * (2.0f / std::numbers::pi_v<float>);
    }
    }
    return 0.0f;
}

float glide(float from, float to, float progress) {
    if (to <= 0.0f || from <= 0.0f) return from;
    return from * std::pow(to / from, progress);
}

}  // namespace

std::size_t samples(double seconds) {
    // Rounds to the nearest sample, so 0.1 s gives 4410, and a negative time gives 0 rather than a
    // huge unsigned count.
    return static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate + 0.5);
}

float midiHz(float midiNote) { return 440.0f * std::pow(2.0f, (midiNote - 69.0f) / 12.0f); }

// Zero maps to itself under the xorshift steps, so a zero seed would make next() return -1
// forever.
Noise::Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Keeps the top 24 bits, which a float holds exactly: 0 gives -1, and the largest value, 2^24
    // - 1, stays just below 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

float Noise::uniform(float lo, float hi) { return lo + (next() + 1.0f) * 0.5f * (hi - lo); }

float envelopeAt(const Envelope& env, float t, float duration) {
    if (t < 0.0f || t >= duration) return 0.0f;
    float level = 1.0f;
    if (env.attack > 0.0f && t < env.attack) {
        // Raised cosine: no corner at the start, so no click.
        level = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t / env.attack);
    } else if (env.decay > 0.0f) {
        // Decay is counted from the end of the attack, so the level continues from 1 without a
        // step; one time constant later it is about 0.37.
        level = std::exp(-(t - env.attack) / env.decay);
    }
    const float left = duration - t;
    if (env.release > 0.0f && left < env.release) {
        level *= 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * left / env.release);
    }
    return level;
}

Buffer tone(const Tone& desc) {
    Buffer out(samples(desc.duration));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        float f = glide(desc.freq, desc.freqEnd, t / desc.duration);
        if (desc.vibratoHz > 0.0f) f *= 1.0f + desc.vibratoDepth * std::sin(kTwoPi * desc.vibratoHz * t);
        out[i] = desc.gain * envelopeAt(desc.env, t, desc.duration) * oscillator(desc.wave, phase);
        // Phase is accumulated instead of computed as f * t, because with a changing f that
        // product would jump; wrapping keeps it in the range oscillator expects and preserves
        // precision.
        phase += f / kSampleRate;
        phase -= std::floor(phase);
    }
    return out;
}

Buffer bell(const Bell& desc) {
    Buffer out(samples(desc.duration));
    // Decay 0 holds the level, so this envelope only smooths the two ends and each partial fades
    // at its own rate.
    const Envelope release{desc.attack, 0.0f, 0.01f};
    for (const Partial& p : desc.partials) {
        const float f = desc.freq * p.ratio;
        if (f >= kSampleRate * 0.45f) continue;  // would alias
        // Very high partials are tamed so bright chimes stay pleasant on small speakers.
        const float soften = 1.0f / (1.0f + (f / 8000.0f) * (f / 8000.0f));
        const float step = kTwoPi * f / kSampleRate;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            out[i] += soften * desc.gain * p.gain * std::exp(-t / p.decay) * envelopeAt(release, t, desc.duration) *
                      std::sin(step * static_cast<float>(i));
        }
    }
    return out;
}

Svf::Out Svf::process(float x, float cutoffHz, float q) {
    // The cap, 19845 Hz, keeps tan away from its pole at half the sample rate, where g would blow
    // up.
    const float g = std::tan(std::numbers::pi_v<float> * std::min(cutoffHz, kSampleRate * 0.45f) / kSampleRate);
    const float k = 1.0f / std::max(q, 0.05f);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float v3 = x - ic2_;
    const float v1 = a1 * ic1_ + a2 * v3;
    const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    return {v2, v1, x - k * v1 - v2};
}

Buffer noiseBurst(const NoiseBurst& desc, Noise& noise) {
    Buffer out(samples(desc.duration));
    Svf band;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        float x = noise.next();
        if (desc.centre > 0.0f) {
            const float fc = glide(desc.centre, desc.centreEnd, t / desc.duration);
            x = band.process(x, fc, desc.q).band;
        }
        out[i] = x;
    }
    if (desc.lowCut > 0.0f) highpass(out, desc.lowCut);
    if (desc.highCut > 0.0f) lowpass(out, desc.highCut);
    // The envelope comes after the filters, so their ringing cannot soften the attack or leave the
    // last samples above the release ramp.
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] *= desc.gain * envelopeAt(desc.env, static_cast<float>(i) / kSampleRate, desc.duration);
    }
    return out;
}

void lowpass(Buffer& buf, float hz) {
    // Two one-pole stages: 12 dB/octave is enough to take the fizz off.
    const float a = 1.0f - std::exp(-kTwoPi * hz / kSampleRate);
    float s1 = 0.0f;
    float s2 = 0.0f;
    for (float& x : buf) {
        s1 += a * (x - s1);
        s2 += a * (s1 - s2);
        x = s2;
    }
}

void highpass(Buffer& buf, float hz) {
    const float a = 1.0f - std::exp(-kTwoPi * hz / kSampleRate);
    float low = 0.0f;
    for (float& x : buf) {
        low += a * (x - low);
        x -= low;
    }
}

void scale(Buffer& buf, float gain) {
    for (float& x : buf) x *= gain;
}

void mixInto(Buffer& dst, const Buffer& src, double at, float gain) {
    const std::size_t start = samples(at);
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] += gain * src[i];
}

void mixWrapped(Buffer& dst, const Buffer& src, std::size_t at, float gain) {
    // The modulo below needs a non-zero size; it also lets a src longer than dst wrap round
    // several times.
    if (dst.empty()) return;
    for (std::size_t i = 0; i < src.size(); ++i) dst[(at + i) % dst.size()] += gain * src[i];
}

void fadeEdges(Buffer& buf, float fadeIn, float fadeOut) {
    // Clamped so a fade longer than the clip cannot overrun it; the two fades may then overlap,
    // and both factors apply.
    const std::size_t in = std::min(samples(fadeIn), buf.size());
    const std::size_t out = std::min(samples(fadeOut), buf.size());
    for (std::size_t i = 0; i < in; ++i) {
        buf[i] *= 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(in));
    }
    for (std::size_t i = 0; i < out; ++i) {
        buf[buf.size() - 1 - i] *=
            0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(out));
    }
}

float peak(const Buffer& buf) {
    float p = 0.0f;
    for (float x : buf) p = std::max(p, std::abs(x));
    return p;
}

void normalisePeak(Buffer& buf, float dbfs) {
    const float p = peak(buf);
    if (p <= 0.0f) return;
    scale(buf, std::pow(10.0f, dbfs / 20.0f) / p);
}

Buffer seamlessLoop(const Buffer& src, std::size_t length, std::size_t crossfade) {
    crossfade = std::min(crossfade, length);
    Buffer out(length, 0.0f);
    for (std::size_t i = 0; i < length; ++i) out[i] = i < src.size() ? src[i] : 0.0f;
    for (std::size_t i = 0; i < crossfade; ++i) {
        // At i = 0 the output is src[length], the sample that naturally follows src[length - 1] at
        // the end of the loop, so the wrap is continuous; the original start then takes over
        // gradually.
        const float w = 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(crossfade);
        const float tail = length + i < src.size() ? src[length + i] : 0.0f;
        out[i] = out[i] * std::sin(w) + tail * std::cos(w);
    }
    return out;
}

}  // namespace sfx
