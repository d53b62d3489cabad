#include "engine/scene/scene_file.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/scene_values.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A name of megabytes would make a fault line of megabytes: its start and its length say enough.
std::string shortened(const std::string& s, std::size_t most) {
    if (s.size() <= most) return s;
    // Stepping back over UTF-8 continuation bytes keeps the text valid. Cutting "aééé" (7 bytes)
    // at 4 would split the second é, so cut moves to 3 and the result is "aé... (7 bytes)".
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return s.substr(0, cut) + "... (" + std::to_string(s.size()) + " bytes)";
}

}  // namespace

// Each part has its own limit, so a huge path can't push the message out of the line. Empty object
// and field parts are left out along with their labels.
std::string SceneFault::to_string() const {
    std::string s = shortened(file, 512);
    if (!object.empty()) s += ": object \"" + shortened(object, 200) + "\"";
    if (!field.empty()) s += ": field \"" + shortened(field, 200) + "\"";
    return s + ": " + shortened(message, 2000);
}

// The probes are keyed by node address, so the tree must not be copied or rebuilt once they are
// filled. It is passed on by moving the unique_ptr, which leaves the nodes where they are.
struct SceneFile::Prepared {
    SceneTree tree;
    // One stand-in per component entry (nullptr for an unknown type), used to check fields and to tell
    // which component a reference picks.
    std::unordered_map<const SceneNode*, std::vector<std::unique_ptr<Component>>> probes;
};

namespace {

// What the second pass has created, by node. The pointers are borrowed from the world, and each
// component vector runs parallel to the node's components, so index i means the same entry in
// both.
struct Built {
    std::unordered_map<const SceneNode*, GameObject*> objects;
    std::unordered_map<const SceneNode*, std::vector<Component*>> components;
};

// What a FieldLoader needs besides its own fields. It holds references only, so everything it
// names must outlive the loaders; a nested row loader shares the same one.
struct Env {
    const SceneTree& tree;
    const std::unordered_map<const SceneNode*, std::vector<std::unique_ptr<Component>>>& probes;
    AssetStore& assets;
    const Built* built;  // null while only checking
    SceneFaults& faults;
};

// Sets a component's fields from the field entries of one component (or one table row), through the
// component's reflect(). While checking it writes into a stand-in and resolves references without setting them.
class FieldLoader : public Reflector {
public:
    // The prefix, such as "Type.", only goes into fault texts. The entries are borrowed and must
    // outlive the loader. Use it by passing it to reflect(), which calls a field method for each
    // member, and then call finish().
    FieldLoader(Env& env, const SceneNode& node, std::string prefix, std::vector<const SceneFieldDef*> fields)
        : env_(env), node_(node), prefix_(std::move(prefix)), fields_(std::move(fields)), taken_(fields_.size(), false) {}

    // Faults for entries that name no field of the component.
    void finish(std::string_view owner) {
        // An entry counts as taken as soon as the component asks for its name, even if its value
        // was bad, so one mistake doesn't also show up as an unknown field.
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (taken_[i]) continue;
            std::string known;
            for (auto& k : known_) known += (known.empty() ? "" : ", ") + k;
            fault(*fields_[i], fields_[i]->name,
                  "unknown field \"" + fields_[i]->name + "\" of " + std::string(owner) +
                      (known.empty() ? " (it has no fields)" : " (fields: " + known + ")"));
        }
    }

    void field(std::string_view n, bool& v) override { plain(n, v); }
    // An int without a range of its own is still held to kSceneInts.
    void field(std::string_view n, int& v) override { integer(n, v, kSceneInts); }
    void field(std::string_view n, int& v, IntRange range) override { integer(n, v, range); }
    void field(std::string_view n, float& v) override { plain(n, v); }
    void field(std::string_view n, std::string& v) override { plain(n, v); }
    void field(std::string_view n, Vec2& v) override { plain(n, v); }
    void field(std::string_view n, Vec3& v) override { plain(n, v); }
    void field(std::string_view n, Color& v) override { plain(n, v); }
    void field(std::string_view n, Color32& v) override { plain(n, v); }
    void field(std::string_view n, std::vector<int>& v) override { list(n, v); }
    void field(std::string_view n, std::vector<float>& v) override { list(n, v); }
    void field(std::string_view n, std::vector<std::string>& v) override { list(n, v); }
    void field(std::string_view n, std::vector<Vec3>& v) override { list(n, v); }

