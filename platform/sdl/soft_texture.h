#pragma once
// Textures whose pixels the software drawing reads in place. On SDL's software renderer a streaming texture
// is a surface in main memory and locking it shows those pixels; static ones cannot be locked, so pictures
// meant to be drawn by our own blitter are made streaming.
#include <SDL.h>

#include "platform/sdl/soft_blit.h"

namespace platform {

// A streaming ARGB8888 texture holding `s` (converted when it is in another format); null on failure.
SDL_Texture* streaming_texture(SDL_Renderer* renderer, SDL_Surface* s);

// The texture's pixels for reading; false for a texture that cannot be locked or is not 32-bit ARGB or
// R, G, B, A bytes.
bool soft_source(SDL_Texture* t, soft::Source& out);

}  // namespace platform
