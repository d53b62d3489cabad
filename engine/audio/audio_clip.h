#pragma once
// A sound asset. The platform layer decodes the file and hangs its own chunk on backend_data; tests make
// clips with just a name and a length.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr std::string_view kAssetKind = "clip";

    AudioClip(std::string name, float length_seconds) : name_(std::move(name)), length_(length_seconds) {}
    // Interleaved samples in -1..1; the length follows from them.
    AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);

    std::string_view asset_name() const { return name_; }
    const std::string& name() const { return name_; }
    float length() const { return length_; }  // seconds
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    const std::vector<float>& samples() const { return samples_; }

    // Whatever the backend needs to play it (a decoded mixer chunk); owned with the clip.
    std::shared_ptr<void> backend_data;

private:
    std::string name_;
    float length_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    std::vector<float> samples_;
};

}  // namespace engine
