/*
 * Owns the two scenes, the services and the frame, and decides when each component hook runs.
 * Objects enter through create_object() or instantiate(), are woken at once or when construction
 * ends, and are started at the beginning of a later step. destroy() and load_scene() only record a
 * request; end_frame() carries it out once the updates are over. The active scene is replaced by
 * every load, while the kept scene survives them. The flags awoken_, started_ and live_enabled_ on
 * each component record which hooks it has had, and every path here tests and sets them before
 * calling a hook.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <unordered_map>

#include "engine/assets/asset_store.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/store/preferences.h"
#include "engine/ui/ui_system.h"

namespace engine {

// Both scenes get build index -1, the same value scene_def() reports for a scene outside the build
// list.
World::World()
    : active_(std::make_unique<Scene>("", -1)),
      kept_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      input_(std::make_unique<Input>()),
      physics_(std::make_unique<Physics>()),
      audio_(std::make_unique<Audio>()),
      prefs_(Preferences::in_memory()),
      device_(std::make_unique<RecordingDevice>()),
      assets_(std::make_unique<AssetStore>()),
      ui_(std::make_unique<UiSystem>(*this)) {}

World::~World() {
    // Objects go before the services they may talk to on the way out.
    for (Scene* s : {active_.get(), kept_.get()})
        for (auto& r : s->roots_) call_destroy_hooks(*r);
    // Tweens end after the hooks have run and before the objects are freed, so hooks still meet a
    // complete world.
    tweens_.kill_all();
    active_.reset();
    kept_.reset();
}

void World::set_preferences(std::unique_ptr<Preferences> p) { prefs_ = std::move(p); }
void World::set_device(std::unique_ptr<Device> d) { device_ = std::move(d); }
void World::set_audio(std::unique_ptr<Audio> a) { audio_ = std::move(a); }
void World::set_assets(std::unique_ptr<AssetStore> a) { assets_ = std::move(a); }

// ---------------------------------------------------------------- objects

GameObject& World::create_object(std::string name, GameObject* parent) {
    // The reference is taken before ownership moves into a list. It stays good when that list
    // grows, since only the owning pointer moves and not the object.
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *o;
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(std::move(o));
    } else {
        // Only a root records its scene. New roots join the active scene, never the kept one.
        o->scene_ = active_.get();
        active_->roots_.push_back(std::move(o));
    }
    return ref;
}

namespace {

// Copies reflected fields from one component to another of the same type, in reflect() order.
struct FieldReader : Reflector {
    // Flat lists, one per kind of entry. values holds untyped addresses, not copies; nothing
    // records which type each had, so the writer must visit fields in the same order to cast them
    // back.
    std::vector<void*> values;
    std::vector<Component*> components;
    std::vector<std::shared_ptr<void>> assets;
    std::vector<std::size_t> sizes;

    void field(std::string_view, bool& v) override { values.push_back(&v); }
    void field(std::string_view, int& v) override { values.push_back(&v); }
    void field(std::string_view, float& v) override { values.push_back(&v); }
    void field(std::string_view, std::string& v) override { values.push_back(&v); }
    void field(std::string_view, Vec2& v) override { values.push_back(&v); }
    void field(std::string_view, Vec3& v) override { values.push_back(&v); }
    void field(std::string_view, Color& v) override { values.push_back(&v); }
    void field(std::string_view, Color32& v) override { values.push_back(&v); }
    void field(std::string_view, std::vector<int>& v) override { values.push_back(&v); }
    void field(std::string_view, std::vector<float>& v) override { values.push_back(&v); }
    void field(std::string_view, std::vector<std::string>& v) override { values.push_back(&v); }
    void field(std::string_view, std::vector<Vec3>& v) override { values.push_back(&v); }
    void field_enum(std::string_view, int& v, const EnumNames&) override { values.push_back(&v); }
    void field(std::string_view, Ref<GameObject>& v) override { values.push_back(&v); }
    void field(std::string_view, std::vector<Ref<GameObject>>& v) override { values.push_back(&v); }
    void field_component(std::string_view, const ComponentSlot& s) override { components.push_back(s.get()); }
    void field_component_array(std::string_view, const ComponentArraySlot& s) override {
        // The length goes first so that the writer can resize before it reads elements. An array
        // of three references adds one 3 to sizes and three pointers to components.
        sizes.push_back(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) components.push_back(s.get(i));
    }
    // A slot without a getter still adds a null entry, which keeps the later assets at the
    // positions the writer expects.
    void field_asset(std::string_view, const AssetSlot& s) override { assets.push_back(s.get ? s.get() : nullptr); }
    void field_asset_array(std::string_view, const AssetArraySlot& s) override {
        sizes.push_back(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) assets.push_back(s.get ? s.get(i) : nullptr);
    }
    void field_records(std::string_view, const RecordArraySlot& s) override {
        sizes.push_back(s.size());
        // Rows report into this same reader, so their fields follow one another in the shared
        // lists. Two rows with one int each give a size of 2 and two entries in values.
        for (std::size_t i = 0; i < s.size(); ++i) s.visit(i, *this);
    }
};

struct FieldWriter : Reflector {
    // The reader and both maps are held by reference and must outlive the writer.
    const FieldReader& from;
    const std::unordered_map<const GameObject*, GameObject*>& objects;
    const std::unordered_map<const Component*, Component*>& comps;
    // Read positions in values, components, assets and sizes, in that order. They only move
    // forward and have no bounds check, so both reflect() passes must report the same fields.
    std::size_t v = 0, c = 0, a = 0, n = 0;

    FieldWriter(const FieldReader& r, const std::unordered_map<const GameObject*, GameObject*>& o,
                const std::unordered_map<const Component*, Component*>& cm)
        : from(r), objects(o), comps(cm) {}

    template <class T>
    void copy(T& dst) { dst = *static_cast<T*>(from.values[v++]); }
    // A reference into the copied tree is turned to the matching copy; one to an object outside it
    // keeps its target. A dead reference looks up null, finds nothing and is passed on as it is.
    Ref<GameObject> remap(const Ref<GameObject>& r) const {
        auto it = objects.find(r.get());
        return it == objects.end() ? r : it->second->ref();
    }
    // Null is never a key, so a cleared reference stays cleared. A source component that was not
    // copied has no entry either, and references to it go on naming the original.
    Component* remap(Component* p) const {
        auto it = comps.find(p);
        return it == comps.end() ? p : it->second;
    }

    void field(std::string_view, bool& x) override { copy(x); }
    void field(std::string_view, int& x) override { copy(x); }
    void field(std::string_view, float& x) override { copy(x); }
    void field(std::string_view, std::string& x) override { copy(x); }
    void field(std::string_view, Vec2& x) override { copy(x); }
    void field(std::string_view, Vec3& x) override { copy(x); }
    void field(std::string_view, Color& x) override { copy(x); }
    void field(std::string_view, Color32& x) override { copy(x); }
    void field(std::string_view, std::vector<int>& x) override { copy(x); }
    void field(std::string_view, std::vector<float>& x) override { copy(x); }
    void field(std::string_view, std::vector<std::string>& x) override { copy(x); }
    void field(std::string_view, std::vector<Vec3>& x) override { copy(x); }
    void field_enum(std::string_view, int& x, const EnumNames&) override { copy(x); }
    void field(std::string_view, Ref<GameObject>& x) override {
        x = remap(*static_cast<Ref<GameObject>*>(from.values[v++]));
    }
    void field(std::string_view, std::vector<Ref<GameObject>>& x) override {
        // The whole list is copied first and then corrected in place, so the source's own list is
        // left alone.
        x = *static_cast<std::vector<Ref<GameObject>>*>(from.values[v++]);
        for (auto& r : x) r = remap(r);
    }
    void field_component(std::string_view, const ComponentSlot& s) override { s.set(remap(from.components[c++])); }
    void field_component_array(std::string_view, const ComponentArraySlot& s) override {
        const std::size_t size = from.sizes[n++];
        s.resize(size);
        for (std::size_t i = 0; i < size; ++i) s.set(i, remap(from.components[c++]));
    }
    void field_asset(std::string_view, const AssetSlot& s) override {
        // The copy shares the asset with the original; only the pointer is passed on.
        auto p = from.assets[a++];
        s.set(p, "");
    }
    void field_asset_array(std::string_view, const AssetArraySlot& s) override {
        const std::size_t size = from.sizes[n++];
        s.resize(size);
        for (std::size_t i = 0; i < size; ++i) s.set(i, from.assets[a++], "");
    }
    void field_records(std::string_view, const RecordArraySlot& s) override {
        const std::size_t size = from.sizes[n++];
        // The rows must exist before they are visited. Each row then draws from the same read
        // positions as the fields around it, which also makes tables inside rows work.
        s.resize(size);
        for (std::size_t i = 0; i < size; ++i) s.visit(i, *this);
    }
};

}  // namespace

// Copies in two passes: first all objects and components with their identity and transform, then
// the reflected fields. A field on the parent may refer to a component of a child, so the maps
// have to be complete before any reference is translated.
GameObject& World::instantiate(const GameObject& original, GameObject* parent) {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> comps;
    std::vector<std::pair<const Component*, Component*>> pairs;

    // While construction is open, added components are queued and not woken, so awake() sees the
    // copied field values and not the defaults.
    begin_construction();
    std::function<GameObject&(const GameObject&, GameObject*)> copy_tree = [&](const GameObject& src,
                                                                               GameObject* dst_parent) -> GameObject& {
        GameObject& dst = create_object(src.name(), dst_parent);
        objects[&src] = &dst;
        dst.tag_ = src.tag_;
        dst.layer_ = src.layer_;
        // Written directly, without set_active(), so copying an inactive object sends no
        // activation hooks.
        dst.active_self_ = src.active_self_;
        dst.local_position_ = src.local_position_;
        dst.local_rotation_ = src.local_rotation_;
        dst.local_scale_ = src.local_scale_;
        for (auto& c : src.components_) {
            if (c->pending_destroy_) continue;
            const std::string_view type = c->type_name();
            auto made = type.empty() ? nullptr : TypeRegistry::get().create(type);
            // A component that cannot be made by name is logged and left out; the rest of the
            // object is still copied.
            if (!made) {
                Log::warning("Instantiate: component of " + src.path() + " has no registered type; not copied");
                continue;
            }
            // Set before the component is attached, so a disabled original gives a copy that is
            // never briefly enabled.
            made->enabled_ = c->enabled_;
            Component& nc = dst.add_component(std::move(made));
            comps[c.get()] = &nc;
            pairs.emplace_back(c.get(), &nc);
        }
        for (auto& ch : src.children_)
            if (!ch->pending_destroy_) copy_tree(*ch, &dst);
        return dst;
    };
    GameObject& root = copy_tree(original, nullptr);
    // The tree is built as a root and attached afterwards. Passing false keeps the local values
    // just copied: a local position of (1, 0, 0) stays that under the new parent, wherever the
    // parent stands. Without a parent the copy remains a root of the active scene.
    if (parent) root.set_parent(parent, false);
    for (auto& [src, dst] : pairs) {
        FieldReader reader;
        // reflect() is not const because it hands out writable fields; the reader only notes
        // addresses and leaves the original unchanged.
        const_cast<Component*>(src)->reflect(reader);
        FieldWriter writer(reader, objects, comps);
        dst->reflect(writer);
    }
    end_construction();
    return root;
}

// Marks the whole subtree at once, so loops that test destroyed() skip it from now on, but queues
// only the top object because freeing it frees the rest. Memory and hooks wait for
// flush_destroys(). A second call returns at the first test.
void World::destroy(GameObject& o) {
    if (o.pending_destroy_) return;
    std::vector<GameObject*> all;
    o.collect(all);
    for (auto* x : all) x->pending_destroy_ = true;
    destroy_objects_.push_back(o.ref());
}

void World::destroy(Component& c) {
    if (c.pending_destroy_) return;
    c.pending_destroy_ = true;
    // Queued as a watching reference, so it reads as null if the owning object is freed first.
    destroy_components_.push_back(c.ref());
}

void World::keep_across_loads(GameObject& o) {
    // Works on the root even when given a child, because only roots belong to a scene: the entire
    // tree moves to the kept scene.
    GameObject& r = o.root();
    if (r.scene_ == kept_.get() || !r.scene_) return;
    auto& roots = r.scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &r; });
    if (it == roots.end()) return;
    // Ownership is taken out before the entry is erased; erasing first would free the object.
    auto owned = std::move(*it);
    roots.erase(it);
    r.scene_ = kept_.get();
    kept_->roots_.push_back(std::move(owned));
}

// Active scene first, then kept objects, which is also the order in which find() searches.
std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (Scene* s : {active_.get(), kept_.get()})
        for (auto& r : s->roots_)
            if (!r->pending_destroy_) out.push_back(r.get());
    return out;
}

void World::for_each_object(const std::function<void(GameObject&)>& f) const {
    // The objects are gathered before the first call, so f may create objects or queue destroys
    // without upsetting the walk. Objects it creates are not visited.
    std::vector<GameObject*> all;
    for (GameObject* r : roots()) r->collect(all);
    for (auto* o : all) f(*o);
}

namespace {
GameObject* find_in(const std::vector<GameObject*>& roots, std::string_view what, bool include_inactive) {
    auto usable = [&](const GameObject* o) { return !o->destroyed() && (include_inactive || o->active_in_hierarchy()); };
    if (what.find('/') != std::string_view::npos) {
        // With "A/B/C" the root must be named "A" and "B/C" is looked up below it. Roots may share
        // a name, so a failed lookup moves on to the next one.
        const auto slash = what.find('/');
        const std::string_view first = what.substr(0, slash), rest = what.substr(slash + 1);
        for (GameObject* r : roots)
            if (r->name() == first)
                if (GameObject* o = r->find_child(rest); o && usable(o)) return o;
        return nullptr;
    }
    std::vector<GameObject*> stack(roots.rbegin(), roots.rend());
    // Depth-first in hierarchy order.
    std::function<GameObject*(GameObject*)> walk = [&](GameObject* o) -> GameObject* {
        // A match that is not usable does not end the search: its children and the remaining roots
        // are still tried.
        if (o->name() == what && usable(o)) return o;
        for (std::size_t i = 0; i < o->child_count(); ++i)
            if (GameObject* f = walk(o->child(i))) return f;
        return nullptr;
    };
    for (GameObject* r : roots)
        if (GameObject* f = walk(r)) return f;
    return nullptr;
}
}  // namespace

// Matches only objects active in the hierarchy; find_any() below accepts inactive ones too.
GameObject* World::find(std::string_view name_or_path) const { return find_in(roots(), name_or_path, false); }
GameObject* World::find_any(std::string_view name_or_path) const { return find_in(roots(), name_or_path, true); }

// ---------------------------------------------------------------- lifecycle

void World::on_component_added(Component& c) {
    // The queue holds watching references, so a component freed before construction ends is simply
    // passed over.
    if (constructing_ > 0) {
        waiting_awake_.push_back(c.ref());
        return;
    }
    // On an inactive object awake() is put off until on_activation_changed() reports that it
    // became active.
    if (c.object().active_in_hierarchy()) awaken_component(c);
}

void World::awaken_component(Component& c) {
    if (c.awoken_ || c.pending_destroy_) return;
    // Set before the call, so an awake() that leads back here does not run twice.
    c.awoken_ = true;
    c.awake();
    // Tested again after awake(), which may have disabled the component, destroyed it or already
    // caused its on_enable(). A disabled component therefore gets awake() but no on_enable().
    if (!c.live_enabled_ && c.active_and_enabled() && !c.object().destroyed()) {
        c.live_enabled_ = true;
        c.on_enable();
    }
}

void World::end_construction() {
    // Constructions nest, for instance an instantiate() inside a scene build. The inner end lowers
    // the count from 2 to 1 and wakes nothing; the outer one reaches 0 and wakes everybody.
    if (--constructing_ > 0) return;
    // The list is taken away before any hook runs, because an awake() may open a new construction
    // and fill waiting_awake_ again.
    auto waiting = std::move(waiting_awake_);
    waiting_awake_.clear();
    for (auto& r : waiting)
        if (Component* c = r.get(); c && c->object().active_in_hierarchy()) awaken_component(*c);
}

void World::on_activation_changed(GameObject& o, bool now_active) {
    std::vector<GameObject*> all;
    o.collect(all);
    // Components are listed before any hook is called, since a hook may add components and move
    // the lists being walked.
    std::vector<Component*> comps;
    for (auto* x : all)
        for (auto& c : x->components_) comps.push_back(c.get());
    if (now_active) {
        if (constructing_ > 0) return;  // end_construction() wakes them
        for (auto* c : comps) {
            // Checked for each component: a child may be switched off itself, and an earlier hook
            // in this loop may have deactivated or destroyed something.
            if (!c->object().active_in_hierarchy() || c->pending_destroy_) continue;
            // The first activation brings awake() and then on_enable(); later ones bring
            // on_enable() alone.
            if (!c->awoken_) {
                awaken_component(*c);
            } else if (c->enabled_ && !c->live_enabled_) {
                c->live_enabled_ = true;
                c->on_enable();
            }
        }
    } else {
        for (auto* c : comps)
            if (c->live_enabled_) {
                // The flag pairs the hooks: on_disable() reaches only components whose last call
                // of the two was on_enable(). It is cleared first so that a nested change does not
                // repeat the call.
                c->live_enabled_ = false;
                c->on_disable();
            }
    }
}

void World::on_enabled_changed(Component& c) {
    if (!c.awoken_) {
        // Covers a component that has not been woken yet. During construction nothing happens
        // here, as end_construction() handles it with its final enabled state.
        if (constructing_ == 0 && c.object().active_in_hierarchy()) awaken_component(c);
        return;
    }
    // Acts only when the wanted state differs from the one last announced, so setting the same
    // value twice calls no hook.
    if (c.enabled_ && !c.live_enabled_ && c.object().active_in_hierarchy() && !c.pending_destroy_) {
        c.live_enabled_ = true;
        c.on_enable();
    } else if (!c.enabled_ && c.live_enabled_) {
        c.live_enabled_ = false;
        c.on_disable();
    }
}

void World::collect_components(std::vector<Component*>& out) const {
    out.clear();
    // Parents before children, as for_each_object; an inactive object hides its subtree. Walked directly:
    // this runs several times a frame over every object.
    auto visit = [&](auto& self, const GameObject& o) -> void {
        // Stopping at an inactive object gives the same answer as active_in_hierarchy() without
        // climbing to the root for each object. Disabled and destroyed components are still
        // listed, so callers filter them.
        if (!o.active_self_) return;
        if (!o.pending_destroy_)
            for (auto& c : o.components_) out.push_back(c.get());
        for (auto& child : o.children_) self(self, *child);
    };
    for (Scene* s : {active_.get(), kept_.get()})
        for (auto& r : s->roots_)
            if (!r->pending_destroy_) visit(visit, *r);
}

// started_ is set before start(), which therefore runs at most once. The list is fixed beforehand,
// so a component that start() adds waits for the next step.
void World::run_starts() {
    std::vector<Component*> comps;
    collect_components(comps);
    for (auto* c : comps)
        if (c->awoken_ && !c->started_ && c->active_and_enabled() && !c->destroyed()) {
            c->started_ = true;
            c->start();
        }
}

void World::step(double real_dt) {
    in_frame_ = true;
    // Time advances first, so everything below works with this frame's clock. Starts precede
    // physics, input and updates, so a component has started before its first update().
    clock_.advance(real_dt);
    run_starts();
    physics_->step(*this);
    input_->dispatch(*this);

    std::vector<Component*> comps;
    // Collected afresh because starts, physics and input may have changed the hierarchy. destroy()
    // only marks its target, and the destroyed() test skips it for the rest of the loop.
    collect_components(comps);
    for (auto* c : comps)
        if (c->started_ && c->active_and_enabled() && !c->destroyed()) c->update();

    // These run between the two component passes, so late_update() sees what scheduled work,
    // tweens and the interface did in this frame.
    scheduler_.update(clock_);
    tweens_.update(clock_);
    ui_->update(*this);

    collect_components(comps);
    for (auto* c : comps)
        if (c->started_ && c->active_and_enabled() && !c->destroyed()) c->late_update();

    audio_->update();
    // Destruction and queued scene loads come after the last component pass, where no list of raw
    // component pointers is still being walked.
    end_frame();
    input_->end_frame();
    in_frame_ = false;
    // What the frame wrote reaches the disk before the next frame: a game killed at any moment (the
    // system ends a game behind a full-screen ad all the time) keeps what the player already saw.
    if (prefs_->pending()) prefs_->save();
    // Called on a copy, so a listener may add or remove listeners. One removed during this round
    // is still called if its turn had not come.
    auto listeners = frame_end_listeners_;
    for (auto& [id, f] : listeners) f();
}

void World::notify_pause(bool paused) {
    // Started and enabled states are not tested: a disabled component on an active object is told
    // as well.
    std::vector<Component*> comps;
    collect_components(comps);
    for (auto* c : comps)
        if (!c->destroyed()) c->on_application_pause(paused);
}

// Runs the closing hooks for a whole subtree before any of it is freed, so on_destroy() can still
// reach its neighbours. A component that was never awoken gets no hook, as live_enabled_ is set
// only after awake().
void World::call_destroy_hooks(GameObject& o) {
    std::vector<GameObject*> all;
    o.collect(all);
    for (auto* x : all)
        for (auto& c : x->components_) {
            if (c->live_enabled_) {
                c->live_enabled_ = false;
                c->on_disable();
            }
            if (c->awoken_) {
                c->awoken_ = false;  // hooks run once
                c->on_destroy();
            }
            // After the hooks, so that work scheduled by on_disable() or on_destroy() is dropped
            // too.
            scheduler_.cancel_all(*c);
            scheduler_.stop_all(*c);
        }
}

void World::destroy_now(GameObject& o) {
    call_destroy_hooks(o);
    // Holds the object until the function returns, so it is freed only after it has left its
    // parent's or scene's list.
    std::unique_ptr<GameObject> owned;
    if (o.parent_) {
        owned = o.parent_->detach_child(&o);
    } else if (o.scene_) {
        auto& roots = o.scene_->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &o; });
        if (it != roots.end()) {
            owned = std::move(*it);
            roots.erase(it);
        }
    }
    // `owned` frees the object and its subtree here.
}

void World::flush_destroys() {
    // Hooks may destroy more; keep going until nothing is left.
    for (int guard = 0; guard < 64 && (!destroy_components_.empty() || !destroy_objects_.empty()); ++guard) {
        // Both lists are taken away before their hooks run; new requests land in fresh lists and
        // are handled in the next round. Whatever is left after 64 rounds stays queued for the
        // next flush.
        auto comps = std::move(destroy_components_);
        destroy_components_.clear();
        for (auto& r : comps) {
            Component* c = r.get();
            // The component may already be gone, freed together with its object in an earlier
            // round.
            if (!c) continue;
            if (c->live_enabled_) {
                c->live_enabled_ = false;
                c->on_disable();
            }
            if (c->awoken_) {
                c->awoken_ = false;
                c->on_destroy();
            }
            scheduler_.cancel_all(*c);
            scheduler_.stop_all(*c);
            auto& list = c->object_->components_;
            // Erasing the entry frees the component, so this has to be the last use of c.
            std::erase_if(list, [&](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(destroy_objects_);
        destroy_objects_.clear();
        for (auto& r : objs)
            if (GameObject* o = r.get()) destroy_now(*o);
    }
}

void World::end_frame() {
    flush_destroys();
    if (pending_load_) {
        // The request is taken out first, so a load asked for while the new scene is built is kept
        // for the next end of frame.
        auto load = std::move(pending_load_);
        int index = load->index;
        // A request by index is range-checked again, because the build list may have been replaced
        // since load_scene() accepted it.
        const SceneDef* def = load->name.empty() ? (index >= 0 && index < scene_count() ? &build_list_[index] : nullptr)
                                                 : scene_def(load->name, &index);
        if (def) {
            const SceneDef copy = *def;  // the build may replace the list
            perform_load(copy, index);
        }
    }
}

// ---------------------------------------------------------------- scenes

void World::set_build_list(std::vector<SceneDef> scenes) { build_list_ = std::move(scenes); }
void World::add_scene(SceneDef scene) { extra_scenes_.push_back(std::move(scene)); }

// The build list is searched before the extra scenes, so it wins when both hold the name. index is
// written only on success, with -1 for an extra scene. The result points into a list and is lost
// when that list changes.
const SceneDef* World::scene_def(std::string_view name, int* index) const {
    for (std::size_t i = 0; i < build_list_.size(); ++i)
        if (build_list_[i].name == name) {
            *index = static_cast<int>(i);
            return &build_list_[i];
        }
    for (auto& s : extra_scenes_)
        if (s.name == name) {
            *index = -1;
            return &s;
        }
    return nullptr;
}

bool World::load_scene(int build_index) {
    if (build_index < 0 || build_index >= scene_count()) {
        Log::error("Scene with build index " + std::to_string(build_index) + " is not in the build list");
        return false;
    }
    // One request is held at a time: a second load_scene() in the same frame replaces the first.
    pending_load_ = std::make_unique<PendingLoad>(PendingLoad{build_index, ""});
    return true;
}

bool World::load_scene(std::string_view name) {
    int index = -1;
    // The lookup here only lets a wrong name fail at once; the definition is looked up again when
    // the load takes place.
    if (!scene_def(name, &index)) {
        Log::error("Scene \"" + std::string(name) + "\" is not in the build");
        return false;
    }
    pending_load_ = std::make_unique<PendingLoad>(PendingLoad{-1, std::string(name)});
    return true;
}

bool World::load_scene_now(int build_index) {
    if (build_index < 0 || build_index >= scene_count()) {
        Log::error("Scene with build index " + std::to_string(build_index) + " is not in the build list");
        return false;
    }
    // Loads during the call, so pointers to objects of the active scene are dead on return. The
    // definition is copied because building may replace the list it sits in.
    const SceneDef copy = build_list_[build_index];
    return perform_load(copy, build_index);
}

bool World::load_scene_now(std::string_view name) {
    int index = -1;
    const SceneDef* def = scene_def(name, &index);
    if (!def) {
        Log::error("Scene \"" + std::string(name) + "\" is not in the build");
        return false;
    }
    const SceneDef copy = *def;
    return perform_load(copy, index);
}

bool World::perform_load(const SceneDef& def, int build_index) {
    // Asked before anything is torn down; a refusal leaves the current scene untouched.
    if (def.check && !def.check(*this)) {
        Log::error("Scene \"" + def.name + "\" could not be loaded; the current scene stays");
        return false;
    }
    flush_destroys();
    // All hooks run while the old scene is still active and complete, and only then is it freed.
    for (auto& r : active_->roots_) call_destroy_hooks(*r);
    // The new scene is in place before the old one is released, so active_ is never null while the
    // old objects are being freed.
    auto old = std::move(active_);
    active_ = std::make_unique<Scene>(def.name, build_index);
    old.reset();

    // Components wake only when the whole scene stands, so awake() can find objects built after
    // its own. Without a build function the scene is simply empty.
    begin_construction();
    if (def.build) def.build(*this);
    end_construction();

    const Scene& loaded = *active_;
    // Listeners hear of the scene after its awake() calls but before any start(), which waits for
    // the next step. The copy lets them unsubscribe while being called.
    auto listeners = loaded_listeners_;
    for (auto& [id, f] : listeners) f(loaded);
    return true;
}

int World::on_scene_loaded(std::function<void(const Scene&)> f) {
    // Both kinds of listener draw ids from one counter, so an id is never shared between the two
    // lists.
    const int id = next_listener_++;
    loaded_listeners_.emplace_back(id, std::move(f));
    return id;
}

void World::remove_scene_loaded(int id) {
    std::erase_if(loaded_listeners_, [&](auto& p) { return p.first == id; });
}

int World::on_frame_end(std::function<void()> f) {
    const int id = next_listener_++;
    frame_end_listeners_.emplace_back(id, std::move(f));
    return id;
}

void World::remove_frame_end(int id) {
    // An id that is not in the list removes nothing, so removing twice does no harm.
    std::erase_if(frame_end_listeners_, [&](auto& p) { return p.first == id; });
}

}  // namespace engine
