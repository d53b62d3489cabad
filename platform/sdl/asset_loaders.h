#pragma once
// The asset store's loaders for files on disk:
//   "sprite"  assets/sprites/<name>.svg (or .png), or levels/<level>/sprites/<rest>.svg for a name
//             "<level>/<rest>" of a level with its own folder (AssetPaths::sprite_place); SVG rasterised at
//             the display's scale (or read from the raster cache when it was before)
//   "texture" the same files at design scale, pixels readable by game code
//   "clip"    <sounds>/<name>.wav, decoded for the mixer when one is open
//   "font"    an installed TrueType font by name (find_font_file): the asset is its FontFile, and Text
//             components may use the name
// A missing or unreadable file is an error line naming the file; the asset is then absent.
#include <filesystem>
#include <memory>

#include "platform/sdl/paths.h"
#include "platform/sdl/raster_cache.h"

namespace engine {
class AssetStore;
class Texture;
}

namespace platform {

// What a "font" asset holds: the file the renderer draws that font name from.
struct FontFile {
    std::filesystem::path path;
};

struct LoaderOptions {
    AssetPaths paths;
    float raster_scale = 1;  // output pixels per design pixel for sprites
    bool mixer = false;      // decode clips for SDL_mixer too
    // Rasterised SVG sprites are kept here and read back while their file is unchanged; no folder: not kept.
    RasterCache raster_cache;
};

void install_asset_loaders(engine::AssetStore& store, const LoaderOptions& options);

// An image file (SVG or PNG) as an engine texture, rows bottom-up; SVGs scaled by `scale`. Null (with an
// error line naming the file) when it cannot be read.
std::shared_ptr<engine::Texture> load_texture_file(const std::filesystem::path& file, float scale = 1);

// The same without the error line, for threads other than the game's (SDL's error text then says why).
std::shared_ptr<engine::Texture> rasterise(const std::filesystem::path& file, float scale = 1);

// The image file for an asset name: <dir>/<name>.svg, else <dir>/<name>.png; empty when neither exists.
std::filesystem::path find_image(const std::filesystem::path& dir, const std::string& name);

}  // namespace platform
