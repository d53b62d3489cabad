#include "engine/scene/scene_tree.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/file_read.h"

#include "engine/scene/scene_values.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

std::string SceneNode::path() const {
    std::vector<const SceneNode*> chain;
    for (const SceneNode* n = this; n; n = n->parent) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += (out.empty() ? "" : "/") + (*it)->name;
    return out;
}

namespace {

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

std::pair<std::string_view, std::string_view> split_first(std::string_view path) {
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

SceneNode* SceneTree::resolve(const SceneContext& from, std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') {
        auto [first, rest] = split_first(path.substr(1));
        for (auto& r : roots)
            if (r->name == first)
                if (SceneNode* n = descend(r.get(), rest)) return n;
        return nullptr;
    }
    auto [first, rest] = split_first(path);
    for (const SceneContext* c = &from; c; c = c->outer)
        for (auto& [name, node] : c->roots)
            if (name == first)
                if (SceneNode* n = descend(node, rest)) return n;
    return nullptr;
}

SceneTreeReader::SceneTreeReader(fs::path scenes_dir) : scenes_dir_(std::move(scenes_dir)) {}

fs::path SceneTreeReader::locate(const std::string& file, const fs::path& beside) const {
    // Anything there but a folder: a FIFO or a device is found, then refused by the read, which says why.
    auto there = [](const fs::path& p) {
        std::error_code ec;
        const auto st = fs::status(p, ec);
        return fs::exists(st) && !fs::is_directory(st);
    };
    const fs::path p(file);
    if (p.is_absolute()) return there(p) ? p : fs::path();
    if (there(scenes_dir_ / p)) return scenes_dir_ / p;
    if (!beside.empty() && there(beside / p)) return beside / p;
    if (beside.empty() && there(p)) return p;
    return {};
}

std::string SceneTreeReader::display_name(const fs::path& p) const {
    std::error_code ec;
    const fs::path abs = fs::weakly_canonical(p, ec);
    const fs::path root = fs::weakly_canonical(scenes_dir_, ec);
    if (!ec && !root.empty()) {
        const fs::path rel = abs.lexically_relative(root);
        if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    }
    return p.generic_string();
}

namespace {

struct TooDeep {};

// Whether arrays and objects nest deeper than `limit` anywhere in the JSON text (brackets inside strings
// do not count).
bool nested_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

int depth_of(const SceneNode* n) {
    int d = 0;
    for (; n; n = n->parent) ++d;
    return d;
}

struct Reading {
    Reading(const SceneTreeReader& r, SceneTree& t, SceneFaults& f) : reader(r), tree(t), faults(f) {}

    const SceneTreeReader& reader;
    SceneTree& tree;
    SceneFaults& faults;
    std::vector<fs::path> open_files;  // include chain, for cycles
    std::size_t objects = 0;
    int file_reads = 0;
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
        if (!root) {
            std::error_code ec;
            root = fs::weakly_canonical(reader.scenes_dir(), ec);
            if (ec) root = fs::path();
        }
        return *root;
    }

    const std::string& shown(const fs::path& p) {
        auto [it, fresh] = shown_names.try_emplace(p.string());
        if (!fresh) return it->second;
        it->second = p.generic_string();
        if (!scenes_root().empty()) {
            const fs::path rel = canonical(p).lexically_relative(*root);
            if (!rel.empty() && *rel.begin() != "..") it->second = rel.generic_string();
        }
        return it->second;
    }

    const fs::path& locate(const std::string& name, const fs::path& beside) {
        auto [it, fresh] = located.try_emplace(std::pair(name, beside.string()));
        if (fresh) it->second = reader.locate(name, beside);
        return it->second;
    }

    void stop(const SceneContext& ctx, const std::string& object, const std::string& field, std::string message) {
        if (!stopped) fault(ctx, object, field, std::move(message));
        stopped = true;
    }

