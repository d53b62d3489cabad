#pragma once
// A scene file read into plain data, with its includes and prefabs expanded, before anything is built.
// Every value keeps the file it was written in, so that faults name the right file and references resolve
// against the right objects.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/scene/scene_fault.h"

namespace engine {

struct SceneNode;

// One file as placed in the scene: the top file, each include and each prefab instance get their own.
// References written in the file look for their first path segment among its roots (by the names the
// file gives them), then in the file that placed it, out to the top.
struct SceneContext {
    std::string file;  // as faults report it
    std::vector<std::pair<std::string, SceneNode*>> roots;
    const SceneContext* outer = nullptr;
};

struct SceneFieldDef {
    std::string name;
    nlohmann::json value;
    const SceneContext* context = nullptr;
};

struct SceneComponentDef {
    std::string type;
    bool enabled = true;
    std::vector<SceneFieldDef> fields;
    const SceneContext* context = nullptr;
};

struct SceneNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    float rotation = 0;
    Vec3 scale{1, 1, 1};
    std::vector<SceneComponentDef> components;
    std::vector<std::unique_ptr<SceneNode>> children;
    SceneNode* parent = nullptr;
    const SceneContext* context = nullptr;  // the file that wrote the object

    // Path in the scene: "Root/Child".
    std::string path() const;
};

struct SceneTree {
    std::string name;  // the file's "name", if it gives one
    std::vector<std::unique_ptr<SceneNode>> roots;
    std::vector<std::unique_ptr<SceneContext>> contexts;
    const SceneContext* top = nullptr;
    std::vector<std::filesystem::path> files;  // every file read, the top file first

    // Visits every node, parents before children.
    template <class F>
    void for_each(F&& f) const {
        for (auto& r : roots) visit(*r, f);
    }

    // "A/B" from `from` outward; "/A/B" from the scene's roots only. nullptr when nothing is there.
    SceneNode* resolve(const SceneContext& from, std::string_view path) const;

private:
    template <class F>
    static void visit(SceneNode& n, F& f) {
        f(n);
        for (auto& c : n.children) visit(*c, f);
    }
};

// Reads scene files. Includes and prefabs are looked up in the scenes folder, then beside the file that
// names them. A name "levels/<level>/<file>" whose level has a folder of its own (<levels_dir>/<level>/) is
// that folder's file and nothing else: the level folder takes the place of scenes/levels/<level>/.
class SceneTreeReader {
public:
    // What one scene may hold, includes and prefabs expanded. Beyond these a file is hostile or broken, and
    // reading on would exhaust the stack, the memory or the player's patience.
    static constexpr int kMaxJsonDepth = 200;          // nesting of arrays and objects in one file
    static constexpr int kMaxObjectDepth = 64;         // nesting of objects, across includes
    static constexpr std::size_t kMaxObjects = 20000;  // objects in the whole scene
    static constexpr int kMaxFileReads = 1000;         // includes and prefabs placed, repeats counted
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
    static constexpr std::uintmax_t kMaxSceneBytes = 32u << 20;  // all files read for one scene, repeats counted

    // `levels_dir` empty: no level has a folder of its own.
    explicit SceneTreeReader(std::filesystem::path scenes_dir, std::filesystem::path levels_dir = {});
    // Asked now and then during a read; when it says yes the read stops with a fault (the game is quitting).
    void set_interrupt(std::function<bool()> interrupted) { interrupted_ = std::move(interrupted); }

    // `file`: relative to the scenes folder, or any path that exists. Faults go to `faults`; the tree holds
    // whatever could be read.
    SceneTree read(const std::string& file, SceneFaults& faults) const;

    // Where a file name leads (the scenes folder first); empty when it exists nowhere.
    std::filesystem::path locate(const std::string& file, const std::filesystem::path& beside = {}) const;
    // How faults name a file: relative to the scenes folder when inside it, "levels/<level>/..." inside a
    // level folder; that name locates it again.
    std::string display_name(const std::filesystem::path& p) const;
    // The same for a canonical path, given the two folders canonical; empty when it lies in neither.
    static std::string name_within(const std::filesystem::path& canonical, const std::filesystem::path& scenes_root,
                                   const std::filesystem::path& levels_root);
    // The level folder a name "levels/<level>/<rest>" leads into (and `rest`), when that level has one.
    std::filesystem::path level_folder(const std::string& name, std::string& rest) const;

    const std::filesystem::path& scenes_dir() const { return scenes_dir_; }
    const std::filesystem::path& levels_dir() const { return levels_dir_; }

    bool interrupted() const { return interrupted_ && interrupted_(); }

private:
    std::filesystem::path scenes_dir_;
    std::filesystem::path levels_dir_;
    std::function<bool()> interrupted_;
};

}  // namespace engine
