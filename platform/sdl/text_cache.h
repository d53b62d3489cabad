#pragma once
// Text through SDL_ttf: fonts by name from the DejaVu folder, each label rendered once per string, size and
// colour, and reused while it keeps being drawn (plain copies blit fast on the software renderer).
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include <SDL.h>

#include "engine/ui/text.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform {

struct TextImage {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // texture pixels
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, std::filesystem::path font_dir);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The label as a texture in its colour (alpha is left to the caller); wrap_width 0 means one line per
    // '\n'. Null texture for empty text or when no font could be opened.
    TextImage get(const std::string& text, const std::string& font, int pixel_size, bool bold, int wrap_width,
                  engine::TextAlignment alignment, SDL_Color color);

    // Drops labels that were not drawn in the last `frames` frames, and past a memory budget the oldest of
    // those not drawn in this one (a label whose size or text is animated leaves one behind each frame).
    void end_frame(int frames = 120);
    std::size_t size() const { return images_.size(); }

    // The font file for a name (find_font_file, the cache's font folder first); empty if none.
    std::filesystem::path font_file(const std::string& name, bool bold) const;

private:
    TTF_Font* font(const std::string& name, int pixel_size, bool bold, bool& synthetic_bold);
    const std::filesystem::path& found_file(const std::string& name, bool bold);

    using Key = std::tuple<std::string, std::string, int, bool, int, int, std::uint32_t>;
    struct Entry {
        TextImage image;
        std::uint64_t last_used = 0;
    };

    SDL_Renderer* renderer_;
    std::filesystem::path font_dir_;
    std::map<std::tuple<std::string, int>, TTF_Font*> fonts_;  // file, size
    // Where each name's font was found (looking reads folders): a label that changes every frame would
    // look again each time.
    std::map<std::tuple<std::string, bool>, std::filesystem::path> files_;
    std::map<Key, Entry> images_;
    std::size_t bytes_ = 0;
    std::set<std::string> warned_;
    std::uint64_t frame_ = 0;
};

}  // namespace platform
