/*
 * Starts SDL first and its libraries after it, and stops them in the opposite order. Only SDL
 * itself is essential: a failed image, font or sound start is logged and the program goes on. The
 * flags ttf_ and audio_open_ remember what started, so the destructor closes just that.
 */
#include "platform/sdl/sdl_system.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <stdexcept>

#include "engine/core/log.h"

namespace platform {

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
    Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (!headless) flags |= SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;
    // Asking for the optional parts together with video means one missing driver fails the whole
    // call, so the retry asks for video and events alone. Game controllers are given up along with
    // haptics then.
    if (SDL_Init(flags) != 0) {
        // Haptics are optional: try again without them.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw std::runtime_error("SDL_Init failed: " + sdl_error());
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) engine::Log::warning("SDL_image has no PNG support: " + sdl_error());
    if (TTF_Init() != 0) {
        engine::Log::warning("SDL_ttf did not start, text will not show: " + sdl_error());
    } else {
        ttf_ = true;
    }
    if (want_audio && !headless) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            engine::Log::warning("No sound device (" + sdl_error() + "); playing silently");
        } else {
            // Up to 32 sounds can play at once.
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
