/*
 * Loads the level list from JSON and rejects it whole at the first fault, so a caller gets either
 * every level or an error with no levels. Data goes from file to text to parsed document to one
 * checked entry at a time; the rule about the last level waits until the whole list is known.
 */
#include "game/flow/level_manifest.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"

namespace game {

namespace {

// Starts from a fresh manifest, so levels gathered before the fault are dropped.
LevelManifest failed(std::string why) {
    LevelManifest m;
    m.error = std::move(why);
    return m;
}

}  // namespace

LevelManifest LevelManifest::read(const std::filesystem::path& file) {
    LevelManifest m;
    const std::string shown = file.generic_string();
    std::string why, text;
    engine::ReadOnlyFile in = engine::ReadOnlyFile::open(file, why);
    if (!in || !in.read_all(text, 1u << 20, why)) {
        return failed(shown + ": cannot read the level list: " + why);
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test turns into an error.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("entries") || !j["entries"].is_array()) {
        return failed(shown + ": expected an object with an \"entries\" list");
    }
    std::set<std::string> names, objects;
    for (std::size_t i = 0; i < j["entries"].size(); ++i) {
        const nlohmann::json& e = j["entries"][i];
        const std::string at = shown + ": entries[" + std::to_string(i) + "]";
        if (!e.is_object()) return failed(at + " is not an object");
        LevelEntry l;
        // Leaves its output untouched and returns false when the key is absent, not a string or
        // empty.
        auto text_of = [&](const char* key, std::string& out) {
            if (!e.contains(key) || !e[key].is_string() || e[key].get<std::string>().empty()) return false;
            out = e[key].get<std::string>();
            return true;
        };
        for (auto [key, out] : {std::pair{"name", &l.name}, {"title", &l.title}, {"object", &l.object}, {"icon", &l.icon},
                                {"scene", &l.scene}})
            if (!text_of(key, *out)) return failed(at + " needs a non-empty \"" + key + "\"");
        if (!e.contains("number") || !e["number"].is_number_integer()) return failed(at + " needs a \"number\"");
        l.number = e["number"].get<int>();
        if (!e.contains("steps") || !e["steps"].is_number_integer() || e["steps"].get<int>() < 1)
            return failed(at + " needs its \"steps\", a whole number from 1");
        l.steps = e["steps"].get<int>();
        // An absent "last" counts as false, so just the final entry has to carry it.
        l.last = e.value("last", false);
        // The entry at index 2 must be number 3, which rules out gaps and repeats as well.
        if (l.number != static_cast<int>(i) + 1)
            return failed(at + " is number " + std::to_string(l.number) + "; the levels go 1, 2, 3 ... in order");
        if (!names.insert(l.name).second) return failed(at + ": a second level named \"" + l.name + "\"");
        if (!objects.insert(l.object).second) return failed(at + ": a second level placing \"" + l.object + "\"");
        m.levels.push_back(std::move(l));
    }
    if (m.levels.empty()) return failed(shown + ": no levels");
    // With three levels the flags must read false, false, true.
    for (std::size_t i = 0; i < m.levels.size(); ++i)
        if (m.levels[i].last != (i + 1 == m.levels.size()))
            return failed(shown + ": entries[" + std::to_string(i) + "] " +
                          (m.levels[i].last ? "is \"last\" but not the final entry" : "is the final entry but not \"last\""));
    return m;
}

// Null when no name matches exactly. The pointer leads into levels, so it lasts only as long as
// that vector is left alone.
const LevelEntry* LevelManifest::find(const std::string& name) const {
    for (const LevelEntry& l : levels)
        if (l.name == name) return &l;
    return nullptr;
}

}  // namespace game