    void field_enum(std::string_view n, int& v, const EnumNames& names) override {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        if (f->value.is_string()) {
            const std::string s = f->value.get<std::string>();
            auto it = std::find(names.names.begin(), names.names.end(), s);
            if (it == names.names.end()) {
                fault(*f, n, "\"" + s + "\" is not one of " + join(names.names));
                return;
            }
            // The position in the names is the value: with names A, B, C, "B" stores 1. Reordering
            // the names therefore changes what is stored.
            v = static_cast<int>(it - names.names.begin());
            return;
        }
        // A number is accepted too, if it is an index into the names: with three names 0 to 2 pass
        // and 3 is a fault.
        int x = 0;
        if (!scene_values::parse(f->value, x).empty() || x < 0 || x >= static_cast<int>(names.names.size())) {
            fault(*f, n, "expected one of " + join(names.names) + ", got " + f->value.dump());
            return;
        }
        v = x;
    }

    void field(std::string_view n, Ref<GameObject>& r) override {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        const SceneNode* target = nullptr;
        if (!object_ref(*f, f->value, std::string(n), target)) return;
        // A null path clears the reference. While checking, the path has been resolved and any
        // fault noted, but there is no object to point at yet.
        if (env_.built) r = target ? env_.built->objects.at(target)->ref() : Ref<GameObject>();
    }

    void field(std::string_view n, std::vector<Ref<GameObject>>& v) override {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        if (!f->value.is_array()) {
            fault(*f, n, "expected an array of object paths (null for an empty slot), got " + scene_values::describe(f->value));
            return;
        }
        // Filled on the side and moved in only if each slot resolved, so a bad slot leaves the
        // member as it was. The loop still goes on after a failure to report the other bad slots.
        std::vector<Ref<GameObject>> out(f->value.size());
        bool ok = true;
        for (std::size_t i = 0; i < f->value.size(); ++i) {
            const SceneNode* target = nullptr;
            if (!object_ref(*f, f->value[i], std::string(n) + "[" + std::to_string(i) + "]", target)) {
                ok = false;
                continue;
            }
            if (env_.built && target) out[i] = env_.built->objects.at(target)->ref();
        }
        if (ok && env_.built) v = std::move(out);
    }

    void field_component(std::string_view n, const ComponentSlot& slot) override {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        Component* c = nullptr;
        // component_ref() gives true with a null component while checking, so built must be tested
        // before the slot is set.
        if (component_ref(*f, f->value, std::string(n), slot.accepts, c) && env_.built) slot.set(c);
    }

    void field_component_array(std::string_view n, const ComponentArraySlot& slot) override {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        if (!f->value.is_array()) {
            fault(*f, n, "expected an array of object paths (null for an empty slot), got " + scene_values::describe(f->value));
            return;
        }
        std::vector<Component*> out(f->value.size(), nullptr);
        bool ok = true;
        // The &= has no short circuit, unlike &&, so the elements after a bad one are checked and
        // reported too.
        for (std::size_t i = 0; i < f->value.size(); ++i)
            ok &= component_ref(*f, f->value[i], std::string(n) + "[" + std::to_string(i) + "]", slot.accepts, out[i]);
        if (!ok || !env_.built) return;
        slot.resize(out.size());
        for (std::size_t i = 0; i < out.size(); ++i) slot.set(i, out[i]);
    }

    void field_asset(std::string_view n, const AssetSlot& slot) override {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        std::shared_ptr<void> a;
        // Unlike object and component references, assets are set in both passes, because they
        // don't depend on the scene's objects. A null value sets an empty asset with an empty
        // name.
        if (asset(*f, f->value, std::string(n), slot.kind, a)) slot.set(a, a ? f->value.get<std::string>() : std::string());
    }

