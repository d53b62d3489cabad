#pragma once
// Scene files (assets/scenes/*.json): objects with their children, components and field values, references
// to other objects by path, fixed-slot arrays, includes and prefabs. A file is checked completely before
// anything is built, and a file with a fault builds nothing.
//
//   {"name": "1.MainMenu",
//    "objects": [
//      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize"}],
//       "children": [
//         {"name": "Play", "position": [0, -200], "tag": "Untagged", "layer": 5, "active": true,
//          "components": [{"type": "Image", "sprite": "ui/button_play"},
//                         {"type": "Button", "onClick": [{"target": "Menu", "op": "PlayGame"}]}]}]},
//      {"name": "Menu", "components": [{"type": "MainMenu", "settingsPanel": "Canvas/Settings",
//                                       "buttons": ["Canvas/Play", null], "image": "Canvas/Play#Image"}]},
//      {"name": "Phone", "include": "levels/phone.json"},   // the file's objects become Phone's children
//      {"include": "common/audio.json"},                    // the file's objects are placed right here
//      {"prefab": "prefabs/screw.json", "name": "Screw2", "position": [1, 2]}]}
//
// Object keys: name (required, no '/'), tag, layer, active, position ([x, y] or [x, y, z], local), rotation
// (degrees about z), scale (number, [x, y] or [x, y, z]), components, children, include, prefab, comment.
// Component entries: "type" (a registered name), "enabled", then fields by their reflected names; a field
// whose name is "type" or "enabled" goes into a "fields" object: {"type": "Image", "fields": {"type": "Filled"}}.
// Values: booleans, numbers, strings, vectors as arrays, colours as [r, g, b(, a)] or "#rrggbb(aa)", enums by
// name, assets by name ("ui/button_play"), tables as arrays of objects, object references as paths, component
// references as paths (the field's type picks the component; "path#Type" picks one by name), null for an
// empty slot. Bounds: strings hold at most 4096 bytes; numbers lie within 1e6 either way, scales within 1000;
// integers within 1 000 000 either way unless the field is tighter: an object's layer 0..31, sortingOrder
// -32768..32767, Text.fontSize 1..1080, ParticleSystem.burstCount and maxParticles 0..10000,
// Image.fillOrigin 0..3, QuorinMasking's brush sizes 0..999, its texture sizes and grid 0..4096, its
// threshold 0..255. A value past its bound is a fault naming the file, the object and the field. A path is looked up among the objects of the file it is written in, then in the file that
// included it, out to the scene; "/A/B" starts at the scene's roots.
// Included and prefab files lie inside the scenes folder or a level's own folder: a name is relative to the
// scenes folder (or, failing that, to the folder of the file that names it), "levels/<level>/<file>" is the
// file of a level that has a folder of its own, and no name is absolute or leads out ("..", a link).
// A prefab file holds one object; the entry that places it may rename it, move it, add children and
// override component fields (the n-th entry of a type overrides the prefab's n-th component of that type).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_fault.h"

namespace engine {

class World;

class SceneFile {
public:
    // `levels_dir`: where levels keep folders of their own (see SceneTreeReader); empty: none does.
    explicit SceneFile(std::filesystem::path scenes_dir, std::filesystem::path levels_dir = {});

    // Reads and checks a scene without building it. Assets are looked up through the world's asset store.
    // `read`, when given, receives every file the check read (the top file first).
    SceneFaults validate(World& world, const std::string& file, std::vector<std::filesystem::path>* read = nullptr) const;
    // Checks, then builds the scene's objects in the world's active scene, every field set before any
    // awake. Nothing is built when there is a fault.
    SceneFaults build(World& world, const std::string& file) const;
    // A build-list entry: the file is checked before the current scene is replaced (a scene with faults is
    // not loaded; its faults are logged) and built once it is.
    SceneDef scene_def(std::string name, std::string file) const;

    // Asked now and then while a scene is read; a yes stops the read with a fault (the game is quitting).
    void set_interrupt(std::function<bool()> interrupted) { interrupted_ = std::move(interrupted); }
    bool interrupted() const { return interrupted_ && interrupted_(); }

    // Every scene file below the scenes folder (relative names, sorted), the build list itself excepted,
    // then the *.json at the top of each level folder ("levels/<level>/<file>.json", sorted).
    std::vector<std::string> all_files() const;
    const std::filesystem::path& scenes_dir() const { return scenes_dir_; }
    const std::filesystem::path& levels_dir() const { return levels_dir_; }

    // Writes each fault as an error line.
    static void log_faults(const SceneFaults& faults);

    struct Prepared;

private:
    std::unique_ptr<Prepared> prepare(World& world, const std::string& file, SceneFaults& faults) const;
    void build_prepared(World& world, Prepared& p) const;

    std::filesystem::path scenes_dir_;
    std::filesystem::path levels_dir_;
    std::function<bool()> interrupted_;
};

}  // namespace engine
