/*
 * Carries an object with the pointer and brings it home on release. A press stores the position,
 * scale and grip offset that the later drag and release work from, and isColide ties the three
 * together: the drag and the homeward part of the release do nothing once it is false. Release
 * switches the collider off, and OnMouseUpWokring, run on arrival or at once when there is no
 * glide, switches it on again and restores the resting look.
 */
#include "game/tools/DragTool.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/AudioManager.h"
#include "game/app/MainMenu.h"

namespace game {
namespace {

void play_sound(std::string_view name) {
    if (auto* a = AudioManager::instance.get()) a->Play(name);
}

void stop_sound(std::string_view name) {
    if (auto* a = AudioManager::instance.get()) a->Stop(name);
}

}  // namespace

void DragTool::reflect(engine::Reflector& r) {
    r.field("isColide", isColide);
    r.field("isTranslate", isTranslate);
    r.field("isAssembling", isAssembling);
    r.field("isAnimate", isAnimate);
    r.field("showIndicator", showIndicator);
    r.field("ind", ind);
    r.field("particlesOnTap", particlesOnTap);
    r.field("audioOnInteraction", audioOnInteraction);
    if (variant_.water) r.field("shower", shower);
    r.op("OnMouseUpWokring", [this] { OnMouseUpWokring(); });
}

void DragTool::start() { originalScale = object().local_scale(); }

engine::Vec3 DragTool::pointer_world() const {
    const engine::Vec2 screen = world().input().pointer_position();
    engine::Camera* cam = engine::Camera::main(world());
    // With no main camera, screen coordinates stand in for world ones.
    if (!cam) return {screen.x, screen.y, 0};
    return cam->screen_to_world(screen, 0);
}

void DragTool::set_animator(bool on) {
    if (!isAnimate) return;
    if (auto* anim = object().get_component<engine::Animator>()) anim->set_enabled(on);
}

void DragTool::on_pointer_down() {
    if (MainMenu::settingPanelCheck || settled) return;
    play_sound("tap");
    if (shower) play_sound("water");
    if (isColide) return;
    isColide = true;
    refused_by_.reset();

    if (auto* own = object().get_component<engine::SpriteRenderer>())
        own->set_sorting_order(variant_.drag_sorting_order);

    const engine::Vec3 p = pointer_world();
    // Keeps the grip point: a tool at (2, 1) pressed at (1.5, 1) has an offset of 0.5 in x, so a
    // pointer at (3, 2) puts it at (3.5, 2).
    offset = object().position() - p;
    originalPosition = object().position();
    // Read before the next line overwrites the scale; only x is kept, and an assembling tool gets
    // it back on all three axes.
    assemblingScale = object().local_scale().x;
    object().set_local_scale(originalScale);

    const auto renderers = object().get_components_in_children<engine::SpriteRenderer>();
    for (auto* sr : renderers) sr->set_color({1, 1, 1, 1});
    if (showIndicator && ind) ind->set_active(variant_.indicator_on_press);
    for (auto* sr : renderers) sr->set_sorting_layer_name(std::string(engine::kDragSortingLayer));
    set_animator(true);
    if (auto* ps = particlesOnTap.get()) ps->play();
    if (auto* src = audioOnInteraction.get()) {
        // Puts a fade still running from the last release out of date; otherwise it would pull
        // this volume down and then stop the sound.
        ++fade_generation_;
        src->set_volume(1);
        src->play();
    }
    ActionDownEvent.invoke();
}

void DragTool::on_pointer_drag() {
    // The settings flag is not tested here: a drag begun before the panel opened keeps following.
    if (!isColide) return;
    const engine::Vec3 p = pointer_world();
    object().set_position({p.x + offset.x, p.y + offset.y, 0});
    ActionMoveEvent.invoke();
}

void DragTool::on_pointer_up() {
    if (MainMenu::settingPanelCheck) return;
    // itemdrag1 tests both guards together before anything else.
    if (variant_.early_release_guard && !isColide) return;
    // Comes before the held test so that water also falls silent when a level took the tool while
    // the pointer was down.
    if (shower) stop_sound("water");
    // A consumed tool ends here, before the steps that would move it home and switch its collider
    // on.
    if (!isColide) return;

    // Let go on a target that did not take it: say so (before the collider goes off and the contact with it).
    auto* own = object().get_component<engine::Collider2D>();
    const engine::Collider2D* refused = refused_by_.get();
    const bool wrong = refused && own && refused->takes_part() && world().physics().in_contact(*own, *refused);
    refused_by_.reset();

    // Off while travelling back, so it can neither be picked up nor trigger a target.
    isColide = false;
    if (own) own->set_enabled(false);
    if (wrong) answer_wrong_drop();

    if (auto* ps = particlesOnTap.get()) ps->stop();
    if (auto* src = audioOnInteraction.get()) {
        // A press before the fade ends takes the sound back; the old fade then leaves it alone.
        auto source = audioOnInteraction;
        // If a release makes this 1, the next press makes the field 2, and callbacks holding 1 no
        // longer touch the source.
        const int gen = ++fade_generation_;
        auto self = ref_as<DragTool>();
        auto current = [self, gen] { return self && self->fade_generation_ == gen; };
        world()
            .tweens()
            .to([source] { return source ? source->volume() : 0.0f; },
                [source, current](float v) {
                    if (source && current()) source->set_volume(v);
                },
                0, 0.5f, src->life())
            .on_complete([source, current] {
                if (source && current()) source->stop();
            });
    }
    set_animator(false);

    if (isTranslate) {
        if (isAssembling)
            world().tweens().scale(object(), {assemblingScale, assemblingScale, assemblingScale}, 0.5f);
        auto self = ref_as<DragTool>();
        // The collider stays off until arrival, so a press during the glide cannot store a halfway
        // point as originalPosition.
        world().tweens().move(object(), originalPosition, 0.5f).on_complete([self] {
            if (self) self->OnMouseUpWokring();
        });
    } else {
        object().set_position(originalPosition);
        OnMouseUpWokring();
    }

    if (showIndicator && ind) ind->set_active(!variant_.indicator_on_press);
    // With isTranslate set, listeners run while the tool still has its way home ahead; otherwise
    // it is already there.
    ActionUpEvent.invoke();
}

void DragTool::refused_by(engine::Collider2D& target) {
    // Ignored unless the tool is held; a later refusal replaces the earlier one.
    if (isColide) refused_by_ = target.ref_as<engine::Collider2D>();
}

void DragTool::on_trigger_exit(engine::Collider2D& other) {
    // Leaving the target withdraws its refusal, so letting go elsewhere brings no shake.
    if (refused_by_.get() == &other) refused_by_.reset();
}

void DragTool::answer_wrong_drop() {
    play_sound("wrongdrop");
    if (auto* a = AudioManager::instance.get()) a->Vibrate();
    // Side to side and back to where it was, while it glides home.
    engine::GameObject& o = object();
    const float r = o.local_rotation();
    auto& tweens = world().tweens();
    auto self = ref_as<DragTool>();
    tweens.rotate_local(o, r + kShakeDegrees, kShakeStep).on_complete([self, r] {
        if (!self) return;
        // The middle swing covers 18 degrees, hence twice the time: from r = 0 the tool turns to
        // 9, -9 and 0 in 0.06, 0.12 and 0.06 s, 0.24 s in all, within the half-second glide.
        self->world().tweens().rotate_local(self->object(), r - kShakeDegrees, 2 * kShakeStep).on_complete([self, r] {
            if (self) self->world().tweens().rotate_local(self->object(), r, kShakeStep);
        });
    });
}

void DragTool::restore_layers() {
    for (auto* sr : object().get_components_in_children<engine::SpriteRenderer>())
        sr->set_sorting_layer_name(std::string(engine::kDefaultSortingLayer));
}

void DragTool::OnMouseUpWokring() {
    if (auto* col = object().get_component<engine::Collider2D>()) col->set_enabled(true);
    restore_layers();
    set_animator(false);
}

}  // namespace game
