/*
 * Turns a scene's JSON text into a tree of nodes with its includes, prefabs and table entries
 * expanded, gathering faults along the way. SceneTreeReader::read finds and parses the top file,
 * then Reading recurses through it: read_file walks one file's objects, read_objects builds nodes,
 * and an include or prefab goes through open and back into read_file. One Reading serves one read
 * and holds the shared state: path and file caches, totals checked against the limits, the chain
 * of open files and the stack of table rows. Files get a SceneContext linked to the placing
 * file's, and SceneTree::resolve follows those links outward.
 */
#include "engine/scene/scene_tree.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

#include "engine/core/file_read.h"

#include "engine/scene/scene_values.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

// Climbs the parent links, then joins the names from the root down: Play under Canvas gives
// "Canvas/Play". The path is made from the present names, so one taken before a prefab entry
// renames its object goes stale.
std::string SceneNode::path() const {
    std::vector<const SceneNode*> chain;
    for (const SceneNode* n = this; n; n = n->parent) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += (out.empty() ? "" : "/") + (*it)->name;
    return out;
}

namespace {

// Steps down by child name, one part at a time. An empty `rest` gives `node` itself and a part
// without a match gives null. Where siblings share a name the first one wins, and a dead end below
// it does not lead back to the second.
SceneNode* descend(SceneNode* node, std::string_view rest) {
    while (node && !rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        SceneNode* next = nullptr;
        for (auto& c : node->children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        node = next;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return node;
}

// "Canvas/Play/Icon" gives {"Canvas", "Play/Icon"}; "Canvas" gives {"Canvas", ""}, and that empty
// rest makes descend return the root itself. Both views point into the caller's text, which has to
// outlive them.
std::pair<std::string_view, std::string_view> split_first(std::string_view path) {
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// Finds the node a written path means, seen from the file that wrote it; null for an empty path or
// when nothing matches. The first match is taken, so among equal paths the order of the objects
// decides.
SceneNode* SceneTree::resolve(const SceneContext& from, std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') {
        // A leading '/' leaves the contexts aside: the scene's own roots are searched by the names
        // their nodes have now.
        auto [first, rest] = split_first(path.substr(1));
        for (auto& r : roots)
            if (r->name == first)
                if (SceneNode* n = descend(r.get(), rest)) return n;
        return nullptr;
    }
    auto [first, rest] = split_first(path);
    // Goes outward from the writing file to the one that placed it, and the nearest match wins.
    // Names are compared with those registered in the context while its file was read, which for a
    // prefab file happens before the placing entry renames the object. A root whose name fits but
    // whose rest leads nowhere does not end the search; later roots and outer files are still
    // tried.
    for (const SceneContext* c = &from; c; c = c->outer)
        for (auto& [name, node] : c->roots)
            if (name == first)
                if (SceneNode* n = descend(node, rest)) return n;
    return nullptr;
}

SceneTreeReader::SceneTreeReader(fs::path scenes_dir, fs::path levels_dir)
    : scenes_dir_(std::move(scenes_dir)), levels_dir_(std::move(levels_dir)) {}

// Splits "levels/One/parts/a.json" into the folder of level "One" (returned) and "parts/a.json"
// (`rest`). The result is empty, and `rest` untouched, when the name has another form or the level
// has no folder; callers then treat it as an ordinary name under the scenes folder.
fs::path SceneTreeReader::level_folder(const std::string& name, std::string& rest) const {
    constexpr std::string_view prefix = "levels/";
    if (levels_dir_.empty() || name.rfind(prefix, 0) != 0) return {};
    const auto slash = name.find('/', prefix.size());
    if (slash == std::string::npos) return {};
    const std::string level = name.substr(prefix.size(), slash - prefix.size());
    // The level has to be a plain folder name: "." or ".." would step to the levels folder itself
    // or above it, and a backslash is a separator on some platforms.
    if (level.empty() || level == "." || level == ".." || level.find('\\') != std::string::npos) return {};
    std::error_code ec;
    const fs::path dir = levels_dir_ / level;
    if (!fs::is_directory(dir, ec)) return {};
    rest = name.substr(slash + 1);
    return dir;
}

// Tries the places in a fixed order and returns the first hit, or an empty path: an absolute path
// as it stands, a level's folder, the scenes folder, then the folder `beside`. Because the scenes
// folder comes before `beside`, a file there hides one of the same name next to the including
// file.
fs::path SceneTreeReader::locate(const std::string& file, const fs::path& beside) const {
    // Anything there but a folder: a FIFO or a device is found, then refused by the read, which says why.
    auto there = [](const fs::path& p) {
        std::error_code ec;
        const auto st = fs::status(p, ec);
        return fs::exists(st) && !fs::is_directory(st);
    };
    const fs::path p(file);
    if (p.is_absolute()) return there(p) ? p : fs::path();
    std::string rest;
    // Once the level has a folder, the answer comes from that folder alone; a file missing there
    // is not looked for under scenes/levels/.
    if (const fs::path dir = level_folder(file, rest); !dir.empty()) return there(dir / rest) ? dir / rest : fs::path();
    if (there(scenes_dir_ / p)) return scenes_dir_ / p;
    if (!beside.empty() && there(beside / p)) return beside / p;
    // With no folder beside, the name is tried last as a path from the working directory.
    if (beside.empty() && there(p)) return p;
    return {};
}

namespace {

// The folder, canonical; empty when there is none or it cannot be resolved.
fs::path canonical_root(const fs::path& dir) {
    if (dir.empty()) return {};
    std::error_code ec;
    fs::path root = fs::weakly_canonical(dir, ec);
    return ec ? fs::path() : root;
}

}  // namespace

// Gives the name under which a canonical path is known, or empty when it lies in neither root.
// open uses the empty answer to refuse a file, and display names come from here too, so both judge
// a path alike. All three paths must be canonical already, since the comparison is purely on their
// text.
std::string SceneTreeReader::name_within(const fs::path& canonical, const fs::path& scenes_root, const fs::path& levels_root) {
    // Inside a level folder (not loose in the levels folder itself).
    if (!levels_root.empty()) {
        const fs::path rel = canonical.lexically_relative(levels_root);
        // The path needs at least two parts below the levels root: "One/phone.json" becomes
        // "levels/One/phone.json", while "phone.json" has one part and falls through to the scenes
        // test.
        if (!rel.empty() && *rel.begin() != ".." && std::distance(rel.begin(), rel.end()) >= 2) return "levels/" + rel.generic_string();
    }
    if (!scenes_root.empty()) {
        const fs::path rel = canonical.lexically_relative(scenes_root);
        if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    }
    return {};
}

// Falls back to the path as given when it cannot be resolved or lies outside both roots, so a
// fault has a file to name in those cases too.
std::string SceneTreeReader::display_name(const fs::path& p) const {
    std::error_code ec;
    const fs::path abs = fs::weakly_canonical(p, ec);
    if (ec) return p.generic_string();
    const std::string name = name_within(abs, canonical_root(scenes_dir_), canonical_root(levels_dir_));
    return name.empty() ? p.generic_string() : name;
}

namespace {

// Thrown and caught inside read_json, to report excess depth next to the parser's own exceptions.
struct TooDeep {};

// Whether arrays and objects nest deeper than `limit` anywhere in the JSON text (brackets inside strings
// do not count).
bool nested_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the character after a backslash, so the quote in \" does not end the string
            // and later brackets are not miscounted.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // The limit itself is allowed: with a limit of 2, "[[1]]" passes and "[[[1]]]" is
            // caught at its third bracket.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Counts the node itself: null gives 0, a scene root 1, its child 2.
int depth_of(const SceneNode* n) {
    int d = 0;
    for (; n; n = n->parent) ++d;
    return d;
}

// The working state of a single read. Faults are added to the caller's list and reading goes on
// with the next key or entry where it can, so one pass reports many of them. References and
// pointers into its maps and its deque stay good while more is added, which the methods here rely
// on when they hand them out.
struct Reading {
    Reading(const SceneTreeReader& r, SceneTree& t, SceneFaults& f) : reader(r), tree(t), faults(f) {}

    const SceneTreeReader& reader;
    SceneTree& tree;
    SceneFaults& faults;
    std::vector<fs::path> open_files;  // include chain, for cycles
    // Counts list entries, not just nodes: a table entry or a nameless include takes one, and the
    // objects it brings in take their own.
    std::size_t objects = 0;
    int file_reads = 0;
    // Grows by a file's size at each use, cached or not.
    std::uintmax_t bytes_read = 0;
    bool stopped = false;  // a limit was reached or the read was interrupted: nothing more is read
    // A prefab placed forty times is read, parsed and its path resolved once per read of the scene.
    struct Parsed {
        json value;
        std::size_t bytes = 0;
    };
    std::map<std::string, Parsed> parsed;             // by canonical path
    std::map<std::string, fs::path> canonical_paths;  // by path as found
    std::map<std::string, std::string> shown_names;   // by path as found
    std::map<std::pair<std::string, std::string>, fs::path> located;  // by name and folder beside
    std::optional<fs::path> root;                     // the scenes folder, canonical
    std::optional<fs::path> levels_root_;             // the level folders' folder, canonical
    // Inside a "for_each" entry: the table entry's values, which the entry and every file it places see.
    std::vector<const json*> scopes;
    std::deque<json> placed_copies;  // files read inside a scope, with its values put in

    // Resolves links and ".." once per path. A failed resolution leaves an empty path in the map,
    // and that answer is kept for the rest of the read.
    const fs::path& canonical(const fs::path& p) {
        auto [it, fresh] = canonical_paths.try_emplace(p.string());
        if (fresh) {
            std::error_code ec;
            it->second = fs::weakly_canonical(p, ec);
        }
        return it->second;
    }

    // As SceneTreeReader::display_name, with the folder and each path canonicalised once.
    const fs::path& scenes_root() {
        // The optional tells "not asked yet" from "asked, and it cannot be resolved", which is
        // stored as an empty path and not tried again.
        if (!root) {
            std::error_code ec;
            root = fs::weakly_canonical(reader.scenes_dir(), ec);
            if (ec) root = fs::path();
        }
        return *root;
    }

    const fs::path& levels_root() {
        if (!levels_root_) levels_root_ = canonical_root(reader.levels_dir());
        return *levels_root_;
    }

    // The returned reference points into the map and remains valid as other names are added;
    // read_json holds on to it while it reads.
    const std::string& shown(const fs::path& p) {
        auto [it, fresh] = shown_names.try_emplace(p.string());
        if (!fresh) return it->second;
        it->second = SceneTreeReader::name_within(canonical(p), scenes_root(), levels_root());
        if (it->second.empty()) it->second = p.generic_string();
        return it->second;
    }

    // Where faults say a name was looked for.
    std::string looked_in(const std::string& name) const {
        std::string rest;
        const fs::path dir = reader.level_folder(name, rest);
        return (dir.empty() ? reader.scenes_dir() : dir).generic_string();
    }

    // The folder beside is part of the key because the same name can mean different files from
    // different folders. A miss is remembered as well, as an empty path.
    const fs::path& locate(const std::string& name, const fs::path& beside) {
        auto [it, fresh] = located.try_emplace(std::pair(name, beside.string()));
        if (fresh) it->second = reader.locate(name, beside);
        return it->second;
    }

    // Reports a limit or an interruption once. Callers further up see `stopped` and unwind, and a
    // second stop on the way out adds no fault.
    void stop(const SceneContext& ctx, const std::string& object, const std::string& field, std::string message) {
        if (!stopped) fault(ctx, object, field, std::move(message));
        stopped = true;
    }

    void fault(const SceneContext& ctx, const std::string& object, std::string field, std::string message) {
        faults.push_back({ctx.file, object, std::move(field), std::move(message)});
    }

    // Contexts are allocated one by one and owned by the tree, so their addresses hold while the
    // list grows. Nodes, components, fields and inner contexts all keep such pointers.
    SceneContext& new_context(std::string file, const SceneContext* outer) {
        tree.contexts.push_back(std::make_unique<SceneContext>());
        SceneContext& c = *tree.contexts.back();
        c.file = std::move(file);
        c.outer = outer;
        return c;
    }

    // The JSON of a file named by an include or prefab entry; faults reported at the entry.
    const json* open(const std::string& name, const SceneContext& at, const std::string& object, const std::string& key,
                     fs::path& found) {
        if (reader.interrupted()) {
            stop(at, object, key, "reading stopped: the game is quitting");
            return nullptr;
        }
        // Scenes come from the game's own folder: an include naming any other file (a device, a log, a
        // secret) is a fault, not a read.
        if (fs::path(name).is_absolute()) {
            fault(at, object, key, key + " \"" + name + "\" is an absolute path; name a file inside " + reader.scenes_dir().generic_string());
            return nullptr;
        }
        // The context stores the shown name rather than a path, so the including file is located
        // again here to learn its folder.
        const fs::path beside = locate(at.file, {}).parent_path();
        found = locate(name, at.file.empty() ? fs::path() : beside);
        if (found.empty()) {
            fault(at, object, key, key + " \"" + name + "\" not found (looked in " + looked_in(name) + ")");
            return nullptr;
        }
        // The scenes folder and the level folders are the game's own; nothing else is read.
        const fs::path& canon = canonical(found);
        if (SceneTreeReader::name_within(canon, scenes_root(), levels_root()).empty()) {
            fault(at, object, key, key + " \"" + name + "\" leads outside " + reader.scenes_dir().generic_string() +
                                       (reader.levels_dir().empty() ? "" : " and the level folders") + " (to " +
                                       canon.generic_string() + ")");
            return nullptr;
        }
        // Compares canonical paths with the files now being read, so a loop is caught even when it
        // comes back through a link or another spelling. Placing the same file twice side by side
        // is fine: read_file takes it off the chain when it is done.
        if (std::find(open_files.begin(), open_files.end(), canon) != open_files.end()) {
            fault(at, object, key, key + " \"" + name + "\" includes itself");
            return nullptr;
        }
        // Counts tables and repeats too, even when the JSON comes from the cache; exactly
        // kMaxFileReads are allowed. The top file is not counted, as read does not come through
        // here.
        if (++file_reads > SceneTreeReader::kMaxFileReads) {
            stop(at, object, key,
                 "the scene places more than " + std::to_string(SceneTreeReader::kMaxFileReads) +
                     " included files (repeats counted); \"" + name + "\" and the rest are not read");
            return nullptr;
        }
        const json* j = parse_file(found);
        // The cached JSON is returned untouched unless a row is in force and the file has
        // something to fill in. Otherwise a copy is filled, because the next row needs the
        // original with its "{key}" texts intact. The deque keeps earlier copies in place, so the
        // pointer stays good for callers still walking one.
        if (!j || scopes.empty() || !has_placeholders(canon.string(), *j)) return j;
        placed_copies.push_back(*j);
        put_values(placed_copies.back());
        return &placed_copies.back();
    }

    // ---- tables: one entry of a scene written once per row of a table file ("for_each") ----
    //
    //   {"for_each": "levels.json", "place": {"prefab": "parts/level_tile.json", "name": "Level{number}"}}
    //
    // stands for one "place" per entry of the table's "entries", in order, with "{key}" put in for the
    // entry's values (and "{index}", its place from 0) in the entry and in every file it includes, as text;
    // {"value_of": "key"} takes the value itself (a number stays a number). In a list the entries are
    // spliced in; as a field's value it is a list. {"for_the": "last", "in": "levels.json", "place": ...}
    // is the one entry whose "last" is true.

    // The value of `name` in the innermost scope that has it.
    const json* value_of(std::string_view name) const {
        // Goes from the newest scope to the oldest, so an inner row's key hides the same key of
        // the row around it.
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
            if (auto f = (*it)->find(name); f != (*it)->end()) return &*f;
        return nullptr;
    }

    // Whether any string of the file holds a "{...}" (asked once per file: most files a scope places, a
    // level's whole scene, have none and are used as parsed).
    std::map<std::string, bool> placeholders;
    bool has_placeholders(const std::string& key, const json& j) {
        auto [it, fresh] = placeholders.try_emplace(key);
        if (fresh) it->second = any_placeholder(j);
        return it->second;
    }
    // Looks at values and at "value_of" keys, but not at the text of other object keys, which
    // put_values does not fill either. A yes may be a false alarm, such as "{x}" with no such key;
    // it merely costs a copy.
    static bool any_placeholder(const json& j) {
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            const auto open = s.find('{');
            return open != std::string::npos && s.find('}', open) != std::string::npos;
        }
        if (j.is_object() && j.contains("value_of")) return true;
        if (j.is_array() || j.is_object())
            for (auto& x : j)
                if (any_placeholder(x)) return true;
        return false;
    }

    // A string goes in bare, without the quotes dump would add; other values go in as JSON text, 3
    // as "3" and true as "true".
    static std::string as_text(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

    // Fills in the values in place, through arrays and objects. With number 3, "Level{number}"
    // becomes "Level3", and {"value_of": "number"} becomes the number 3.
    void put_values(json& j) const {
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            if (s.find('{') == std::string::npos) return;
            std::string out;
            for (std::size_t i = 0; i < s.size();) {
                const auto close = s[i] == '{' ? s.find('}', i) : std::string::npos;
                const json* v = close == std::string::npos ? nullptr : value_of(std::string_view(s).substr(i + 1, close - i - 1));
                // A name that no scope holds is kept as text, one character at a time, so a later
                // "{" still gets its turn: "{a{number}" with number 3 gives "{a3". Keeping unknown
                // names also lets an outer row pass over an inner entry's keys, which are filled
                // when the inner row is placed.
                if (!v) {
                    out += s[i++];
                    continue;
                }
                out += as_text(*v);
                i = close + 1;
            }
            j = std::move(out);
        } else if (j.is_object() && j.size() == 1 && j.contains("value_of") && j["value_of"].is_string()) {
            // The object is replaced whole, so the value keeps its JSON type. An unknown key
            // leaves the object as it is.
            if (const json* v = value_of(j["value_of"].get_ref<const std::string&>())) j = *v;
        } else if (j.is_array() || j.is_object()) {
            for (auto& x : j) put_values(x);
        }
    }

    // The rows of a table file named by `key` of an entry; null (faulted) when there are none.
    const json* table(const json& e, const char* key, const SceneContext& ctx, const std::string& object, const std::string& field) {
        const auto name = e.find(key);
        if (name == e.end() || !name->is_string()) {
            fault(ctx, object, field + "." + key, std::string("expected a table file name, got ") +
                                                     (name == e.end() ? "nothing" : scene_values::describe(*name)));
            return nullptr;
        }
        fs::path found;
        // The table itself is read as it is: a scope's values do not reach into it.
        std::vector<const json*> outer;
        // With the scopes set aside, open returns the cached JSON itself and not a filled copy.
        // The second swap has to run before the null check below, or a failed table would leave
        // the outer rows out of force for the rest of the read.
        outer.swap(scopes);
        const json* t = open(name->get<std::string>(), ctx, object, field + "." + key, found);
        outer.swap(scopes);
        if (!t) return nullptr;
        // Tables do not pass through read_file, so they are added to the list of files read here.
        tree.files.push_back(found);
        const auto rows = t->find("entries");
        if (rows == t->end() || !rows->is_array()) {
            fault(ctx, object, field + "." + key, "table \"" + name->get<std::string>() + "\" has no \"entries\" list");
            return nullptr;
        }
        for (std::size_t i = 0; i < rows->size(); ++i)
            if (!(*rows)[i].is_object()) {
                fault(ctx, object, field + "." + key, "table \"" + name->get<std::string>() + "\" entries[" + std::to_string(i) +
                                                         "] is not an object");
                return nullptr;
            }
        // Points into the parsed cache, which lasts as long as this Reading, so rows may be kept
        // while other files are opened.
        return &*rows;
    }

    bool is_table_entry(const json& e) const { return e.is_object() && (e.contains("for_each") || e.contains("for_the")); }

    // Each row a table entry stands for, with its values: (row index, row) pairs.
    std::vector<std::pair<std::size_t, const json*>> rows_of(const json& e, const SceneContext& ctx, const std::string& object,
                                                             const std::string& field) {
        std::vector<std::pair<std::size_t, const json*>> out;
        // An unknown key is a fault, but the rows are still worked out, so faults in them show up
        // in the same pass.
        for (auto& [k, v] : e.items())
            if (k != "for_each" && k != "for_the" && k != "in" && k != "place" && k != "comment")
                fault(ctx, object, field + "." + k, "unknown key \"" + k + "\" in a table entry (known: for_each, for_the, in, place)");
        if (!e.contains("place")) {
            fault(ctx, object, field, "a table entry needs a \"place\"");
            return out;
        }
        if (e.contains("for_each")) {
            if (const json* rows = table(e, "for_each", ctx, object, field))
                for (std::size_t i = 0; i < rows->size(); ++i) out.emplace_back(i, &(*rows)[i]);
            return out;
        }
        const json& which = e["for_the"];
        if (!which.is_string()) {
            fault(ctx, object, field + ".for_the", "expected the name of a true/false key, got " + scene_values::describe(which));
            return out;
        }
        const json* rows = table(e, "in", ctx, object, field);
        if (!rows) return out;
        const std::string key = which.get<std::string>();
        for (std::size_t i = 0; i < rows->size(); ++i)
            if ((*rows)[i].value(key, false) == true) out.emplace_back(i, &(*rows)[i]);
        // No match and several matches are both faults, and the message gives the count: two rows
        // marked true read "has 2 entries". The list is then emptied, so callers see no row rather
        // than an arbitrary one.
        if (out.size() != 1) {
            fault(ctx, object, field + ".for_the", "table \"" + e["in"].get<std::string>() + "\" has " + std::to_string(out.size()) +
                                                      " entries with \"" + key + "\": true; exactly one is needed");
            out.clear();
        }
        return out;
    }

    // A row's values, with its index, as a scope.
    json scope_of(std::size_t index, const json& row) const {
        json s = row;
        // Set after the copy, so a row's own "index" key gives way to its place in the table.
        s["index"] = index;
        return s;
    }

    // Field values: table entries become lists (spliced into a list), "for_the" entries the one value.
    void expand_value(json& v, const SceneContext& ctx, const std::string& object, const std::string& field) {
        if (is_table_entry(v)) {
            const bool one = v.contains("for_the");
            json list = json::array();
            for (auto [i, row] : rows_of(v, ctx, object, field)) list.push_back(placed(v["place"], i, *row, ctx, object, field));
            // An empty "for_the" result means the fault is already reported; the flag tells
            // field_value to drop the field. A "for_each" over an empty table is simply an empty
            // list and raises no flag.
            if (one && list.empty()) value_failed = true;
            v = one ? (list.empty() ? json() : list.front()) : std::move(list);
            return;
        }
        if (v.is_array()) {
            // Splicing changes the length, so it needs a new array: ["A", a "for_each" of 3 rows,
            // "B"] ends up with 5 items. Without one, the items are expanded where they are, and a
            // "for_the" item is swapped for its single value.
            const bool splices = std::any_of(v.begin(), v.end(), [&](const json& x) { return is_table_entry(x) && x.contains("for_each"); });
            if (!splices) {
                for (std::size_t n = 0; n < v.size(); ++n) expand_value(v[n], ctx, object, field);
                return;
            }
            json out = json::array();
            for (std::size_t n = 0; n < v.size(); ++n) {
                json& x = v[n];
                if (is_table_entry(x) && x.contains("for_each")) {
                    for (auto [i, row] : rows_of(x, ctx, object, field)) out.push_back(placed(x["place"], i, *row, ctx, object, field));
                    continue;
                }
                expand_value(x, ctx, object, field);
                out.push_back(std::move(x));
            }
            v = std::move(out);
        } else if (v.is_object()) {
            for (auto& [k, x] : v.items()) expand_value(x, ctx, object, field);
        }
    }

    // Makes one row's version of a template and leaves the template as it was for the next row.
    json placed(const json& tmpl, std::size_t index, const json& row, const SceneContext& ctx, const std::string& object,
                const std::string& field) {
        const json s = scope_of(index, row);
        // The scope list holds the address of the local `s`, so the pop below must come before
        // this function returns.
        scopes.push_back(&s);
        json out = tmpl;
        // Values go in before nested entries are expanded, so an inner entry can take its table's
        // name from the outer row.
        put_values(out);
        expand_value(out, ctx, object, field);
        scopes.pop_back();
        return out;
    }

    // The file's JSON, read and parsed on its first use in this read; a file that fails is tried (and its
    // fault reported) each time it is named. A file placed again counts toward what one scene reads as if
    // read again: its objects are expanded again.
    const json* parse_file(const fs::path& p) {
        const std::string key = canonical(p).string();
        // A cached file is charged its full size again: 1000 bytes placed 40 times count as 40
        // 000. This keeps a small file with many uses under the same limit as many files.
        if (auto it = parsed.find(key); it != parsed.end()) {
            if (!within_scene_bytes(shown(p), it->second.bytes)) return nullptr;
            bytes_read += it->second.bytes;
            return &it->second.value;
        }
        std::size_t bytes = 0;
        std::optional<json> j = read_json(p, bytes);
        if (!j) return nullptr;
        return &parsed.emplace(key, Parsed{std::move(*j), bytes}).first->second.value;
    }

    // Tests the total but does not add to it; the caller adds the bytes once they are used. A
    // total equal to the limit passes. Going past it ends the whole read, not just this file.
    bool within_scene_bytes(const std::string& shown, std::uintmax_t size) {
        if (bytes_read + size <= SceneTreeReader::kMaxSceneBytes) return true;
        faults.push_back({shown, "", "", "the scene reads more than " + std::to_string(SceneTreeReader::kMaxSceneBytes) +
                                             " bytes of files (includes and prefabs expanded, repeats counted); this one is not read"});
        stopped = true;
        return false;
    }

    // Reads and parses one file, reporting failures against the file itself rather than the entry
    // that named it. `bytes` is set once the text has been read, for the cache to charge later
    // uses.
    std::optional<json> read_json(const fs::path& p, std::size_t& bytes) {
        const std::string& shown = this->shown(p);
        std::string why;
        // Opened without blocking: a FIFO or a device under a scene's name is refused, not waited on.
        engine::ReadOnlyFile in = engine::ReadOnlyFile::open(p, why);
        if (!in) {
            faults.push_back({shown, "", "", "cannot read the file: " + why});
            return std::nullopt;
        }
        // Checked on the reported size before any text is read; read_all is given the same limit
        // for the reading itself.
        if (in.size() > SceneTreeReader::kMaxFileBytes) {
            faults.push_back({shown, "", "", "the file holds " + std::to_string(in.size()) + " bytes; a scene file holds at most " +
                                                 std::to_string(SceneTreeReader::kMaxFileBytes)});
            return std::nullopt;
        }
        // A small file placed a thousand times costs as much as a thousand files.
        if (!within_scene_bytes(shown, in.size())) return std::nullopt;
        std::string text;
        if (!in.read_all(text, SceneTreeReader::kMaxFileBytes, why)) {
            faults.push_back({shown, "", "", "cannot read the file: " + why});
            return std::nullopt;
        }
        bytes_read += text.size();
        bytes = text.size();
        try {
            // The parser copes with any depth; what comes after walks the values recursively. (The parser's
            // own callback could count the depth, but it makes long arrays quadratic.)
            if (nested_deeper_than(text, SceneTreeReader::kMaxJsonDepth)) throw TooDeep{};
            json j = json::parse(text);
            // read_file looks up keys on the result, so anything other than an object has to be
            // turned away here.
            if (!j.is_object()) {
                faults.push_back({shown, "", "", "a scene file holds an object with \"objects\", got " + scene_values::describe(j)});
                return std::nullopt;
            }
            return j;
        } catch (const json::exception& e) {
            // Parse errors, and numbers too large for a double ("1e99999"), which the parser reports apart.
            std::string what = e.what();
            // The library puts an identifier in front, spelled "parse_error" with an underscore;
            // the search finds the readable "parse error" after it and drops the prefix. Number
            // overflow messages lack that phrase and are kept whole.
            if (auto pos = what.find("parse error"); pos != std::string::npos) what = what.substr(pos);
            faults.push_back({shown, "", "", "not valid JSON: " + what});
            return std::nullopt;
        } catch (const TooDeep&) {
            faults.push_back({shown, "", "", "arrays and objects nested deeper than " +
                                                 std::to_string(SceneTreeReader::kMaxJsonDepth) + " levels"});
            return std::nullopt;
        }
    }

    // Reads a whole file whose objects go below `parent` (or become scene roots) and returns its context.
    SceneContext* read_file(const fs::path& p, const json& j, SceneNode* parent, const SceneContext* outer,
                            std::vector<std::unique_ptr<SceneNode>>& out) {
        // Has to be matched by the pop at the end, so an early return added between them would
        // make later uses of this file look like a loop.
        open_files.push_back(canonical(p));
        tree.files.push_back(p);
        SceneContext& ctx = new_context(shown(p), outer);
        for (auto& [k, v] : j.items()) {
            if (k == "objects") continue;
            // Checked in every file, but the scene takes its name from the top file alone, the one
            // with no outer context.
            if (k == "name") {
                if (!v.is_string()) fault(ctx, "", "name", "expected a string, got " + scene_values::describe(v));
                else if (!outer) tree.name = v.get<std::string>();
                continue;
            }
            if (k == "comment") continue;
            fault(ctx, "", k, "unknown key \"" + k + "\" in a scene file (known: name, objects)");
        }
        auto objects = j.find("objects");
        if (objects == j.end()) {
            fault(ctx, "", "objects", "the file has no \"objects\" list");
        } else if (!objects->is_array()) {
            fault(ctx, "", "objects", "expected an array, got " + scene_values::describe(*objects));
        } else {
            read_objects(*objects, parent, ctx, out, "objects", true);
        }
        open_files.pop_back();
        return &ctx;
    }

    std::string where(SceneNode* parent) const { return parent ? parent->path() : std::string(); }

    // Appends the list's objects to `out`; `parent` is null for scene roots. `top_level` means the
    // list belongs to the file's own top, so its objects are registered as roots of `ctx`. A
    // faulty entry is reported and the ones after it are still read.
    void read_objects(const json& arr, SceneNode* parent, SceneContext& ctx, std::vector<std::unique_ptr<SceneNode>>& out,
                      const std::string& key, bool top_level) {
        // An empty list returns before the depth test, so an object at the deepest level may still
        // carry an empty "children".
        if (stopped || arr.empty()) return;
        if (depth_of(parent) >= SceneTreeReader::kMaxObjectDepth) {
            fault(ctx, where(parent), key,
                  "objects nested deeper than " + std::to_string(SceneTreeReader::kMaxObjectDepth) + " levels (includes counted)");
            return;
        }
        for (std::size_t i = 0; i < arr.size() && !stopped; ++i) {
            const json& e = arr[i];
            // Used as the field name in faults, such as "children[2]".
            const std::string entry = key + "[" + std::to_string(i) + "]";
            if (++objects > SceneTreeReader::kMaxObjects) {
                stop(ctx, where(parent), entry,
                     "the scene holds more than " + std::to_string(SceneTreeReader::kMaxObjects) + " objects (includes expanded)");
                return;
            }
            // Polled on every 64th entry, so a long list without includes can be interrupted too.
            if (objects % 64 == 0 && reader.interrupted()) {
                stop(ctx, where(parent), entry, "reading stopped: the game is quitting");
                return;
            }
            if (!e.is_object()) {
                fault(ctx, where(parent), entry, "expected an object, got " + scene_values::describe(e));
                continue;
            }
            if (is_table_entry(e)) {
                if (!e.contains("for_each")) {
                    fault(ctx, where(parent), entry, "a list of objects takes \"for_each\" entries, not \"for_the\"");
                    continue;
                }
                if (!e.contains("place") || !e["place"].is_object()) {
                    fault(ctx, where(parent), entry + ".place", "expected the object to place for each entry");
                    continue;
                }
                for (auto [row_index, row] : rows_of(e, ctx, where(parent), entry)) {
                    const json s = scope_of(row_index, *row);
                    scopes.push_back(&s);
                    // Each row gets a fresh copy, wrapped as a list of one so that the placed
                    // entry takes the normal path and may itself be an include, a prefab or
                    // another table entry. The parent stays the same, so rows add no depth. Faults
                    // inside a row name it like "objects[1][0]".
                    json one = json::array({e["place"]});
                    put_values(one);
                    read_objects(one, parent, ctx, out, entry, top_level);
                    // Done before the `stopped` test, since `s` ends with this pass of the loop
                    // and its address must not remain in the scope list.
                    scopes.pop_back();
                    if (stopped) return;
                }
                continue;
            }
            // A nameless include makes no object of its own; with a name the entry becomes an
            // object and read_keys hangs the file's contents below it.
            if (e.contains("include") && !e.contains("name")) {
                splice_include(e, parent, ctx, out, entry, top_level);
                continue;
            }
            std::unique_ptr<SceneNode> node;
            if (e.contains("prefab")) {
                node = read_prefab(e, parent, ctx, entry);
            } else {
                node = std::make_unique<SceneNode>();
                // Set before the name and keys are read, because faults and child paths are built
                // by climbing the parent links.
                node->parent = parent;
                node->context = &ctx;
                if (!read_name(e, *node, ctx, entry, true)) node->name = "<" + entry + ">";
                read_keys(e, *node, ctx, false);
            }
            if (!node) continue;
            // Registered after the keys are read, under the name the node has by then, which for a
            // prefab entry is the overriding one. Moving the pointer into `out` below does not
            // move the node, so the address stays right.
            if (top_level) ctx.roots.emplace_back(node->name, node.get());
            out.push_back(std::move(node));
        }
    }

    // Returns true when the node took a new name; on a fault or a missing key the name stays as it
    // was, which for a prefab is the one in its own file.
    bool read_name(const json& e, SceneNode& node, SceneContext& ctx, const std::string& entry, bool required) {
        auto it = e.find("name");
        if (it == e.end()) {
            if (required) fault(ctx, where(node.parent), entry, "an object needs a \"name\"");
            return false;
        }
        if (!it->is_string() || it->get<std::string>().empty()) {
            fault(ctx, where(node.parent), entry + ".name", "expected a non-empty string, got " + scene_values::describe(*it));
            return false;
        }
        const std::string n = it->get<std::string>();
        if (auto err = scene_values::check_length(n); !err.empty()) {
            fault(ctx, where(node.parent), entry + ".name", err);
            return false;
        }
        // Paths are split at '/', so an object with one in its name could not be reached by
        // resolve.
        if (n.find('/') != std::string::npos) {
            fault(ctx, where(node.parent), entry + ".name", "an object name cannot hold '/': \"" + n + "\"");
            return false;
        }
        node.name = n;
        return true;
    }

    // Places an included file's objects in this list, under the same parent, as if they were
    // written here.
    void splice_include(const json& e, SceneNode* parent, SceneContext& ctx, std::vector<std::unique_ptr<SceneNode>>& out,
                        const std::string& entry, bool top_level) {
        for (auto& [k, v] : e.items())
            if (k != "include" && k != "comment")
                fault(ctx, where(parent), entry + "." + k,
                      "an include without a name takes no other keys; give it a \"name\" to make it an object");
        const json& inc = e["include"];
        if (!inc.is_string()) {
            fault(ctx, where(parent), entry + ".include", "expected a file name, got " + scene_values::describe(inc));
            return;
        }
        fs::path found;
        auto j = open(inc.get<std::string>(), ctx, where(parent), "include", found);
        if (!j) return;
        const std::size_t first = out.size();
        read_file(found, *j, parent, &ctx, out);
        // The objects are roots of their own file already; adding them to the including file's
        // roots lets paths written there start at them. With includes inside includes this repeats
        // at each step outward.
        if (top_level)
            for (std::size_t i = first; i < out.size(); ++i) ctx.roots.emplace_back(out[i]->name, out[i].get());
    }

    // Reads the prefab's file as usual, takes its one object out and lays the placing entry over
    // it. Null means a fault was reported and no object results.
    std::unique_ptr<SceneNode> read_prefab(const json& e, SceneNode* parent, SceneContext& ctx, const std::string& entry) {
        const json& pf = e["prefab"];
        if (!pf.is_string()) {
            fault(ctx, where(parent), entry + ".prefab", "expected a file name, got " + scene_values::describe(pf));
            return nullptr;
        }
        fs::path found;
        auto j = open(pf.get<std::string>(), ctx, where(parent), "prefab", found);
        if (!j) return nullptr;
        std::vector<std::unique_ptr<SceneNode>> made;
        // Read into a list of its own but under the real parent, so depth limits and fault paths
        // count the place where the prefab goes.
        SceneContext* pctx = read_file(found, *j, parent, &ctx, made);
        if (made.size() != 1) {
            fault(ctx, where(parent), entry + ".prefab",
                  "prefab \"" + pf.get<std::string>() + "\" must hold exactly one object, it holds " + std::to_string(made.size()));
            return nullptr;
        }
        (void)pctx;
        std::unique_ptr<SceneNode> node = std::move(made.front());
        // The name is optional here and is applied before read_keys, which takes the object's path
        // at its start for its faults.
        read_name(e, *node, ctx, entry, false);
        read_keys(e, *node, ctx, true);
        return node;
    }

    // Applies an entry's keys to a node. For a prefab the node already holds values: plain keys
    // replace them, children are added after the prefab's own, and components are merged.
    void read_keys(const json& e, SceneNode& node, SceneContext& ctx, bool overriding) {
        const std::string obj = node.path();
        auto bad = [&](const std::string& key, const std::string& msg) { fault(ctx, obj, key, msg); };
        // The JSON library keeps object keys sorted, so the order written in the file plays no
        // part: "children" is handled before "components" and "include", and an include's objects
        // follow the listed children.
        for (auto& [k, v] : e.items()) {
            if (k == "name" || k == "comment" || (k == "prefab" && overriding)) continue;
            if (k == "tag") {
                if (auto err = scene_values::parse(v, node.tag); !err.empty()) bad(k, err);
            } else if (k == "layer") {
                // Worked on as a copy, so a value that fails to parse or falls outside 0..31
                // leaves the node's layer alone.
                int layer = node.layer;
                std::string err = scene_values::parse(v, layer);
                if (err.empty()) err = scene_values::check_range(layer, 0, 31);
                if (!err.empty()) bad(k, err);
                else node.layer = layer;
            } else if (k == "active") {
                if (auto err = scene_values::parse(v, node.active); !err.empty()) bad(k, err);
            } else if (k == "position") {
                if (auto err = scene_values::parse(v, node.position); !err.empty()) bad(k, err);
            } else if (k == "rotation") {
                if (auto err = scene_values::parse(v, node.rotation); !err.empty()) bad(k, err);
            } else if (k == "scale") {
                Vec3 scale = node.scale;
                std::string err;
                // A single number scales all three axes: 2 gives {2, 2, 2}. The range test below
                // covers both forms, and the node changes only if it passes.
                if (v.is_number()) {
                    float s = 0;
                    err = scene_values::parse(v, s);
                    scale = {s, s, s};
                } else {
                    err = scene_values::parse(v, scale);
                }
                if (err.empty()) err = scene_values::check_scale(scale);
                if (!err.empty()) bad(k, err);
                else node.scale = scale;
            } else if (k == "components") {
                read_components(v, node, ctx, overriding);
            } else if (k == "children") {
                // Children are not registered as roots of the file; a path reaches them through
                // their parent's name.
                if (!v.is_array()) bad(k, "expected an array, got " + scene_values::describe(v));
                else read_objects(v, &node, ctx, node.children, "children", false);
            } else if (k == "include") {
                if (!v.is_string()) {
                    bad(k, "expected a file name, got " + scene_values::describe(v));
                    continue;
                }
                fs::path found;
                // The file's objects go under this node and are roots of their own file only.
                // Paths written here reach them through this object, as in "Phone/...", unlike a
                // nameless include.
                if (auto j = open(v.get<std::string>(), ctx, obj, "include", found)) read_file(found, *j, &node, &ctx, node.children);
            } else {
                bad(k, "unknown key \"" + k +
                           "\" (an object takes name, tag, layer, active, position, rotation, scale, components, "
                           "children, include, prefab)");
            }
        }
    }

    // A field's value with its table entries expanded; none when one of them failed (already faulted), so
    // the field is left as the component has it rather than faulted twice.
    bool value_failed = false;
    std::optional<json> field_value(const json& x, const SceneContext& ctx, const std::string& object, const std::string& field) {
        // A copy, because expansion rewrites the value while `x` belongs to JSON that may be
        // placed again.
        json v = x;
        value_failed = false;
        expand_value(v, ctx, object, field);
        if (value_failed) return std::nullopt;
        return v;
    }

    // Reads component entries onto a node. When merging over a prefab, an entry is matched with an
    // existing component of its type and changes it; otherwise it becomes a new component.
    void read_components(const json& v, SceneNode& node, SceneContext& ctx, bool merging) {
        const std::string obj = node.path();
        if (!v.is_array()) {
            fault(ctx, obj, "components", "expected an array, got " + scene_values::describe(v));
            return;
        }
        std::vector<std::pair<std::string, int>> seen;  // type -> how many override entries so far
        for (std::size_t i = 0; i < v.size(); ++i) {
            const json& c = v[i];
            const std::string entry = "components[" + std::to_string(i) + "]";
            if (!c.is_object()) {
                fault(ctx, obj, entry, "expected an object, got " + scene_values::describe(c));
                continue;
            }
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) {
                fault(ctx, obj, entry, "a component needs a \"type\" string");
                continue;
            }
            SceneComponentDef def;
            def.type = type->get<std::string>();
            def.context = &ctx;
            // `def.enabled` has a value even when the key is absent, so this records whether the
            // entry gave one; otherwise an override of some other field would also reset the
            // prefab's setting.
            bool has_enabled = false;
            for (auto& [k, x] : c.items()) {
                if (k == "type" || k == "comment") continue;
                if (k == "enabled") {
                    has_enabled = true;
                    if (auto err = scene_values::parse(x, def.enabled); !err.empty())
                        fault(ctx, obj, def.type + ".enabled", err);
                    continue;
                }
                if (k == "fields") {
                    // Room for fields whose names the entry itself uses ("type", "enabled").
                    if (!x.is_object()) fault(ctx, obj, def.type + ".fields", "expected an object of fields, got " + scene_values::describe(x));
                    else
                        for (auto& [fk, fx] : x.items())
                            if (auto fv = field_value(fx, ctx, obj, def.type + "." + fk)) def.fields.push_back({fk, std::move(*fv), &ctx});
                    continue;
                }
                if (auto fv = field_value(x, ctx, obj, def.type + "." + k)) def.fields.push_back({k, std::move(*fv), &ctx});
            }
            SceneComponentDef* target = nullptr;
            // Finds which component of its type this entry means. The first Image entry has nth 0;
            // the second finds a count of 1, takes nth 1 and leaves 2 behind.
            if (merging) {
                int nth = 0;
                auto s = std::find_if(seen.begin(), seen.end(), [&](auto& p) { return p.first == def.type; });
                if (s == seen.end()) seen.emplace_back(def.type, 1);
                else nth = s->second++;
                // `nth` goes down only at components of the same type: with nth 1 the first Image
                // turns it to 0 and the second is the target. If too few exist there is no target,
                // and the entry is appended as a new component.
                for (auto& existing : node.components)
                    if (existing.type == def.type && nth-- == 0) {
                        target = &existing;
                        break;
                    }
            }
            if (!target) {
                node.components.push_back(std::move(def));
                continue;
            }
            if (has_enabled) target->enabled = def.enabled;
            for (auto& f : def.fields) {
                // A field given again is replaced whole, lists included, together with its
                // context. An overridden reference thus belongs to the placing file, while
                // untouched fields keep the prefab's context.
                auto same = std::find_if(target->fields.begin(), target->fields.end(), [&](auto& g) { return g.name == f.name; });
                if (same != target->fields.end()) *same = std::move(f);
                else target->fields.push_back(std::move(f));
            }
        }
    }
};

}  // namespace

// Always returns a tree, possibly an empty or partial one; whether it can be used shows in
// `faults`, which is added to and not cleared.
SceneTree SceneTreeReader::read(const std::string& file, SceneFaults& faults) const {
    SceneTree tree;
    Reading r(*this, tree, faults);
    const fs::path found = locate(file);
    if (found.empty()) {
        std::string rest;
        const fs::path dir = level_folder(file, rest);
        faults.push_back({file, "", "", "scene file not found (looked in " + (dir.empty() ? scenes_dir_ : dir).generic_string() + ")"});
        return tree;
    }
    // Goes straight to parse_file and not through open, so the rules for included names (no
    // absolute path, nothing outside the scene folders) are not applied to the top file.
    auto j = r.parse_file(found);
    if (!j) return tree;
    // No parent and no outer context mark this as the top file: its objects become the scene's
    // roots, and its context ends the outward search in resolve.
    tree.top = r.read_file(found, *j, nullptr, nullptr, tree.roots);
    return tree;
}

}  // namespace engine
