/*
 * Creates textures the software blitter can read directly, then exposes their pixels as a Source.
 * The first function uploads a surface; the second checks access and format, then borrows the
 * pixel pointer without owning it.
 */
#include "platform/sdl/soft_texture.h"

namespace platform {

SDL_Texture* streaming_texture(SDL_Renderer* renderer, SDL_Surface* s) {
    if (!s) return nullptr;
    // A conversion allocates a second surface, and only that one is freed below; `s` stays with
    // the caller.
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
    if (t && SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (argb != s) SDL_FreeSurface(argb);
    return t;
}

bool soft_source(SDL_Texture* t, soft::Source& out) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (!t || SDL_QueryTexture(t, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING) return false;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGBA32) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
    // The software renderer's unlock copies nothing: the pointer stays good until the texture changes.
    SDL_UnlockTexture(t);
    // Pitch is in bytes and stride in 32-bit words: a pitch of 400 gives a stride of 100.
    out = {static_cast<const std::uint32_t*>(pixels), w, h, pitch / 4, format == SDL_PIXELFORMAT_RGBA32};
    return true;
}

}  // namespace platform
