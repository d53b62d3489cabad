#pragma once
// SDL and its image, font and mixer libraries, started and stopped together. Headless runs use SDL's dummy
// video and audio drivers (chosen before SDL starts) and never open a sound device.
#include <stdexcept>
#include <string>

namespace platform {

// A window was asked for where there is no display to put it on (SDL would otherwise carry on invisibly
// with its offscreen driver).
struct NoDisplay : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SdlSystem {
public:
    // Throws std::runtime_error with SDL's message when SDL itself cannot start, NoDisplay when a window is
    // wanted and SDL finds no display (or only its offscreen or dummy driver without being asked for it).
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