    void fault(const SceneContext& ctx, const std::string& object, std::string field, std::string message) {
        faults.push_back({ctx.file, object, std::move(field), std::move(message)});
    }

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
        const fs::path beside = locate(at.file, {}).parent_path();
        found = locate(name, at.file.empty() ? fs::path() : beside);
        if (found.empty()) {
            fault(at, object, key, key + " \"" + name + "\" not found (looked in " + reader.scenes_dir().generic_string() + ")");
            return nullptr;
        }
        const fs::path& canon = canonical(found);
        if (const fs::path rel = canon.lexically_relative(scenes_root()); rel.empty() || *rel.begin() == "..") {
            fault(at, object, key, key + " \"" + name + "\" leads outside " + reader.scenes_dir().generic_string() + " (to " +
                                       canon.generic_string() + ")");
            return nullptr;
        }
        if (std::find(open_files.begin(), open_files.end(), canon) != open_files.end()) {
            fault(at, object, key, key + " \"" + name + "\" includes itself");
            return nullptr;
        }
        if (++file_reads > SceneTreeReader::kMaxFileReads) {
            stop(at, object, key,
                 "the scene places more than " + std::to_string(SceneTreeReader::kMaxFileReads) +
                     " included files (repeats counted); \"" + name + "\" and the rest are not read");
            return nullptr;
        }
        return parse_file(found);
    }

    // The file's JSON, read and parsed on its first use in this read; a file that fails is tried (and its
    // fault reported) each time it is named. A file placed again counts toward what one scene reads as if
    // read again: its objects are expanded again.
    const json* parse_file(const fs::path& p) {
        const std::string key = canonical(p).string();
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

    bool within_scene_bytes(const std::string& shown, std::uintmax_t size) {
        if (bytes_read + size <= SceneTreeReader::kMaxSceneBytes) return true;
        faults.push_back({shown, "", "", "the scene reads more than " + std::to_string(SceneTreeReader::kMaxSceneBytes) +
                                             " bytes of files (includes and prefabs expanded, repeats counted); this one is not read"});
        stopped = true;
        return false;
    }

    std::optional<json> read_json(const fs::path& p, std::size_t& bytes) {
        const std::string& shown = this->shown(p);
        std::string why;
        // Opened without blocking: a FIFO or a device under a scene's name is refused, not waited on.
        engine::ReadOnlyFile in = engine::ReadOnlyFile::open(p, why);
        if (!in) {
            faults.push_back({shown, "", "", "cannot read the file: " + why});
            return std::nullopt;
        }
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
            if (!j.is_object()) {
                faults.push_back({shown, "", "", "a scene file holds an object with \"objects\", got " + scene_values::describe(j)});
                return std::nullopt;
            }
            return j;
        } catch (const json::exception& e) {
            // Parse errors, and numbers too large for a double ("1e99999"), which the parser reports apart.
            std::string what = e.what();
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
        open_files.push_back(canonical(p));
        tree.files.push_back(p);
        SceneContext& ctx = new_context(shown(p), outer);
        for (auto& [k, v] : j.items()) {
            if (k == "objects") continue;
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

    void read_objects(const json& arr, SceneNode* parent, SceneContext& ctx, std::vector<std::unique_ptr<SceneNode>>& out,
                      const std::string& key, bool top_level) {
        if (stopped || arr.empty()) return;
        if (depth_of(parent) >= SceneTreeReader::kMaxObjectDepth) {
            fault(ctx, where(parent), key,
                  "objects nested deeper than " + std::to_string(SceneTreeReader::kMaxObjectDepth) + " levels (includes counted)");
            return;
        }
        for (std::size_t i = 0; i < arr.size() && !stopped; ++i) {
            const json& e = arr[i];
            const std::string entry = key + "[" + std::to_string(i) + "]";
            if (++objects > SceneTreeReader::kMaxObjects) {
                stop(ctx, where(parent), entry,
                     "the scene holds more than " + std::to_string(SceneTreeReader::kMaxObjects) + " objects (includes expanded)");
                return;
            }
            if (objects % 64 == 0 && reader.interrupted()) {
                stop(ctx, where(parent), entry, "reading stopped: the game is quitting");
                return;
            }
            if (!e.is_object()) {
                fault(ctx, where(parent), entry, "expected an object, got " + scene_values::describe(e));
                continue;
            }
            if (e.contains("include") && !e.contains("name")) {
                splice_include(e, parent, ctx, out, entry, top_level);
                continue;
            }
            std::unique_ptr<SceneNode> node;
            if (e.contains("prefab")) {
                node = read_prefab(e, parent, ctx, entry);
            } else {
                node = std::make_unique<SceneNode>();
                node->parent = parent;
                node->context = &ctx;
                if (!read_name(e, *node, ctx, entry, true)) node->name = "<" + entry + ">";
                read_keys(e, *node, ctx, false);
            }
            if (!node) continue;
            if (top_level) ctx.roots.emplace_back(node->name, node.get());
            out.push_back(std::move(node));
        }
    }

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
        if (n.find('/') != std::string::npos) {
            fault(ctx, where(node.parent), entry + ".name", "an object name cannot hold '/': \"" + n + "\"");
            return false;
        }
        node.name = n;
        return true;
    }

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
        if (top_level)
            for (std::size_t i = first; i < out.size(); ++i) ctx.roots.emplace_back(out[i]->name, out[i].get());
    }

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
        SceneContext* pctx = read_file(found, *j, parent, &ctx, made);
        if (made.size() != 1) {
            fault(ctx, where(parent), entry + ".prefab",
                  "prefab \"" + pf.get<std::string>() + "\" must hold exactly one object, it holds " + std::to_string(made.size()));
            return nullptr;
        }
        (void)pctx;
        std::unique_ptr<SceneNode> node = std::move(made.front());
        read_name(e, *node, ctx, entry, false);
        read_keys(e, *node, ctx, true);
        return node;
    }

