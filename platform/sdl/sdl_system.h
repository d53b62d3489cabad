#pragma once
// SDL and its image, font and mixer libraries, started and stopped together. Headless runs use SDL's dummy
// video and audio drivers (chosen before SDL starts) and never open a sound device.
#include <string>

namespace platform {

class SdlSystem {
public:
    // Throws std::runtime_error with SDL's message when SDL itself cannot start.
    SdlSystem(bool headless, bool want_audio);
    ~SdlSystem();
    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;

    bool headless() const { return headless_; }
    // The mixer opened a device; otherwise sound falls back to the silent backend.
    bool audio_open() const { return audio_open_; }

private:
    bool headless_;
    bool audio_open_ = false;
    bool ttf_ = false;
};

// SDL's last error as a string.
std::string sdl_error();

}  // namespace platform
