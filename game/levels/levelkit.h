#pragma once
// What every level script does over and over: consume a dropped tool, count steps, switch hints, play
// effects and sounds by name and slot, switch box colliders, re-parent. Counts, gates and stage panels are
// the calling component's level's own (see state()); the hint and effect registries and the sound manager
// are the live singletons. A missing one or an empty slot is a scene fault, logged with the slot and skipped.
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

#include "engine/physics/collider2d.h"
#include "game/levels/drop_fwd.h"

namespace engine {
class Tween;
}  // namespace engine

namespace game {
class LevelState;
class StepChain;
}

namespace game::level {

// The consume contract: only a held tool (its `isColide` set) is taken; taking it clears `isColide` and
// switches its collider off, and the level owns its position from then on. False when it was not held.
bool consume(engine::GameObject& tool);
// The same for one tool kind: a step that names the tool's component (an `itemdrag2` for the tray, an
// `Itemdrag` for a slot) takes only a held tool of that kind.
template <class T>
bool consume_as(engine::GameObject& tool) {
    auto* drag = tool.get_component<T>();
    if (!drag || !drag->isColide) return false;
    drag->isColide = false;
    if (auto* c = tool.get_component<engine::Collider2D>()) c->set_enabled(false);
    return true;
}

// ---- guards: every order of play stays finishable ----

// The counts (before the drop) at which a step takes a drop. A drop outside them is refused: the part is
// not consumed and goes back when released, as it does from any place that does not take it.
struct Counts {
    int first = INT_MIN, last = INT_MAX;
    constexpr bool holds(int n) const { return n >= first && n <= last; }
};
inline constexpr Counts kAnyCount{};
constexpr Counts at_count(int n) { return {n, n}; }

// A gate that a delayed check tests: true exactly once, the first time it is asked with the count at `at`
// or past it (a quick second drop that pushed the count on before the check ran cannot make it miss).
// `name` tells the level's gates apart; the state lives on the level of `who` (see state()), so every copy
// of a controller shares it, no other level sees it, and it goes with the scene.
bool gate(const engine::Component& who, std::string_view name, int count, int at);
// Whether that gate of who's level has fired already.
bool gate_fired(const engine::Component& who, std::string_view name);

// A part now in place for good (fitted, or thrown into a tray): it can no longer be picked up, whatever
// switches its collider on later. unsettle() is for a later step that takes it out again.
void settle(engine::GameObject* part);
void unsettle(engine::GameObject* part);
bool settled(const engine::GameObject* part);

// `target` (a controller's own object) did not take the held `tool` that touched it: let go there, the tool
// answers with a shake and a soft sound. Nothing happens for a tool that is not held.
void refuse(engine::GameObject& tool, const engine::GameObject& target);

// Hint slot of `indications`.
engine::GameObject* hint_object(int slot);
void hint(int slot, bool on);
// Starts effect slot of `particles`.
void effect(int slot);
// Plays / stops a sound of the sound table by name.
void sound(std::string_view name);
void stop_sound(std::string_view name);

void set_box_collider(engine::GameObject* o, bool on);
void set_active(engine::GameObject* o, bool on);
void set_sorting_order(engine::GameObject* o, int order);
// Makes `o` a child of `parent`, keeping its world position.
void reparent(engine::GameObject& o, engine::GameObject& parent);
// Makes `o` a root of its scene, keeping its world position.
void detach(engine::GameObject& o);

// A dirt mask on or off: its mesh collider, its QuorinMasking and its terynaam together.
void set_mask(engine::GameObject* mask, bool on);

// The animator on `o` on or off; off keeps the pose it reached unless the animator resets on disable.
void set_animator(engine::GameObject* o, bool on);
// The sprite renderer on `o` on or off.
void set_sprite_renderer(engine::GameObject* o, bool on);
// Alpha of the sprite renderer's colour on `o` (0 without one, logged).
float alpha(engine::GameObject* o);
void set_alpha(engine::GameObject* o, float a);
// Tweens that alpha; null without a sprite renderer.
engine::Tween* fade(engine::GameObject& o, float alpha, float seconds);

// Tweens the orthographic size of counter.cameraToZoom; its end logs "Camera zoom complete!". Null (logged)
// when no camera is wired.
engine::Tween* zoom(float size, float seconds);
void zoom_complete();

// Removes every component of type T from `o` at the end of the frame.
template <class T>
void remove_component(engine::GameObject* o) {
    if (!o) return;
    for (T* c : o->get_components<T>()) o->world().destroy(*c);
}
// Adds a T to `o` now (awake and enable follow as for any new component).
template <class T>
T* add_component(engine::GameObject* o) {
    return o ? &o->add_component<T>() : nullptr;
}

// Slot `slot` of a reference array of `owner`; an empty or missing slot is logged with the owner's path
// and the field's name, and gives null.
engine::GameObject* slot(const std::vector<engine::Ref<engine::GameObject>>& field, int slot,
                         const engine::Component& owner, std::string_view field_name);
// A reference that outlives `o` safely (empty for null).
engine::Ref<engine::GameObject> keep(engine::GameObject* o);

// The state of the level `who` belongs to: the LevelState on its object or the nearest one above it.
// Null, logged with who's type and path, when it lies in no level.
LevelState* state(const engine::Component& who);

// The name of a level's main step count; a level with more than one names the others ("masks", "keys").
inline constexpr std::string_view kSteps = "steps";
// A step count of who's level. advance() adds one and gives the new value, -1 outside a level; count()
// reads it; count_field() is the count itself, for the one step that sets it (null outside a level).
std::int32_t* count_field(const engine::Component& who, std::string_view name = kSteps);
int advance(const engine::Component& who, std::string_view name = kSteps);
int count(const engine::Component& who, std::string_view name = kSteps);

// Stage panel `index` of who's level (its LevelState's `stages`); null, logged, without one.
engine::GameObject* stage_panel(const engine::Component& who, int index);
// Completed masks of who's level that come while its stage panel `stage` is active run `op` of `who`
// (the copy that bound last; a copy that is gone is never called). The level lists which stages take
// masks, their order and the count each one moves.
void on_mask(const engine::Component& who, int stage, std::string op);

// Turns a screw: the screw sound, and the driver and the screw animating together; op `check` of `who`
// runs when the turn is done (kScrewTurnTime), op `sound_again` (empty: none) halfway.
inline constexpr float kScrewTurnTime = 3.0f;
void turn_screw(engine::Component& who, engine::GameObject* driver, engine::GameObject* screw, std::string_view check,
                std::string_view sound_again);

// Taps a cover away: it takes no more taps and `chain` flies it along `path`, a leg every `leg_time`; the
// chain goes on from there.
void tap_away(StepChain& chain, engine::GameObject* cover, std::span<const engine::Vec2> path, float leg_time);

// While the settings panel is open taps do nothing.
bool settings_open();

// One step of the level done (a drop a step took, a mask rubbed clean, a tap on a tappable part): the HUD's
// step bar moves on. Nothing without a live bar.
void step_done();

// The end of a level: changescene's level-complete panel on (without Next after the level list's last
// level), effect 0, and the skip offer cleared. Once
// per play of a level: a second call (a check that ran twice, a spare part) does nothing.
void complete_level(const engine::Component& who);
// The skip offer's context while a level controller is enabled.
void register_skip(const engine::Component& owner, std::string_view identifier, std::string_view op);
void unregister_skip(const engine::Component& owner, std::string_view op);

// A drop table row: `tool` is the entering object's tag, `target` the tag of the controller's own object;
// with `held`, only a held tool counts and is consumed (see consume()); without, every contact counts.
// `take`, when set, is the consume of the tool component the row names (`&level::consume_as<itemdrag2>`).
// `counts`: the level's counts at which the row takes the drop (see Counts); a row outside them is passed
// over, and a drop no row takes is refused. `payload` (a landing point, say) goes to the step with the
// tool when the row has one; `log` is logged once a contact's tags match a row, before counts and consume.
template <class Self, class Payload>
struct Drop {
    static constexpr bool kHasPayload = !std::is_same_v<Payload, NoPayload>;
    using Step = std::conditional_t<kHasPayload, void (Self::*)(engine::GameObject& tool, const Payload&),
                                    void (Self::*)(engine::GameObject& tool)>;
    std::string_view tool, target;
    Step step;
    bool held = true;
    bool (*take)(engine::GameObject& tool) = nullptr;
    Counts counts = kAnyCount;
    Payload payload{};
    std::string_view log{};
};
// Runs the first row that matches the contact at `count`; false when none did (or the tool was not held).
template <class Self, class Table>
bool dispatch_drop(Self& self, const Table& table, engine::Collider2D& other, int count = 0);

template <class Self, class Table>
bool dispatch_drop(Self& self, const Table& table, engine::Collider2D& other, int count) {
    engine::GameObject& tool = other.object();
    const engine::GameObject& own = self.object();
    bool logged = false;
    for (const auto& d : table) {
        if (!tool.compare_tag(d.tool) || !own.compare_tag(d.target)) continue;
        if (!logged && !d.log.empty()) {
            engine::Log::info(d.log);
            logged = true;
        }
        if (!d.counts.holds(count)) continue;
        if (d.held && !(d.take ? d.take(tool) : consume(tool))) return false;
        if constexpr (std::remove_cvref_t<decltype(d)>::kHasPayload)
            (self.*d.step)(tool, d.payload);
        else
            (self.*d.step)(tool);
        step_done();
        return true;
    }
    refuse(tool, own);
    return false;
}

}  // namespace game::level