    void field_asset_array(std::string_view n, const AssetArraySlot& slot) override {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        if (!f->value.is_array()) {
            fault(*f, n, "expected an array of " + std::string(slot.kind) + " names, got " + scene_values::describe(f->value));
            return;
        }
        std::vector<std::shared_ptr<void>> out(f->value.size());
        bool ok = true;
        for (std::size_t i = 0; i < f->value.size(); ++i)
            ok &= asset(*f, f->value[i], std::string(n) + "[" + std::to_string(i) + "]", slot.kind, out[i]);
        if (!ok) return;
        slot.resize(out.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            slot.set(i, out[i], out[i] ? f->value[i].get<std::string>() : std::string());
    }

    void field_records(std::string_view n, const RecordArraySlot& slot) override {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        if (!f->value.is_array()) {
            fault(*f, n, "expected an array of rows (objects), got " + scene_values::describe(f->value));
            return;
        }
        // The rows are sized before they are read, in both passes, because visit() needs row i to
        // exist. A row that isn't an object is reported and keeps what resize() gave it.
        slot.resize(f->value.size());
        for (std::size_t i = 0; i < f->value.size(); ++i) {
            const json& row = f->value[i];
            const std::string at = std::string(n) + "[" + std::to_string(i) + "]";
            if (!row.is_object()) {
                fault(*f, at, "expected a row (an object), got " + scene_values::describe(row));
                continue;
            }
            // The row's entries keep the file of the field they sit in.
            std::vector<SceneFieldDef> defs;
            // The definitions must be complete before their addresses are taken below, since a
            // growing vector moves its elements.
            for (auto& [k, x] : row.items()) defs.push_back({k, x, f->context});
            std::vector<const SceneFieldDef*> ptrs;
            for (auto& d : defs) ptrs.push_back(&d);
            // The prefix grows with each level: key "price" in row 2 of "items" in component
            // "Shop" is reported as "Shop.items[2].price". Rows within rows work the same way, as
            // the nested loader handles field_records() too.
            FieldLoader sub(env_, node_, prefix_ + at + ".", std::move(ptrs));
            slot.visit(i, sub);
            sub.finish("a row of " + prefix_ + std::string(n));
        }
    }

private:
    template <class T>
    void plain(std::string_view n, T& member) {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        // Parsed into a copy, so a value that fails to parse can't leave the member half written.
        T v = member;
        if (auto err = scene_values::parse(f->value, v); !err.empty()) fault(*f, n, err);
        else member = v;
    }

    void integer(std::string_view n, int& member, IntRange range) {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        int v = member;
        std::string err = scene_values::parse(f->value, v);
        // Checked only after a successful parse, so a value of the wrong type gives one fault, not
        // two.
        if (err.empty()) err = scene_values::check_range(v, range.min, range.max);
        if (!err.empty()) fault(*f, n, err);
        else member = v;
    }

    template <class T>
    void list(std::string_view n, std::vector<T>& member) {
        const SceneFieldDef* f = take(n);
        if (!f) return;
        if (!f->value.is_array()) {
            fault(*f, n, "expected an array, got " + scene_values::describe(f->value));
            return;
        }
        // Replaces the whole member rather than adding to it, and only when each element parsed;
        // an empty array empties the member.
        std::vector<T> out(f->value.size());
        bool ok = true;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (auto err = parse_element(f->value[i], out[i]); !err.empty()) {
                fault(*f, std::string(n) + "[" + std::to_string(i) + "]", err);
                ok = false;
            }
        if (ok) member = std::move(out);
    }

    template <class T>
    static std::string parse_element(const json& v, T& out) {
        // Integers in a list get the same range check as a single int without its own range; other
        // types are only parsed.
        std::string err = scene_values::parse(v, out);
        if constexpr (std::is_same_v<T, int>)
            if (err.empty()) err = scene_values::check_range(out, kSceneInts.min, kSceneInts.max);
        return err;
    }

    const SceneFieldDef* take(std::string_view n) {
        // Noted even when the scene has no entry for the name, because finish() lists these as the
        // fields the component knows.
        if (std::find(known_.begin(), known_.end(), n) == known_.end()) known_.emplace_back(n);
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i]->name == n) {
                taken_[i] = true;
                return fields_[i];
            }
        // No entry is no fault: the callers return at once and the member keeps its default.
        return nullptr;
    }

    void fault(const SceneFieldDef& f, std::string_view field, std::string message, bool missing = false) {
        // The file is that of the field's own context, and the object path is that of the node
        // being loaded. The missing flag makes log_faults() log it as a missing line rather than
        // an error.
        env_.faults.push_back({f.context->file, node_.path(), prefix_ + std::string(field), std::move(message), missing});
    }

    static std::string join(const std::vector<std::string_view>& names) {
        std::string s;
        for (auto n : names) s += (s.empty() ? "" : ", ") + std::string(n);
        return s;
    }

    bool object_ref(const SceneFieldDef& f, const json& v, const std::string& at, const SceneNode*& out) {
        out = nullptr;
        // Null is a valid empty reference, so true doesn't mean that out is set; callers have to
        // test it.
        if (v.is_null()) return true;
        if (!v.is_string()) {
            fault(f, at, "expected an object path or null, got " + scene_values::describe(v));
            return false;
        }
        const std::string path = v.get<std::string>();
        // Resolved against the context the field was written in, not simply against the node.
        out = env_.tree.resolve(*f.context, path);
        if (!out) {
            fault(f, at, "no object at \"" + path + "\"", true);
            return false;
        }
        return true;
    }

    bool component_ref(const SceneFieldDef& f, const json& v, const std::string& at,
                       const std::function<bool(const Component&)>& accepts, Component*& out) {
        out = nullptr;
        if (v.is_null()) return true;
        if (!v.is_string()) {
            fault(f, at, "expected an object path (\"path\" or \"path#Type\") or null, got " + scene_values::describe(v));
            return false;
        }
        std::string path = v.get<std::string>(), type;
        if (auto hash = path.find('#'); hash != std::string::npos) {
            // "Canvas/Play#Button" gives the path "Canvas/Play" and the type "Button". Without a
            // '#' the type stays empty and the first component the slot accepts is taken.
            type = path.substr(hash + 1);
            path.resize(hash);
        }
        const SceneNode* target = env_.tree.resolve(*f.context, path);
        if (!target) {
            fault(f, at, "no object at \"" + path + "\"", true);
            return false;
        }
        auto probes = env_.probes.find(target);
        if (probes != env_.probes.end())
            for (std::size_t i = 0; i < probes->second.size(); ++i) {
                const Component* p = probes->second[i].get();
                if (!p || !accepts(*p)) continue;
                if (!type.empty() && target->components[i].type != type) continue;
                if (env_.built) out = env_.built->components.at(target)[i];
                return true;
            }
        fault(f, at,
              type.empty() ? "\"" + path + "\" has no component of the type this field takes"
                           : "\"" + path + "\" has no " + type + " component that this field can take",
              true);
        return false;
    }

    bool asset(const SceneFieldDef& f, const json& v, const std::string& at, std::string_view kind, std::shared_ptr<void>& out) {
        out = nullptr;
        if (v.is_null()) return true;
        if (!v.is_string() || v.get<std::string>().empty()) {
            fault(f, at, "expected a " + std::string(kind) + " name or null, got " + scene_values::describe(v));
            return false;
        }
        out = env_.assets.load(kind, v.get<std::string>());
        if (!out) {
            fault(f, at, "missing " + std::string(kind) + " \"" + v.get<std::string>() + "\"", true);
            return false;
        }
        return true;
    }

    Env& env_;
    const SceneNode& node_;
    std::string prefix_;
    std::vector<const SceneFieldDef*> fields_;
    std::vector<bool> taken_;
    std::vector<std::string> known_;
};

