#include "platform/sdl/asset_loaders.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>

#include "engine/assets/asset_store.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "platform/sdl/display.h"
#include "platform/sdl/image_size.h"
#include "platform/sdl/raster_cache.h"
#include "platform/sdl/sdl_system.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The first bytes of a file, enough for every header claimed_size() reads.
std::string head_of(SDL_RWops* rw) {
    std::string bytes(64 * 1024, '\0');
    const std::size_t n = SDL_RWread(rw, bytes.data(), 1, bytes.size());
    bytes.resize(n);
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    return bytes;
}

SurfacePtr decode(const fs::path& file, float scale, std::string& why) {
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return nullptr;
    // Decoders allocate whatever the header claims; a 74-byte file can claim gigabytes.
    const auto claimed = claimed_size(head_of(rw), why);
    if (claimed) why = check_size(*claimed);
    if (!claimed || !why.empty()) {
        SDL_RWclose(rw);
        return nullptr;
    }
    SurfacePtr s;
    if (file.extension() == ".svg") {
        s.reset(IMG_LoadSVG_RW(rw));
        if (s && std::abs(scale - 1.0f) > 1e-3f) {
            const int w = std::max(1, static_cast<int>(std::lround(s->w * scale)));
            const int h = std::max(1, static_cast<int>(std::lround(s->h * scale)));
            if (!(why = check_size({static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})).empty()) {
                SDL_RWclose(rw);
                return nullptr;
            }
            SDL_RWseek(rw, 0, RW_SEEK_SET);
            if (SurfacePtr sized{IMG_LoadSizedSVG_RW(rw, w, h)}) s = std::move(sized);
        }
    } else {
        s.reset(IMG_Load_RW(rw, 0));
    }
    SDL_RWclose(rw);
    if (!s) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

}  // namespace

fs::path find_image(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    for (const char* ext : {".svg", ".png"}) {
        fs::path p = dir / (name + ext);
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

std::shared_ptr<engine::Texture> load_texture_file(const fs::path& file, float scale) {
    std::string why;
    SurfacePtr s = decode(file, scale, why);
    if (!s) {
        engine::Log::error("Cannot read image " + file.string() + ": " + (why.empty() ? sdl_error() : why));
        return nullptr;
    }
    auto t = std::make_shared<engine::Texture>(s->w, s->h);
    const std::size_t row = static_cast<std::size_t>(s->w) * 4;
    auto& px = t->pixels();
    SDL_LockSurface(s.get());
    const auto* src = static_cast<const std::uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)  // image rows top-down, texture rows bottom-up
        std::memcpy(px.data() + row * static_cast<std::size_t>(s->h - 1 - y), src + static_cast<std::size_t>(y) * s->pitch, row);
    SDL_UnlockSurface(s.get());
    t->apply();
    return t;
}

void install_asset_loaders(engine::AssetStore& store, const LoaderOptions& options) {
    const AssetPaths paths = options.paths;
    const float scale = options.raster_scale;
    auto image_for = [paths](const char* kind, const std::string& name) -> fs::path {
        fs::path file = find_image(paths.sprites(), name);
        if (file.empty())
            engine::Log::error(std::string(kind) + " \"" + name + "\": no file " + (paths.sprites() / (name + ".svg")).string() +
                               " (or .png)");
        return file;
    };

    const RasterCache cache(options.raster_cache);
    store.set_loader("sprite", [image_for, scale, cache](const std::string& name) -> std::shared_ptr<void> {
        const fs::path file = image_for("Sprite", name);
        if (file.empty()) return nullptr;
        const bool svg = file.extension() == ".svg";
        std::shared_ptr<engine::Texture> tex = svg ? cache.find(file, scale) : nullptr;
        if (!tex) {
            tex = load_texture_file(file, scale);
            if (tex && svg) cache.store(file, scale, *tex);
        }
        if (!tex) return nullptr;
        tex->set_name(name);
        return engine::Sprite::from_texture(std::move(tex), name, engine::Sprite::kDefaultPixelsPerUnit * scale);
    });

    store.set_loader("texture", [image_for](const std::string& name) -> std::shared_ptr<void> {
        const fs::path file = image_for("Texture", name);
        if (file.empty()) return nullptr;
        auto tex = load_texture_file(file, 1.0f);
        if (tex) tex->set_name(name);
        return tex;
    });

    store.set_loader("font", [](const std::string& name) -> std::shared_ptr<void> {
        fs::path file = find_font_file(name);
        if (file.empty()) {
            engine::Log::error("Font \"" + name + "\": no file " + name + ".ttf under /usr/share/fonts/truetype");
            return nullptr;
        }
        return std::make_shared<FontFile>(FontFile{std::move(file)});
    });

    const bool mixer = options.mixer;
    store.set_loader("clip", [paths, mixer](const std::string& name) -> std::shared_ptr<void> {
        const fs::path file = paths.sounds / (name + ".wav");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            engine::Log::error("Clip \"" + name + "\": no file " + file.string());
            return nullptr;
        }
        SDL_AudioSpec desc{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(file.string().c_str(), &desc, &buf, &len)) {
            engine::Log::error("Cannot read sound " + file.string() + ": " + sdl_error());
            return nullptr;
        }
        SDL_FreeWAV(buf);
        const double frame_bytes = (SDL_AUDIO_BITSIZE(desc.format) / 8.0) * std::max<int>(1, desc.channels);
        const float length = desc.freq > 0 ? static_cast<float>(len / frame_bytes / desc.freq) : 0.0f;
        auto clip = std::make_shared<engine::AudioClip>(name, length);
        if (mixer) {
            if (Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str()))
                clip->backend_data = std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
            else
                engine::Log::error("Cannot decode sound " + file.string() + ": " + Mix_GetError());
        }
        return clip;
    });
}

}  // namespace platform
