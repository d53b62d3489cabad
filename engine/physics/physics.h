#pragma once
// 2D trigger contacts between Collider2Ds and 3D ray casts against MeshColliders.
//
// Trigger contacts. Every frame step() tests every pair of colliders that take part (enabled, object active
// in the hierarchy, not destroyed; pairs on the same object are skipped, and so are pairs of two non-trigger
// colliders). A pair that begins to overlap raises on_trigger_enter(other) once, a pair that stops raises
// on_trigger_exit(other) once, on every component of both objects (disabled ones included, as the game's
// original engine did), first the object met first in hierarchy order, then the other.
//
// A collider that stops taking part raises nothing: when it is disabled, its object is deactivated or
// destroyed, its contacts are silently forgotten at once. Enabled again while still overlapping (even in the
// same frame), it enters again.
// Events found in one step are raised after the whole scan; one whose collider a handler switched off
// earlier in the same step is dropped (and its contact forgotten), so a consumed tool triggers nothing more.
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/type_memo.h"
#include "engine/physics/shapes.h"

namespace engine {

class Camera;
class Collider2D;
class GameObject;
class World;

struct RaycastHit {
    GameObject* object = nullptr;
    Vec3 point;          // world point on the quad
    Vec2 texture_coord;  // from the quad's uv rect
    float distance = 0;  // along the ray from the camera
};

class Physics {
public:
    // Raises trigger enter/exit for the pairs that began or stopped overlapping since the last frame.
    void step(World& world);

    // Whether the two colliders are in contact as of the last step.
    bool in_contact(const Collider2D& a, const Collider2D& b) const;
    std::size_t contact_count() const { return contacts_.size(); }
    // Drops every contact of the collider without raising anything (it calls this when switched off).
    void forget(const Collider2D& c);

    // The nearest enabled MeshCollider, on a layer in layer_mask ((1 << layer) & mask), under a screen point.
    // The camera looks along +z from its position; quads behind it are not hit. On a tie the one met first in
    // hierarchy order wins.
    std::optional<RaycastHit> raycast(const Camera& camera, Vec2 screen, int layer_mask) const;

private:
    using Key = std::pair<const Collider2D*, const Collider2D*>;
    static Key key(const Collider2D& a, const Collider2D& b);
    struct Contact {
        Ref<Collider2D> a, b;
    };
    std::map<Key, Contact> contacts_;
    std::vector<Collider2D*> scratch_;
    TypeMemo<Collider2D> collider_types_;
    std::vector<Shape2D> shapes_;
};

}  // namespace engine