void load_fields(Env& env, const SceneNode& node, const SceneComponentDef& def, Component& c) {
    std::vector<const SceneFieldDef*> fields;
    for (auto& f : def.fields) fields.push_back(&f);
    FieldLoader loader(env, node, def.type + ".", std::move(fields));
    c.reflect(loader);
    loader.finish(def.type);
}

}  // namespace

SceneFile::SceneFile(fs::path scenes_dir, fs::path levels_dir)
    : scenes_dir_(std::move(scenes_dir)), levels_dir_(std::move(levels_dir)) {}

// The result is returned even when there were faults, so callers must look at the faults before
// they build from it.
std::unique_ptr<SceneFile::Prepared> SceneFile::prepare(World& world, const std::string& file, SceneFaults& faults) const {
    auto p = std::make_unique<Prepared>();
    SceneTreeReader reader(scenes_dir_, levels_dir_);
    reader.set_interrupt(interrupted_);
    p->tree = reader.read(file, faults);
    const TypeRegistry& registry = TypeRegistry::get();
    p->tree.for_each([&](SceneNode& n) {
        auto& list = p->probes[&n];
        for (auto& def : n.components) {
            auto c = registry.create(def.type);
            if (!c) faults.push_back({def.context->file, n.path(), def.type, "unknown component type \"" + def.type + "\""});
            // A null for an unknown type is stored as well, to keep the index in step with
            // n.components.
            list.push_back(std::move(c));
        }
    });
    Env env{p->tree, p->probes, world.assets(), nullptr, faults};
    // Fields load their assets (a picture can take a while to rasterise): a quit is heeded between objects.
    bool stopped = false;
    std::size_t visited = 0;
    p->tree.for_each([&](SceneNode& n) {
        // The quit is asked for at each 16th object. Once stopped is set, the remaining visits
        // return at once, as for_each() itself runs on.
        if (stopped || (++visited % 16 == 0 && (stopped = interrupted()))) return;
        auto& list = p->probes[&n];
        for (std::size_t i = 0; i < n.components.size(); ++i)
            if (list[i]) load_fields(env, n, n.components[i], *list[i]);
    });
    // Stopping counts as a fault, so a tree that was checked only in part isn't built.
    if (stopped) faults.push_back({p->tree.top ? p->tree.top->file : file, "", "", "reading stopped: the game is quitting"});
    return p;
}

