/*
 * Builds a clip from interleaved samples and derives its length.
 */
#include "engine/audio/audio_clip.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : name_(std::move(name)),
      channels_(channels > 0 ? channels : 1),
      frequency_(frequency > 0 ? frequency : 44100),
      samples_(std::move(samples)) {
    // 88200 samples in 2 channels at 44100 Hz last 1 s.
    length_ = static_cast<float>(samples_.size()) / static_cast<float>(channels_) / static_cast<float>(frequency_);
}

}  // namespace engine
