// The phone's level file checks clean against the real component types and art.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/assets/asset_store.h"
#include "engine/scene/scene_file.h"
#include "engine/core/engine_types.h"
#include "game/game_types.h"
#include "platform/sdl/asset_loaders.h"

namespace {

// Checks the phone's scene file without playing it: with the types registered and the asset
// loaders installed first, validation can look up what the file names, and each fault becomes its
// own failure, so one run lists them all.
TEST(PhoneLevelFile, ValidatesWithEveryReferenceAndAsset) {
    engine::register_engine_types();
    game::register_game_types();
    engine::World world;
    platform::LoaderOptions options;
    options.paths = platform::AssetPaths::built_in();
    // Only the sounds path is redirected, into the build directory.
    options.paths.sounds = MENDERY_BINARY_DIR "/assets/sounds";
    platform::install_asset_loaders(world.assets(), options);
    engine::SceneFile files(options.paths.scenes(), options.paths.levels);
    const engine::SceneFaults faults = files.validate(world, "levels/phone/scene.json");
    for (const auto& f : faults) ADD_FAILURE() << f.to_string();
}

}  // namespace