void SceneFile::build_prepared(World& world, Prepared& p) const {
    Built built;
    const TypeRegistry& registry = TypeRegistry::get();
    world.begin_construction();
    // Creates a parent before its children and siblings in file order. Fields wait for the second
    // loop, because a reference may name an object that doesn't exist yet.
    std::function<void(const SceneNode&, GameObject*)> make = [&](const SceneNode& n, GameObject* parent) {
        GameObject& o = world.create_object(n.name, parent);
        o.set_tag(n.tag);
        o.set_layer(n.layer);
        o.set_local_position(n.position);
        o.set_local_rotation(n.rotation);
        o.set_local_scale(n.scale);
        built.objects[&n] = &o;
        auto& comps = built.components[&n];
        for (auto& def : n.components) {
            Component& c = o.add_component(registry.create(def.type));
            if (!def.enabled) c.set_enabled(false);
            comps.push_back(&c);
        }
        for (auto& ch : n.children) make(*ch, &o);
        // Set after the children have been created under the object.
        if (!n.active) o.set_active(false);
    };
    for (auto& r : p.tree.roots) make(*r, nullptr);

    SceneFaults late;  // a checked scene has none; kept for safety
    Env env{p.tree, p.probes, world.assets(), &built, late};
    p.tree.for_each([&](SceneNode& n) {
        // The same loader as in the check, but with built set, so that references now reach the
        // real objects and components.
        for (std::size_t i = 0; i < n.components.size(); ++i) load_fields(env, n, n.components[i], *built.components[&n][i]);
    });
    world.end_construction();
    log_faults(late);
}

