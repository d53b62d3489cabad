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

// An attribute of the root <svg> element as a plain number of pixels ("640" or "640px").
bool svg_length(const std::string& tag, const char* name, float& out) {
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos) return false;
    const char* begin = tag.c_str() + at + key.size();
    char* end = nullptr;
    out = std::strtof(begin, &end);
    if (end == begin || !(out > 0)) return false;
    return *end == '"' || (end[0] == 'p' && end[1] == 'x' && end[2] == '"');
}

// The size an SVG rasterises at without being told one, read from its root element; false when that
// element does not give it in pixels.
bool svg_natural_size(const fs::path& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t open = head.find("<svg");
    const std::size_t close = open == std::string::npos ? open : head.find('>', open);
    if (close == std::string::npos) return false;
    std::string tag = head.substr(open, close - open);
    for (char& c : tag)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    float fw = 0, fh = 0;
    if (!svg_length(tag, "width", fw) || !svg_length(tag, "height", fh)) return false;
    w = static_cast<int>(fw);  // truncated, as the SVG loader does
    h = static_cast<int>(fh);
    return w > 0 && h > 0;
}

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
    int natural_w = 0, natural_h = 0;
    const bool scaled = std::abs(scale - 1.0f) > 1e-3f;
    if (file.extension() == ".svg" && scaled && svg_natural_size(file, natural_w, natural_h)) {
        // Rasterised once, straight at the size it is shown at.
        const int w = std::max(1, static_cast<int>(std::lround(natural_w * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(natural_h * scale)));
        if (!(why = check_size({static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})).empty()) {
            SDL_RWclose(rw);
            return nullptr;
        }
        s.reset(IMG_LoadSizedSVG_RW(rw, w, h));
    } else if (file.extension() == ".svg") {
        s.reset(IMG_LoadSVG_RW(rw));
        if (s && scaled) {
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
        // The entry was damaged or pruned since: rasterised again.
        std::shared_ptr<engine::Texture> again = load_texture_file(file, scale);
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
        if (fs::is_regular_file(p, ec)) return p;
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
        fs::path file = find_image(paths.sprites(), name);
        if (file.empty())
            engine::Log::error(std::string(kind) + " \"" + name + "\": no file " + (paths.sprites() / (name + ".svg")).string() +
                               " (or .png)");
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
