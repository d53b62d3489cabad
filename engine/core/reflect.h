#pragma once
// Field and operation reflection. A component describes its scene-settable fields and its by-name operations
// in one reflect() method; scene loading, cloning, by-name calls and buttons all go through it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Component;
class GameObject;
class Routine;

// A reference field to a component of some type, type-erased for the reflector.
struct ComponentSlot {
    std::function<bool(const Component&)> accepts;  // is this component of the field's type?
    std::function<void(Component*)> set;            // nullptr clears
    std::function<Component*()> get;
};

// An array of component references.
struct ComponentArraySlot {
    std::function<bool(const Component&)> accepts;
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<void(std::size_t, Component*)> set;
    std::function<Component*(std::size_t)> get;
};

// An asset field (sprite, clip, texture, font): loaded by kind and name.
struct AssetSlot {
    std::string_view kind;
    std::function<void(std::shared_ptr<void>, const std::string& name)> set;
    std::function<std::string()> name;  // current asset's name, "" if none
    std::function<std::shared_ptr<void>()> get;
};

struct AssetArraySlot {
    std::string_view kind;
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<void(std::size_t, std::shared_ptr<void>, const std::string& name)> set;
    std::function<std::shared_ptr<void>(std::size_t)> get;
};

class Reflector;

// An array of plain records (a table of rows), each described by its own reflect().
struct RecordArraySlot {
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<void(std::size_t, Reflector&)> visit;
};

// The values an integer field takes from a scene file; beyond them the file is at fault. Fields that say
// nothing take kSceneInts.
struct IntRange {
    int min;
    int max;
};
inline constexpr IntRange kSceneInts{-1'000'000, 1'000'000};
// Sorting orders, as the renderers keep them.
inline constexpr IntRange kSortingOrders{-32768, 32767};

// Named enumeration stored as int.
struct EnumNames {
    std::vector<std::string_view> names;  // index = value
};

// Visitors override what they care about; the rest are no-ops.
class Reflector {
public:
    virtual ~Reflector() = default;

    virtual void field(std::string_view, bool&) {}
    virtual void field(std::string_view, int&) {}
    // An integer with its bounds; visitors that do not check them see a plain integer.
    virtual void field(std::string_view name, int& v, IntRange) { field(name, v); }
    virtual void field(std::string_view, float&) {}
    virtual void field(std::string_view, std::string&) {}
    virtual void field(std::string_view, Vec2&) {}
    virtual void field(std::string_view, Vec3&) {}
    virtual void field(std::string_view, Color&) {}
    virtual void field(std::string_view, Color32&) {}
    virtual void field(std::string_view, std::vector<int>&) {}
    virtual void field(std::string_view, std::vector<float>&) {}
    virtual void field(std::string_view, std::vector<std::string>&) {}
    virtual void field(std::string_view, std::vector<Vec3>&) {}
    virtual void field_enum(std::string_view, int&, const EnumNames&) {}
    virtual void field(std::string_view, Ref<GameObject>&) {}
    virtual void field(std::string_view, std::vector<Ref<GameObject>>&) {}
    virtual void field_component(std::string_view, const ComponentSlot&) {}
    virtual void field_component_array(std::string_view, const ComponentArraySlot&) {}
    virtual void field_asset(std::string_view, const AssetSlot&) {}
    virtual void field_asset_array(std::string_view, const AssetArraySlot&) {}
    virtual void field_records(std::string_view, const RecordArraySlot&) {}

    virtual void op(std::string_view, const std::function<void()>&) {}
    virtual void op(std::string_view, const std::function<void(int)>&) {}
    virtual void routine(std::string_view, const std::function<Routine()>&) {}

    // Typed front ends.
    template <class C>
        requires std::is_base_of_v<Component, C>
    void field(std::string_view name, Ref<C>& r);
    template <class C>
        requires std::is_base_of_v<Component, C>
    void field(std::string_view name, std::vector<Ref<C>>& v);
    template <class A>
        requires requires { A::kAssetKind; }
    void field(std::string_view name, std::shared_ptr<A>& a);
    template <class A>
        requires requires { A::kAssetKind; }
    void field(std::string_view name, std::vector<std::shared_ptr<A>>& v);
    template <class R>
        requires requires(R r, Reflector& f) { r.reflect(f); }
    void field(std::string_view name, std::vector<R>& rows);
    template <class E>
        requires std::is_enum_v<E>
    void field(std::string_view name, E& e, const EnumNames& names) {
        int v = static_cast<int>(e);
        field_enum(name, v, names);
        e = static_cast<E>(v);
    }
};

}  // namespace engine