SceneFaults SceneFile::validate(World& world, const std::string& file, std::vector<fs::path>* read) const {
    SceneFaults faults;
    auto p = prepare(world, file, faults);
    // Given even when there were faults, so the caller learns which files were read for a broken
    // scene as well. Moving them out is fine here because the tree is dropped on return.
    if (read) *read = std::move(p->tree.files);
    return faults;
}

SceneFaults SceneFile::build(World& world, const std::string& file) const {
    SceneFaults faults;
    auto p = prepare(world, file, faults);
    // All or nothing: with a single fault the world gets no objects from this file.
    if (faults.empty()) build_prepared(world, *p);
    return faults;
}

SceneDef SceneFile::scene_def(std::string name, std::string file) const {
    // The check and the build share what the check read, so a file is read once per load.
    auto checked = std::make_shared<std::unique_ptr<Prepared>>();
    // The callbacks hold a copy, so they stay usable after this SceneFile is gone.
    SceneFile self = *this;
    SceneDef def;
    def.name = name;
    def.check = [self, file, checked, name](World& world) {
        SceneFaults faults;
        auto p = self.prepare(world, file, faults);
        if (!faults.empty()) {
            log_faults(faults);
            Log::error("Scene \"" + name + "\" (" + file + ") has " + std::to_string(faults.size()) +
                       (faults.size() == 1 ? " fault" : " faults") + " and was not loaded");
            return false;
        }
        *checked = std::move(p);
        return true;
    };
    def.build = [self, file, checked](World& world) {
        // Moved out, so a checked tree is used for one build and then freed. A later build without
        // a new check finds null, reads the file again and creates nothing if that gives faults.
        std::unique_ptr<Prepared> p = std::move(*checked);
        if (!p) {
            SceneFaults faults;
            p = self.prepare(world, file, faults);
            if (!faults.empty()) {
                log_faults(faults);
                return;
            }
        }
        self.build_prepared(world, *p);
    };
    return def;
}

std::vector<std::string> SceneFile::all_files() const {
    std::vector<std::string> out;
    std::error_code ec;
    const SceneTreeReader reader(scenes_dir_, levels_dir_);
    std::string rest;
    // The error_code forms end the loop on a failed step instead of throwing; a missing folder
    // gives no files.
    for (auto it = fs::recursive_directory_iterator(scenes_dir_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // Relative with forward slashes on each platform, such as "menu/shop.json".
        const std::string rel = it->path().lexically_relative(scenes_dir_).generic_string();
        // A file in the place of a level that has its own folder goes by a name that finds the folder's.
        if (rel == "build.json" || !reader.level_folder(rel, rest).empty()) continue;
        out.push_back(rel);
    }
    // Directory iteration has no fixed order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    // A level folder's scene files lie at its top; its sprites/ and (in the source tree) tests/ hold none.
    if (levels_dir_.empty()) return out;
    std::vector<std::string> in_levels;
    for (auto it = fs::directory_iterator(levels_dir_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        // Separate from ec, so a level folder that can't be read ends only its own loop and the
        // next folder is still listed.
        std::error_code inner;
        for (auto f = fs::directory_iterator(it->path(), inner); !inner && f != fs::directory_iterator(); f.increment(inner))
            if (f->is_regular_file(inner) && f->path().extension() == ".json") {
                const std::string name = "levels/" + it->path().filename().generic_string() + "/" + f->path().filename().generic_string();
                // Listed only if the reader finds a level folder for that name, so the name can be
                // used to load the file. Level files are sorted by themselves and follow the
                // others.
                if (!reader.level_folder(name, rest).empty()) in_levels.push_back(name);
            }
    }
    std::sort(in_levels.begin(), in_levels.end());
    out.insert(out.end(), in_levels.begin(), in_levels.end());
    return out;
}

void SceneFile::log_faults(const SceneFaults& faults) {
    for (auto& f : faults) {
        if (f.missing)
            Log::missing(f.to_string());
        else
            Log::error(f.to_string());
    }
}

}  // namespace engine
