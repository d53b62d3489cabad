#include "platform/sdl/sdl_system.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/core/log.h"

namespace platform {

namespace {

// Sound and display libraries under SDL write their probing (every ALSA card tried, the session bus) straight
// to stderr. Unless info lines were asked for, that chatter goes nowhere while they start; what went wrong
// still reaches the player through SDL's error text in our own lines.
class QuietStderr {
public:
    QuietStderr() {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
        if (engine::Log::stderr_level() <= engine::LogLevel::Info) return;
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ >= 0) ::dup2(null, STDERR_FILENO);
        ::close(null);
#endif
    }
    ~QuietStderr() {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    [[maybe_unused]] int saved_ = -1;
};

constexpr const char* kNoDisplay =
    "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY leads to one); run with --headless for "
    "a run without a window";

}  // namespace

std::string sdl_error() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown SDL error";
}

SdlSystem::SdlSystem(bool headless, bool want_audio) : headless_(headless) {
    if (headless) {
        // Must be in place before SDL_Init picks its drivers.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Mouse and touch stay apart: the engine makes its own pointer from touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL falls back to a driver without a screen when no display answers: a window nobody sees.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool driver_asked = asked && *asked;
    Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (!headless) flags |= SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;
    {
        QuietStderr quiet;
        if (SDL_Init(flags) != 0) {
            // Haptics are optional: try again without them.
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                if (!headless && !driver_asked) throw NoDisplay(std::string(kNoDisplay) + " (" + sdl_error() + ")");
                throw std::runtime_error("SDL_Init failed: " + sdl_error());
            }
        }
    }
    if (!headless && !driver_asked) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            SDL_Quit();
            throw NoDisplay(kNoDisplay);
        }
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) engine::Log::warning("SDL_image has no PNG support: " + sdl_error());
    if (TTF_Init() != 0) {
        engine::Log::warning("SDL_ttf did not start, text will not show: " + sdl_error());
    } else {
        ttf_ = true;
    }
    if (want_audio && !headless) {
        bool opened = false;
        {
            QuietStderr quiet;
            opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        }
        if (!opened) {
            engine::Log::warning("No sound device (" + sdl_error() + "); playing silently");
        } else {
            Mix_AllocateChannels(32);
            audio_open_ = true;
        }
    }
}

SdlSystem::~SdlSystem() {
    if (audio_open_) Mix_CloseAudio();
    if (ttf_) TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

}  // namespace platform
