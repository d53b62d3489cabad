/*
 * Writes small JSON scenes to a temporary directory and checks how the scene loader turns them
 * into live components. The first test validates a full scene, loads it, runs one frame and
 * compares fields, slot arrays and object references with the text above it. The second stops at
 * validation and expects a fault. In both, the engine and game types are registered before a file
 * is read, since the JSON names its components by type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/temp_dir.h"
#include "engine/assets/asset_store.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_file.h"
#include "game/app/AudioManager.h"
#include "game/flow/LevelState.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"
#include "game/game_types.h"
#include "game/tools/BrushScript.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"
#include "shell_world.h"

namespace {

// The shell's components as a scene file fills them: the sound table, the registries' slot arrays, a tool.
constexpr const char* kScene = R"({
  "name": "Shell",
  "objects": [
    {"name": "AudioManager", "components": [{"type": "AudioManager", "canVibrate": false, "sounds": [
      {"name": "music", "clip": "music", "volum": 0.4, "loop": true, "playOnAwake": true},
      {"name": "tap", "clip": "tap", "volum": 1.0}]}]},
    {"name": "Hint0"}, {"name": "Hint1"},
    {"name": "Level", "components": [
      {"type": "LevelState", "stages": [null, "Level/Panel"], "maskStages": [{"stage": "Level/Panel", "count": "steps"}, {"stage": "Level/Panel"}]}],
     "children": [{"name": "Panel"}]},
    {"name": "Fx", "components": [{"type": "ParticleSystem"}]},
    {"name": "Registries", "components": [
      {"type": "counter"},
      {"type": "indications", "Indications": ["Hint0", null, "Hint1"]},
      {"type": "particles", "actvivity": ["Fx"]}]},
    {"name": "Tray", "tag": "tray"},
    {"name": "Piece", "tag": "broken", "components": [
      {"type": "BoxCollider2D"},
      {"type": "itemdrag2", "isTranslate": true, "isAssembling": true, "showIndicator": true,
       "ind": "Hint1", "shower": "Tray", "particlesOnTap": "Fx"}]},
    {"name": "Cloth", "components": [{"type": "BrushScript", "cleaningSound": "tap", "posYSoundThreshold": -2}]}
  ]})";

TEST(ShellScene, FileFillsTablesSlotsAndTools) {
    engine::register_engine_types();
    game::register_game_types();
    const test_support::TempDir temp("mendery_shell_scene");
    const auto& dir = temp.path();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(dir / "shell.json") << kScene;

    engine::LogCapture log;  // no menu in this scene: the brush says so
    engine::World world;
    // The scene refers to clips by name, so clips called music and tap are put in the store first;
    // no sound files are needed.
    for (const char* n : {"music", "tap"})
        world.assets().put("clip", n, std::make_shared<engine::AudioClip>(n, 1.0f));
    engine::SceneFile files(dir);
    world.set_build_list({files.scene_def("Shell", "shell.json")});
    const auto faults = files.validate(world, "shell.json");
    // ADD_FAILURE lets the loop go on, so all faults are printed before the assertion below ends
    // the test.
    for (const auto& f : faults) ADD_FAILURE() << f.to_string();
    ASSERT_TRUE(faults.empty());
    ASSERT_TRUE(world.load_scene_now(0));
    // The registries set their instance on their first frame, so the checks below need this step.
    world.step();

    auto* am = game::AudioManager::instance.get();
    ASSERT_NE(am, nullptr);
    ASSERT_EQ(am->sounds.size(), 2u);
    EXPECT_EQ(am->sounds[0].name, "music");
    EXPECT_FLOAT_EQ(am->sounds[0].volum, 0.4f);
    EXPECT_TRUE(am->sounds[0].loop);
    // Follows from playOnAwake in the table: nothing in this test starts the sound.
    EXPECT_TRUE(am->sounds[0].source->is_playing());
    EXPECT_EQ(am->sounds[1].clip->name(), "tap");
    EXPECT_FALSE(am->canVibrate);

    ASSERT_TRUE(game::counter::instance);
    auto* level = world.find("Level")->get_component<game::LevelState>();
    ASSERT_NE(level, nullptr);
    // A null in the file keeps its place as an empty slot. Dropping it would leave one entry and
    // move the panel from index 1 to 0, and code that picks stages by index would get the wrong
    // one.
    ASSERT_EQ(level->stages.size(), 2u);
    EXPECT_FALSE(level->stages[0]);
    EXPECT_EQ(level->stages[1].get(), world.find_any("Level/Panel"));
    ASSERT_EQ(level->maskStages.size(), 2u);
    EXPECT_EQ(level->maskStages[0].stage.get(), world.find_any("Level/Panel"));
    EXPECT_EQ(level->maskStages[0].count, "steps");
    EXPECT_EQ(level->maskStages[1].count, "masks") << "a row counts masks unless it says otherwise";
    // The same rule with the gap in the middle: Hint1 has to stay at index 2.
    ASSERT_EQ(game::indications::instance->Indications.size(), 3u);
    EXPECT_FALSE(game::indications::instance->Indications[1]);
    EXPECT_EQ(game::indications::instance->Indications[2].get(), world.find("Hint1"));
    // The file gives just the object name Fx, yet the slot holds a component, so loading has to
    // find the one of the right type on that object. Using at makes an empty array throw instead
    // of reading past its end.
    EXPECT_EQ(game::particles::instance->actvivity.at(0)->object().name(), "Fx");

    auto* piece = world.find("Piece")->get_component<game::itemdrag2>();
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->isTranslate && piece->isAssembling && piece->showIndicator);
    EXPECT_EQ(piece->ind.get(), world.find("Hint1"));
    EXPECT_EQ(piece->shower.get(), world.find("Tray"));
    EXPECT_TRUE(piece->particlesOnTap);

    auto* brush = world.find("Cloth")->get_component<game::BrushScript>();
    EXPECT_FLOAT_EQ(brush->posYSoundThreshold, -2);
    EXPECT_EQ(brush->cleaningSound->name(), "tap");
}

// A tool variant without a water marker refuses one, by name.
TEST(ShellScene, Itemdrag1HasNoShower) {
    engine::register_engine_types();
    game::register_game_types();
    const test_support::TempDir temp("mendery_shell_scene");
    const auto& dir = temp.path();
    std::ofstream(dir / "bad.json")
        << R"({"objects": [{"name": "Oven", "components": [{"type": "itemdrag1", "shower": "Oven"}]}]})";
    engine::World world;
    // The reference itself is good, as Oven is an object in the same file, so the single fault has
    // to come from the field that itemdrag1 does not have. Validation alone is enough; the scene
    // is never loaded.
    const auto faults = engine::SceneFile(dir).validate(world, "bad.json");
    ASSERT_EQ(faults.size(), 1u);
    // The message has to name the field, so that whoever edits the scene can find it.
    EXPECT_NE(faults[0].to_string().find("shower"), std::string::npos) << faults[0].to_string();
}

}  // namespace
