/*
 * Turns label requests into textures and reuses them, keyed by everything that changes their
 * pixels. A miss resolves the font name to a file, opens it at the asked size, renders and
 * uploads; each result is kept in its own map. Requests stamp a label with the current frame
 * number, and the end-of-frame pass advances it and evicts by those stamps, so it belongs after
 * the frame's drawing. The cache owns the textures.
 */
#include "platform/sdl/text_cache.h"

#include <algorithm>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/log.h"
#include "platform/sdl/paths.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/soft_texture.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
// 16 MiB at four bytes a pixel: a 512 x 64 label takes 131,072 bytes, so 128 of them fill it.
constexpr std::size_t kBudget = std::size_t{16} << 20;
std::size_t bytes_of(const TextImage& i) { return static_cast<std::size_t>(i.width) * static_cast<std::size_t>(i.height) * 4; }
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, fs::path font_dir) : renderer_(renderer), font_dir_(std::move(font_dir)) {}

TextCache::~TextCache() {
    for (auto& [k, e] : images_) SDL_DestroyTexture(e.image.texture);
    if (TTF_WasInit())
        for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

fs::path TextCache::font_file(const std::string& name, bool bold) const { return find_font_file(name, bold, font_dir_); }

const fs::path& TextCache::found_file(const std::string& name, bool bold) {
    auto key = std::make_tuple(name, bold);
    if (auto it = files_.find(key); it != files_.end()) return it->second;
    // A name with no file is kept too, as an empty path, so its folders are searched once.
    return files_[key] = font_file(name, bold);
}

TTF_Font* TextCache::font(const std::string& name, int pixel_size, bool bold, bool& synthetic_bold) {
    if (!TTF_WasInit()) return nullptr;
    fs::path file = found_file(name, bold);
    if (file.empty()) {
        if (warned_.insert(name).second)
            engine::Log::warning("Font \"" + name + "\" not found in " + font_dir_.string() + "; using DejaVuSans");
        file = found_file(engine::Text::kDefaultFont, bold);
        if (file.empty()) return nullptr;
    }
    synthetic_bold = bold && file.stem().string().find("Bold") == std::string::npos;
    auto key = std::make_tuple(file.string(), pixel_size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.string().c_str(), pixel_size);
    if (!f && warned_.insert(file.string()).second)
        engine::Log::error("Cannot open font " + file.string() + ": " + sdl_error());
    // A null from a failed open is kept as well, so that file and size are not tried again.
    fonts_[key] = f;
    return f;
}

TextImage TextCache::get(const std::string& text, const std::string& font_name, int pixel_size, bool bold, int wrap_width,
                         engine::TextAlignment alignment, SDL_Color color) {
    if (text.empty() || pixel_size <= 0) return {};
    // Only the remainder counts: 0 is left, 1 centre, 2 right, so alignments three apart share one
    // image.
    const int column = static_cast<int>(alignment) % 3;
    const std::uint32_t rgb = (static_cast<std::uint32_t>(color.r) << 16) | (color.g << 8) | color.b;
    Key key{text, font_name, pixel_size, bold, wrap_width, column, rgb};
    if (auto it = images_.find(key); it != images_.end()) {
        it->second.last_used = frame_;
        return it->second.image;
    }
    bool synthetic = false;
    TTF_Font* f = font(font_name, pixel_size, bold, synthetic);
    if (!f) return {};
    // Bold and plain requests that resolve to the same file share one handle, so the style is set
    // for each render.
    TTF_SetFontStyle(f, synthetic ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontWrappedAlign(f, column == 0 ? TTF_WRAPPED_ALIGN_LEFT : column == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
    const SDL_Color opaque{color.r, color.g, color.b, 255};
    // Wrapped rendering also breaks at '\n'; width 0 means "only there".
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), opaque, wrap_width > 0 ? static_cast<Uint32>(wrap_width) : 0);
    TTF_SetFontStyle(f, TTF_STYLE_NORMAL);
    if (!s) return {};
    TextImage img;
    img.texture = streaming_texture(renderer_, s);
    img.width = s->w;
    img.height = s->h;
    SDL_FreeSurface(s);
    if (!img.texture) return {};
    SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
    images_[key] = {img, frame_};
    bytes_ += bytes_of(img);
    return img;
}

void TextCache::end_frame(int frames) {
    // `now` is the number this frame's labels were stamped with; `frame_` already belongs to the
    // next frame.
    const std::uint64_t now = frame_++;
    auto drop = [&](std::map<Key, Entry>::iterator it) {
        bytes_ -= bytes_of(it->second.image);
        SDL_DestroyTexture(it->second.image.texture);
        return images_.erase(it);
    };
    // With 120 frames allowed, a label last used in frame 59 goes at 180 (121 > 120), but one from
    // frame 60 stays until 240.
    if (frame_ % 60 == 0)
        for (auto it = images_.begin(); it != images_.end();)
            it = frame_ - it->second.last_used > static_cast<std::uint64_t>(frames) ? drop(it) : std::next(it);
    if (bytes_ <= kBudget) return;
    std::vector<std::map<Key, Entry>::iterator> idle;
    for (auto it = images_.begin(); it != images_.end(); ++it)
        if (it->second.last_used != now) idle.push_back(it);
    // Oldest first. Erasing from a map leaves its other iterators valid, so the list survives each
    // drop. Labels drawn this frame are not in it, even if the total stays over budget.
    std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.last_used < b->second.last_used; });
    for (auto it : idle) {
        if (bytes_ <= kBudget) break;
        drop(it);
    }
}

}  // namespace platform
