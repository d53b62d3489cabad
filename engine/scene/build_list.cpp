/*
 * Reads the JSON build list into two lists of entries and turns these into scene definitions for
 * the world. Problems are added to the caller's faults rather than thrown, and reading goes on
 * past a bad entry so that one run reports as many as it can. A file that can't be read or parsed
 * gives an empty list plus a fault.
 */
#include "engine/scene/build_list.h"

#include "engine/core/file_read.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_values.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

BuildList BuildList::read(const fs::path& file, SceneFaults& faults) {
    BuildList list;
    const std::string shown = file.generic_string();
    std::string why;
    // At most 1 MiB (1 << 20 bytes) is asked for.
    const auto text = read_regular_file(file, 1u << 20, why);
    if (!text) {
        faults.push_back({shown, "", "", "cannot read the build list: " + why});
        return list;
    }
    json j;
    try {
        j = json::parse(*text);
    } catch (const json::exception& e) {
        faults.push_back({shown, "", "", std::string("not valid JSON: ") + e.what()});
        return list;
    }
    if (!j.is_object()) {
        faults.push_back({shown, "", "", "expected an object with \"build\" and \"scenes\""});
        return list;
    }
    // Shared by both lists, so a name in "build" can't come back in "scenes".
    std::set<std::string> names;
    auto read_entries = [&](const char* key, std::vector<Entry>& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_array()) {
            faults.push_back({shown, "", key, "expected an array, got " + scene_values::describe(*it)});
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
            Entry entry;
            // The object test must stay first: value() throws on anything that isn't an object.
            if (!e.is_object() || !scene_values::parse(e.value("name", json()), entry.name).empty() ||
                !scene_values::parse(e.value("file", json()), entry.file).empty() || entry.file.empty()) {
                faults.push_back({shown, "", at, "expected {\"name\": string, \"file\": string}"});
                // A skipped entry moves the later ones up, so build indices match the file only
                // when there were no faults.
                continue;
            }
            if (!names.insert(entry.name).second) {
                faults.push_back({shown, "", at, "scene name \"" + entry.name + "\" is used twice"});
                continue;
            }
            out.push_back(std::move(entry));
        }
    };
    for (auto& [k, v] : j.items())
        if (k != "build" && k != "scenes" && k != "comment")
            faults.push_back({shown, "", k, "unknown key \"" + k + "\" (known: build, scenes)"});
    // Read first, so on a name clash between the lists the "build" entry is kept.
    read_entries("build", list.build);
    read_entries("scenes", list.scenes);
    return list;
}

void BuildList::install(World& world, const SceneFile& files) const {
    std::vector<SceneDef> defs;
    // No scene file is read here; scene_def() only makes the callbacks that read it later.
    for (auto& e : build) defs.push_back(files.scene_def(e.name, e.file));
    world.set_build_list(std::move(defs));
    for (auto& e : scenes) world.add_scene(files.scene_def(e.name, e.file));
}

std::vector<std::string> BuildList::files() const {
    std::vector<std::string> out;
    for (auto& e : build) out.push_back(e.file);
    for (auto& e : scenes) out.push_back(e.file);
    return out;
}

}  // namespace engine
