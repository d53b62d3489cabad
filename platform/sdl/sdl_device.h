#pragma once
// The device on SDL: rumble on the first haptic device (a "Vibrate" log line when there is none), web
// addresses through the desktop's browser, the screen saver switch, quit as an SDL quit event. It also
// records what it was asked, so that dumps can report vibrations and opened addresses. Headless it only
// records: no browser opens from a scripted run.
#include "engine/device/device.h"

typedef struct _SDL_Haptic SDL_Haptic;

namespace platform {

class SdlDevice : public engine::RecordingDevice {
public:
    // live: act on the real desktop; reachable: what network_reachable() answers (--offline flips it).
    SdlDevice(bool live, bool reachable);
    ~SdlDevice() override;

    void vibrate() override;
    void quit() override;
    void set_screen_sleep_allowed(bool allowed) override;

protected:
    void open_web_url(const std::string& url) override;

private:
    bool live_;
    SDL_Haptic* haptic_ = nullptr;
};

}  // namespace platform
