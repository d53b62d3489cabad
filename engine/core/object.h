#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a place in the hierarchy, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Component;
class Scene;
class World;

class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Identity
    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }
    std::uint64_t id() const { return id_; }
    // "Root/Child/Grandchild"
    std::string path() const;

    // Activity
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const;
    void set_active(bool active);
    bool destroyed() const { return pending_destroy_; }

    // Hierarchy
    GameObject* parent() const { return parent_; }
    // keep_world: the world position, rotation and scale stay as they are; otherwise the local values stay.
    void set_parent(GameObject* parent, bool keep_world = true);
    std::size_t child_count() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int sibling_index() const;
    void set_sibling_index(int index);
    void set_as_last_sibling();
    // Direct child by name, or a path "A/B" below this object.
    GameObject* find_child(std::string_view path) const;
    Scene* scene() const;
    GameObject& root();

    // Transform, local
    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) { local_position_ = p; }
    float local_rotation() const { return local_rotation_; }  // degrees about z
    void set_local_rotation(float deg) { local_rotation_ = deg; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) { local_scale_ = s; }
    // Transform, world
    Vec3 position() const;
    void set_position(Vec3 p);
    float rotation() const;
    void set_rotation(float deg);
    Vec3 lossy_scale() const;
    Vec3 transform_point(Vec3 local) const;          // local -> world
    Vec3 inverse_transform_point(Vec3 world) const;  // world -> local

    // Components
    template <class T, class... Args>
    T& add_component(Args&&... args);
    Component& add_component(std::unique_ptr<Component> c);
    template <class T>
    T* get_component() const;
    template <class T>
    std::vector<T*> get_components() const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    template <class T>
    T* get_component_in_parent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // By-name message to every component of this object. Returns whether any component had the operation.
    bool send_message(std::string_view op);
    bool send_message(std::string_view op, int arg);

    Ref<GameObject> ref() const { return Ref<GameObject>(const_cast<GameObject*>(this), life_); }
    World& world() const { return *world_; }

private:
    friend class World;
    friend class Scene;

    void propagate_activation(bool was_active);
    void collect(std::vector<GameObject*>& out);
    std::unique_ptr<GameObject> detach_child(GameObject* c);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    std::uint64_t id_;
    bool active_self_ = true;
    bool pending_destroy_ = false;
    Scene* scene_ = nullptr;  // only roots carry it; children ask their root
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 local_position_{};
    float local_rotation_ = 0;
    Vec3 local_scale_{1, 1, 1};
    LifeToken life_ = make_life_token();
};

}  // namespace engine
