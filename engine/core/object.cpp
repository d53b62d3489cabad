/*
 * Implements the object tree: ownership, activity, transforms and messages. A parent owns its
 * children and a scene owns its roots, so moving an object means moving its unique_ptr from one
 * list to another. Transforms are stored relative to the parent, and world values are worked out
 * by walking the parent chain on each call, so nothing cached has to be refreshed. Changes in
 * activity and new components are reported to the World.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), id_(world.next_object_id()) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

bool GameObject::active_in_hierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_self_) return false;
    return true;
}

void GameObject::set_active(bool active) {
    if (active == active_self_) return;
    // Taken before the flag changes, so that propagate_activation() can compare old and new.
    const bool was = active_in_hierarchy();
    active_self_ = active;
    propagate_activation(was);
}

void GameObject::propagate_activation(bool was_active) {
    const bool now = active_in_hierarchy();
    // Only a change in effective activity is reported. Switching a child on or off under an
    // inactive parent changes its own flag and nothing else.
    if (now != was_active) world_->on_activation_changed(*this, now);
}

Scene* GameObject::scene() const {
    // Only the root's scene_ counts; set_parent() clears it when a root becomes a child.
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

std::unique_ptr<GameObject> GameObject::detach_child(GameObject* c) {
    // Gives ownership to the caller, who must store the result or the object is destroyed. Returns
    // null if c is not a direct child.
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == c; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    return owned;
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values and activity have to be read while the old parent is still linked.
    const Vec3 wp = position(), ws = lossy_scale();
    const float wr = rotation();
    const bool was_active = active_in_hierarchy();

    std::unique_ptr<GameObject> self;
    // Also read before parent_ changes: a child that is moved to the top level becomes a root of
    // the scene it was already in.
    Scene* home = scene();
    if (parent_) {
        self = parent_->detach_child(this);
    } else if (scene_) {
        auto& roots = scene_->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == this; });
        if (it != roots.end()) {
            self = std::move(*it);
            roots.erase(it);
        }
        scene_ = nullptr;
    }
    if (!self) return;  // not owned anywhere (being destroyed)

    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
    } else {
        scene_ = home ? home : world_->scene_for_new_roots();
        scene_->roots_.push_back(std::move(self));
    }
    // Runs after parent_ is set, because the setters convert into the new parent's space. Without
    // keep_world the local values stay as they are, so the object generally shifts in the world.
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        // Divides out the new parent's scale: world scale 2 under a parent of scale 4 gives local
        // 0.5. On an axis where the parent's scale is 0, the world scale is stored unchanged.
        const Vec3 ps = parent ? parent->lossy_scale() : Vec3{1, 1, 1};
        local_scale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                        ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    propagate_activation(was_active);
}

int GameObject::sibling_index() const {
    const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return -1;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::set_sibling_index(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
    if (it == list->end()) return;
    auto self = std::move(*it);
    list->erase(it);
    // Clamped after the removal, so the index refers to the list without this object. With four
    // siblings, index 9 becomes 3, which is the end.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(self));
}

// Relies on the clamp in set_sibling_index() to turn the huge index into the last place.
void GameObject::set_as_last_sibling() { set_sibling_index(1 << 30); }

GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* o = this;
    // Takes one name per pass: "a/b" looks for "a", then for "b" among its children. An empty path
    // returns this object. The first live child with the name wins, and inactive ones are found
    // too.
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : o->children_)
            if (c->name_ == part && !c->pending_destroy_) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        o = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(o);
}

Vec3 GameObject::lossy_scale() const {
    Vec3 s = local_scale_;
    for (const GameObject* p = parent_; p; p = p->parent_) s = s.mul(p->local_scale_);
    return s;
}

float GameObject::rotation() const {
    // Angles simply add up and are not wrapped, so 350 under a parent at 20 reads as 370.
    float r = local_rotation_;
    for (const GameObject* p = parent_; p; p = p->parent_) r += p->local_rotation_;
    return r;
}

void GameObject::set_rotation(float deg) { local_rotation_ = deg - (parent_ ? parent_->rotation() : 0.0f); }

Vec3 GameObject::transform_point(Vec3 local) const {
    Vec3 p = local;
    // Each level scales, then rotates, then moves. The point (1, 0) with scale 2, rotation 90 and
    // position (5, 0) becomes (2, 0), then (0, 2), then (5, 2).
    for (const GameObject* o = this; o; o = o->parent_) {
        const Vec2 xy = rotate({p.x * o->local_scale_.x, p.y * o->local_scale_.y}, o->local_rotation_);
        p = {xy.x + o->local_position_.x, xy.y + o->local_position_.y, p.z * o->local_scale_.z + o->local_position_.z};
    }
    return p;
}

Vec3 GameObject::inverse_transform_point(Vec3 world) const {
    // Undo the chain from the root down.
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o; o = o->parent_) chain.push_back(o);
    Vec3 p = world;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject* o = *it;
        // Reverses transform_point() step by step: (5, 2) becomes (0, 2), then (2, 0), and
        // dividing by scale 2 gives (1, 0). An axis with scale 0 cannot be reversed and gives 0.
        const Vec2 xy = rotate({p.x - o->local_position_.x, p.y - o->local_position_.y}, -o->local_rotation_);
        const Vec3 s = o->local_scale_;
        p = {s.x != 0 ? xy.x / s.x : 0, s.y != 0 ? xy.y / s.y : 0, s.z != 0 ? (p.z - o->local_position_.z) / s.z : 0};
    }
    return p;
}

// The local position is measured in the parent's space, so it goes through the parent's transform
// and not this object's own.
Vec3 GameObject::position() const { return parent_ ? parent_->transform_point(local_position_) : local_position_; }

void GameObject::set_position(Vec3 p) { local_position_ = parent_ ? parent_->inverse_transform_point(p) : p; }

Component& GameObject::add_component(std::unique_ptr<Component> c) {
    // Must be set before the world is told, since the component reaches its object and world
    // through this pointer.
    c->object_ = this;
    components_.push_back(std::move(c));
    Component& ref = *components_.back();
    world_->on_component_added(ref);
    return ref;
}

bool GameObject::send_message(std::string_view op) {
    bool any = false;
    // Handlers may add components; walk the ones there now.
    std::vector<Component*> list;
    for (auto& c : components_) list.push_back(c.get());
    // Checked right before each call, because an earlier handler may have destroyed this
    // component. call() stands left of || so that it still runs once a handler has been found.
    for (auto* c : list)
        if (!c->destroyed()) any = c->call(op) || any;
    return any;
}

bool GameObject::send_message(std::string_view op, int arg) {
    bool any = false;
    std::vector<Component*> list;
    for (auto& c : components_) list.push_back(c.get());
    for (auto* c : list)
        if (!c->destroyed()) any = c->call(op, arg) || any;
    return any;
}

void GameObject::collect(std::vector<GameObject*>& out) {
    // Parents come before their children, and inactive objects are included.
    out.push_back(this);
    for (auto& c : children_) c->collect(out);
}

}  // namespace engine
