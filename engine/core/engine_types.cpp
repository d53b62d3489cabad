/*
 * Fills the registry behind TypeRegistry::get() with the engine's own component classes, pairing
 * each with a string. Component::type_name() asks the same registry, so this has to run before
 * anything relies on those names.
 */
#include "engine/core/engine_types.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

void register_engine_types() {
    // A new engine component needs its header included above and a line here. The string is
    // separate from the class name, so renaming the class leaves the registered name as it was. A
    // type that is never registered gets "" from type_name().
    TypeRegistry& r = TypeRegistry::get();
    // One line per type, sorted by name.
    r.add<Animator>("Animator");
    r.add<AudioSource>("AudioSource");
    r.add<BoxCollider2D>("BoxCollider2D");
    r.add<Button>("Button");
    r.add<Camera>("Camera");
    r.add<Canvas>("Canvas");
    r.add<CanvasScaler>("CanvasScaler");
    r.add<CircleCollider2D>("CircleCollider2D");
    r.add<EventSystem>("EventSystem");
    r.add<GraphicRaycaster>("GraphicRaycaster");
    r.add<Image>("Image");
    r.add<MeshCollider>("MeshCollider");
    r.add<MeshFilter>("MeshFilter");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<ParticleSystem>("ParticleSystem");
    r.add<RectTransform>("RectTransform");
    r.add<Rigidbody2D>("Rigidbody2D");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<Text>("Text");
}

}  // namespace engine
