#pragma once
// Base of every behaviour attached to an object. The engine calls the hooks in this order:
// awake (once, when the object is first active in the hierarchy), on_enable / on_disable (whenever the
// component's flag and the object's activity together change), start (once, before the first update),
// update and late_update (every frame), on_destroy (at the end of the frame it was destroyed in).
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace engine {

class Collider2D;
class Routine;
class World;

using RoutineId = std::uint64_t;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& object() const { return *object_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    // Enabled and its object active in the hierarchy.
    bool active_and_enabled() const;
    bool destroyed() const { return pending_destroy_ || object_->destroyed(); }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    // Registered name of this component's type ("" if unregistered).
    std::string_view type_name() const;

    // Fields and by-name operations.
    virtual void reflect(Reflector&) {}

    // Hooks
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(Collider2D&) {}
    virtual void on_trigger_exit(Collider2D&) {}
    virtual void on_pointer_down() {}
    virtual void on_pointer_drag() {}
    virtual void on_pointer_up() {}
    virtual void on_application_pause(bool) {}

    // By-name operations. call() runs one now; returns false when this component has no such operation.
    bool call(std::string_view op);
    bool call(std::string_view op, int arg);
    bool has_operation(std::string_view op);
    // Runs `op` by name after `seconds` of game time. The operation is looked up when it runs.
    void invoke(std::string_view op, float seconds);
    void cancel_invoke(std::string_view op);
    void cancel_invokes();
    bool is_invoking(std::string_view op) const;

    // Timed routines: run now up to their first wait; they end with this component.
    RoutineId start_routine(Routine routine);
    RoutineId start_routine(std::string_view name);  // a routine registered in reflect()
    void stop_routine(RoutineId id);
    void stop_all_routines();

    Ref<Component> ref() const { return Ref<Component>(const_cast<Component*>(this), life_); }
    template <class T>
    Ref<T> ref_as() const {
        return Ref<T>(dynamic_cast<T*>(const_cast<Component*>(this)), life_);
    }
    const LifeToken& life() const { return life_; }

private:
    friend class GameObject;
    friend class World;

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_enabled_ = false;  // on_enable seen without a matching on_disable
    bool pending_destroy_ = false;
    LifeToken life_ = make_life_token();
};

// ---- templates of GameObject and Reflector that need Component ----

template <class T, class... Args>
T& GameObject::add_component(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    add_component(std::unique_ptr<Component>(std::move(c)));
    return ref;
}

template <class T>
T* GameObject::get_component() const {
    for (auto& c : components_)
        if (!c->pending_destroy_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->pending_destroy_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive && !active_in_hierarchy()) return out;
    for (auto* t : get_components<T>()) out.push_back(t);
    for (auto& ch : children_)
        for (auto* t : ch->get_components_in_children<T>(include_inactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->get_component<T>()) return t;
    return nullptr;
}

template <class C>
    requires std::is_base_of_v<Component, C>
void Reflector::field(std::string_view name, Ref<C>& r) {
    field_component(name, ComponentSlot{
                              [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; },
                              [&r](Component* c) { r = c ? c->template ref_as<C>() : Ref<C>(); },
                              [&r]() -> Component* { return r.get(); },
                          });
}

template <class C>
    requires std::is_base_of_v<Component, C>
void Reflector::field(std::string_view name, std::vector<Ref<C>>& v) {
    field_component_array(name, ComponentArraySlot{
                                    [](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; },
                                    [&v]() { return v.size(); },
                                    [&v](std::size_t n) { v.resize(n); },
                                    [&v](std::size_t i, Component* c) { v[i] = c ? c->template ref_as<C>() : Ref<C>(); },
                                    [&v](std::size_t i) -> Component* { return v[i].get(); },
                                });
}

template <class A>
    requires requires { A::kAssetKind; }
void Reflector::field(std::string_view name, std::shared_ptr<A>& a) {
    field_asset(name, AssetSlot{
                          A::kAssetKind,
                          [&a](std::shared_ptr<void> p, const std::string&) { a = std::static_pointer_cast<A>(p); },
                          [&a]() { return a ? std::string(a->asset_name()) : std::string(); },
                          [&a]() { return std::static_pointer_cast<void>(a); },
                      });
}

template <class A>
    requires requires { A::kAssetKind; }
void Reflector::field(std::string_view name, std::vector<std::shared_ptr<A>>& v) {
    field_asset_array(name, AssetArraySlot{
                                A::kAssetKind,
                                [&v]() { return v.size(); },
                                [&v](std::size_t n) { v.resize(n); },
                                [&v](std::size_t i, std::shared_ptr<void> p, const std::string&) {
                                    v[i] = std::static_pointer_cast<A>(p);
                                },
                                [&v](std::size_t i) { return std::static_pointer_cast<void>(v[i]); },
                            });
}

template <class R>
    requires requires(R r, Reflector& f) { r.reflect(f); }
void Reflector::field(std::string_view name, std::vector<R>& rows) {
    field_records(name, RecordArraySlot{
                            [&rows]() { return rows.size(); },
                            [&rows](std::size_t n) { rows.resize(n); },
                            [&rows](std::size_t i, Reflector& r) { rows[i].reflect(r); },
                        });
}

}  // namespace engine