    void read_keys(const json& e, SceneNode& node, SceneContext& ctx, bool overriding) {
        const std::string obj = node.path();
        auto bad = [&](const std::string& key, const std::string& msg) { fault(ctx, obj, key, msg); };
        for (auto& [k, v] : e.items()) {
            if (k == "name" || k == "comment" || (k == "prefab" && overriding)) continue;
            if (k == "tag") {
                if (auto err = scene_values::parse(v, node.tag); !err.empty()) bad(k, err);
            } else if (k == "layer") {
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
                if (!v.is_array()) bad(k, "expected an array, got " + scene_values::describe(v));
                else read_objects(v, &node, ctx, node.children, "children", false);
            } else if (k == "include") {
                if (!v.is_string()) {
                    bad(k, "expected a file name, got " + scene_values::describe(v));
                    continue;
                }
                fs::path found;
                if (auto j = open(v.get<std::string>(), ctx, obj, "include", found)) read_file(found, *j, &node, &ctx, node.children);
            } else {
                bad(k, "unknown key \"" + k +
                           "\" (an object takes name, tag, layer, active, position, rotation, scale, components, "
                           "children, include, prefab)");
            }
        }
    }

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
                        for (auto& [fk, fx] : x.items()) def.fields.push_back({fk, fx, &ctx});
                    continue;
                }
                def.fields.push_back({k, x, &ctx});
            }
            SceneComponentDef* target = nullptr;
            if (merging) {
                int nth = 0;
                auto s = std::find_if(seen.begin(), seen.end(), [&](auto& p) { return p.first == def.type; });
                if (s == seen.end()) seen.emplace_back(def.type, 1);
                else nth = s->second++;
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
                auto same = std::find_if(target->fields.begin(), target->fields.end(), [&](auto& g) { return g.name == f.name; });
                if (same != target->fields.end()) *same = std::move(f);
                else target->fields.push_back(std::move(f));
            }
        }
    }
};

}  // namespace

SceneTree SceneTreeReader::read(const std::string& file, SceneFaults& faults) const {
    SceneTree tree;
    Reading r(*this, tree, faults);
    const fs::path found = locate(file);
    if (found.empty()) {
        faults.push_back({file, "", "", "scene file not found (looked in " + scenes_dir_.generic_string() + ")"});
        return tree;
    }
    auto j = r.parse_file(found);
    if (!j) return tree;
    tree.top = r.read_file(found, *j, nullptr, nullptr, tree.roots);
    return tree;
}

}  // namespace engine
