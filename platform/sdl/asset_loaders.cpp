#include "platform/sdl/asset_loaders.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/assets/asset_store.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/file_read.h"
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

// The image as a texture, rows bottom-up; null with `why` (empty: SDL's error says it) when it cannot be read.
std::shared_ptr<engine::Texture> to_texture(const fs::path& file, float scale, std::string& why);

// The file's bytes, read once without blocking (a FIFO or a device in the art folder is refused), then
// measured and decoded from memory by the decoder of the format the bytes are, whatever the name says. The
// size checked is the size that decoder allocates: an SVG is always rasterised at the size computed here.
SurfacePtr decode(const fs::path& file, float scale, std::string& why) {
    const auto bytes = engine::read_regular_file(file, kMaxImageFileBytes, why);
    if (!bytes) return nullptr;
    const auto header = read_header(*bytes, why);
    if (!header) return nullptr;
    const auto size = decoded_size(*header, scale, why);
    if (!size) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!rw) return nullptr;
    SurfacePtr s;
    switch (header->kind) {
        case ImageKind::Svg: s.reset(IMG_LoadSizedSVG_RW(rw, static_cast<int>(size->width), static_cast<int>(size->height))); break;
        case ImageKind::Png: s.reset(IMG_LoadPNG_RW(rw)); break;
        case ImageKind::Jpeg: s.reset(IMG_LoadJPG_RW(rw)); break;
        case ImageKind::Gif: s.reset(IMG_LoadGIF_RW(rw)); break;
        case ImageKind::Bmp: s.reset(IMG_LoadBMP_RW(rw)); break;
    }
    SDL_RWclose(rw);
    if (!s) return nullptr;
    if (static_cast<std::uint32_t>(s->w) > size->width || static_cast<std::uint32_t>(s->h) > size->height) {
        why = "the decoder made " + std::to_string(s->w) + " x " + std::to_string(s->h) + " pixels of an image whose header says " +
              std::to_string(size->width) + " x " + std::to_string(size->height);
        return nullptr;
    }
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;  // the SVG loader's own format
    return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// A sprite's picture. With a cache folder its pixels stay there and are read when first drawn: a current
// entry gives only its size now, else the SVG is rasterised and kept there. Without one (or when it
// cannot be written) they are held in memory.
std::shared_ptr<engine::Texture> sprite_texture(const fs::path& file, float scale, const RasterCache& cache) {
    if (file.extension() != ".svg" || cache.dir().empty()) return load_texture_file(file, scale);
    const auto key = RasterCache::key(file, scale);
    if (!key) return load_texture_file(file, scale);
    int w = 0, h = 0;
    std::shared_ptr<engine::Texture> tex;
    if (cache.peek(*key, w, h)) {
        tex = std::make_shared<engine::Texture>();
    } else {
        tex = load_texture_file(file, scale);
        if (!tex || !cache.store(*key, *tex)) return tex;
        w = tex->width();
        h = tex->height();
    }
    tex->set_source(w, h, [file, scale, cache, key = *key, w, h](std::vector<std::uint8_t>& rgba) {
        int rw = 0, rh = 0;
        if (cache.read(key, rgba, rw, rh) && rw == w && rh == h) return true;
        // The entry was damaged or pruned since: rasterised again. Quietly: this may run on a thread that
        // reads ahead, and the texture says so itself when its pixels cannot be had.
        std::shared_ptr<engine::Texture> again = rasterise(file, scale);
        if (!again || again->width() != w || again->height() != h) return false;
        if (const auto now = RasterCache::key(file, scale)) cache.store(*now, *again);
        rgba = std::move(again->pixels());
        return true;
    });
    return tex;
}

}  // namespace

fs::path find_image(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    for (const char* ext : {".svg", ".png"}) {
        fs::path p = dir / (name + ext);
        // Anything there but a folder: the read refuses what is not a regular file, saying what it is.
        if (const auto st = fs::status(p, ec); fs::exists(st) && !fs::is_directory(st)) return p;
    }
    return {};
}

std::shared_ptr<engine::Texture> load_texture_file(const fs::path& file, float scale) {
    std::string why;
    auto t = to_texture(file, scale, why);
    if (!t) engine::Log::error("Cannot read image " + file.string() + ": " + (why.empty() ? sdl_error() : why));
    return t;
}

std::shared_ptr<engine::Texture> rasterise(const fs::path& file, float scale) {
    std::string why;
    return to_texture(file, scale, why);
}

namespace {

std::shared_ptr<engine::Texture> to_texture(const fs::path& file, float scale, std::string& why) {
    SurfacePtr s = decode(file, scale, why);
    if (!s) return nullptr;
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

}  // namespace

void install_asset_loaders(engine::AssetStore& store, const LoaderOptions& options) {
    const AssetPaths paths = options.paths;
    const float scale = options.raster_scale;
    auto image_for = [paths](const char* kind, const std::string& name) -> fs::path {
        const auto [dir, within] = paths.sprite_place(name);
        fs::path file = find_image(dir, within);
        if (file.empty())
            engine::Log::error(std::string(kind) + " \"" + name + "\": no file " + (dir / (within + ".svg")).string() + " (or .png)");
        return file;
    };

    const RasterCache cache = options.raster_cache;
    store.set_loader("sprite", [image_for, scale, cache](const std::string& name) -> std::shared_ptr<void> {
        const fs::path file = image_for("Sprite", name);
        if (file.empty()) return nullptr;
        std::shared_ptr<engine::Texture> tex = sprite_texture(file, scale, cache);
        if (!tex) return nullptr;
        tex->set_name(name);
        return engine::Sprite::from_texture(std::move(tex), name, engine::Sprite::kDefaultPixelsPerUnit * scale);
    });

    // Textures are drawn at their own size, and kept in the same cache (one rasterised SVG can hold up a
    // scene's load for a tenth of a second).
    store.set_loader("texture", [image_for, cache](const std::string& name) -> std::shared_ptr<void> {
        const fs::path file = image_for("Texture", name);
        if (file.empty()) return nullptr;
        auto tex = sprite_texture(file, 1.0f, cache);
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
        if (!fs::exists(file, ec)) {
            engine::Log::error("Clip \"" + name + "\": no file " + file.string());
            return nullptr;
        }
        // Read once without blocking (a FIFO under a clip's name is refused), then decoded from memory.
        std::string why;
        const auto bytes = engine::read_regular_file(file, 64u << 20, why);
        if (!bytes) {
            engine::Log::error("Cannot read sound " + file.string() + ": " + why);
            return nullptr;
        }
        SDL_AudioSpec desc{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, &desc, &buf, &len)) {
            engine::Log::error("Cannot read sound " + file.string() + ": " + sdl_error());
            return nullptr;
        }
        SDL_FreeWAV(buf);
        const double frame_bytes = (SDL_AUDIO_BITSIZE(desc.format) / 8.0) * std::max<int>(1, desc.channels);
        const float length = desc.freq > 0 ? static_cast<float>(len / frame_bytes / desc.freq) : 0.0f;
        auto clip = std::make_shared<engine::AudioClip>(name, length);
        if (mixer) {
            if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1))
                clip->backend_data = std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
            else
                engine::Log::error("Cannot decode sound " + file.string() + ": " + Mix_GetError());
        }
        return clip;
    });
}

}  // namespace platform
