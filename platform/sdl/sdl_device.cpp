/*
 * Carries out device requests through SDL. Each override first lets RecordingDevice note the
 * request and then, for a live device, acts on the desktop; vibrations and addresses that cannot
 * be handled that way leave a log line.
 */
#include "platform/sdl/sdl_device.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "platform/sdl/sdl_system.h"

namespace platform {

// Reachability is set before the early return so that headless runs have it too. Haptics may have
// failed to start with SDL, hence the WasInit test. The first device able to rumble is kept open
// and the ones tried before it are closed.
SdlDevice::SdlDevice(bool live, bool reachable) : live_(live) {
    set_network_reachable(reachable);
    if (!live_ || !SDL_WasInit(SDL_INIT_HAPTIC)) return;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) haptic_ = h;
        else if (h) SDL_HapticClose(h);
    }
}

SdlDevice::~SdlDevice() {
    if (haptic_) SDL_HapticClose(haptic_);
}

void SdlDevice::vibrate() {
    RecordingDevice::vibrate();
    if (haptic_ && SDL_HapticRumblePlay(haptic_, 0.75f, 400) == 0) return;
    engine::Log::info("Vibrate");
}

void SdlDevice::quit() {
    RecordingDevice::quit();
    // The push copies the event, so a local is enough; the quit takes effect when the event loop
    // reads it.
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void SdlDevice::set_screen_sleep_allowed(bool allowed) {
    RecordingDevice::set_screen_sleep_allowed(allowed);
    if (!live_) return;
    if (allowed) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

void SdlDevice::open_web_url(const std::string& url) {
    RecordingDevice::open_web_url(url);
    if (!live_) {
        engine::Log::info("Open URL " + url);
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) engine::Log::warning("Cannot open " + url + ": " + sdl_error());
}

}  // namespace platform
