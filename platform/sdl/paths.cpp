#include "platform/sdl/paths.h"

#ifndef MENDERY_ASSETS_DIR
#define MENDERY_ASSETS_DIR "assets"
#endif
#ifndef MENDERY_SOUNDS_DIR
#define MENDERY_SOUNDS_DIR "assets/sounds"
#endif

namespace platform {

AssetPaths AssetPaths::built_in() { return {MENDERY_ASSETS_DIR, MENDERY_SOUNDS_DIR}; }

AssetPaths AssetPaths::at(const std::filesystem::path& root) {
    std::error_code ec;
    if (std::filesystem::is_directory(root / "sounds", ec)) return {root, root / "sounds"};
    return {root, MENDERY_SOUNDS_DIR};
}

}  // namespace platform
