/*
 * Reads the state of a running game so that a search can compare, steer and list what to try next.
 * One part boils the whole object tree, the level counts and the pending timers down to a single
 * number; another sums the counts into a progress figure. The move list comes from one walk over
 * the tree that sorts objects into parts, targets, taps and masks, then pairs them into script
 * lines that name objects by path. The remaining checks tell whether the complete panel or a popup
 * is showing and whether a part is still on its way home.
 */
#include "tools/explore/game_state.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/time/scheduler.h"
#include "engine/tween/tween.h"
#include "game/flow/IdleHint.h"
#include "game/flow/changescene.h"
#include "game/flow/LevelState.h"
#include "game/levels/StepLevel.h"
#include "game/levels/TapTrigger.h"
#include "game/mask/QuorinMasking.h"
#include "game/tools/DragTool.h"
#include "platform/sdl/harness.h"
#include "tools/explore/walkthrough_file.h"

namespace explore {

namespace {

using engine::Component;
using engine::GameObject;

// 64-bit FNV-1a. Each byte is xored in before the multiply, so the order of the calls is part of
// the result.
class Hash {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    // Hashes the raw bytes of v, so T must have no padding. The width counts too: a 1 passed as
    // int and a 1 passed as long give different results where their sizes differ.
    template <class T>
    void value(T v) {
        bytes(&v, sizeof v);
    }
    // Thousandths: a tween that ends where it began leaves no trace of float noise.
    void number(float f) { value(static_cast<std::int64_t>(std::llround(static_cast<double>(f) * 1000.0))); }
    // The length goes in first, so that "ab" then "c" does not hash like "a" then "bc".
    void text(const std::string& s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
    std::uint64_t get() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// Parent before children, in child order. A destroyed object is skipped with its whole subtree;
// inactive ones are still visited, so callers filter them if they need to.
void walk(GameObject& o, const std::function<void(GameObject&)>& f) {
    if (o.destroyed()) return;
    f(o);
    for (std::size_t i = 0; i < o.child_count(); ++i) walk(*o.child(i), f);
}

void walk_world(engine::World& w, const std::function<void(GameObject&)>& f) {
    for (GameObject* r : w.roots()) walk(*r, f);
}

// Matches only at the start of the path, so the "Levels" root itself does not count.
bool under_level(const GameObject& o) { return o.path().rfind("Levels/", 0) == 0; }

// Every level's own state (its counts), in scene order.
void for_each_level(engine::World& w, const std::function<void(const game::LevelState&)>& f) {
    walk_world(w, [&](GameObject& o) {
        if (const auto* s = o.get_component<game::LevelState>()) f(*s);
    });
}

// Scripts name objects by path. When two objects share a path, the lookup returns just one of
// them, and the other cannot be named in a move.
bool addressable(platform::Harness& h, GameObject& o) { return h.find(o.path()) == &o; }

// Strict: an object is not below itself.
bool below(const GameObject& o, const GameObject& ancestor) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

// The drop targets of the levels whose steps are a table (StepLevel): bare colliders that the table names.
std::set<const GameObject*> step_targets(engine::World& w) {
    std::set<const GameObject*> out;
    for (const game::StepLevel* l : w.find_components<game::StepLevel>())
        for (const game::LevelStep& s : l->steps)
            if (s.kind == game::LevelStep::Kind::Drop && s.target) out.insert(s.target.get());
    return out;
}

// The steps done by those levels; their counts live on them, not on the counter.
long steps_done(engine::World& w) {
    long n = 0;
    for (const game::StepLevel* l : w.find_components<game::StepLevel>()) n += l->steps_done();
    return n;
}

// A drop can only matter on an object that carries a piece of the game's own logic (a level's controller,
// a part holder, a target its level's step table names): not a bare picture with a collider, and not
// another loose part.
bool takes_drops(const GameObject& o) {
    for (const auto& c : o.components()) {
        const Component& comp = *c;
        // These types are passed over, not ruled out: a loose part that also carries another game
        // component still takes drops.
        if (dynamic_cast<const game::DragTool*>(&comp) || dynamic_cast<const game::TapTrigger*>(&comp) ||
            dynamic_cast<const game::LevelState*>(&comp))
            continue;
        // Relies on the Itanium name mangling of GCC and Clang, where a class in namespace game
        // has a type name starting with "N4game". Under another ABI nothing would match and only
        // step table targets would be left.
        if (std::string_view(typeid(comp).name()).rfind("N4game", 0) == 0) return true;
    }
    return false;
}

}  // namespace

// Tests a single point, not the object's extent. The far edges are outside: at width 800, x =
// 799.5 passes and 800 does not.
bool on_screen(platform::Harness& h, const GameObject& o) {
    const engine::Vec2 p = h.screen_point(o);
    const engine::Screen& sc = h.world().screen();
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(sc.width) && p.y < static_cast<float>(sc.height);
}

namespace {

bool collider_on(const GameObject& o) {
    const auto* c = o.get_component<engine::Collider2D>();
    return c && c->takes_part();
}

}  // namespace

std::uint64_t fingerprint(platform::Harness& h) {
    engine::World& w = h.world();
    Hash hash;
    // The idle hint's hand moves with the time since the last touch, which a try changes: it decides
    // nothing that can happen next.
    walk_world(w, [&](GameObject& o) {
        // Leaves out the hand object alone; walk still goes on to its children, whose hashed
        // positions are local and so do not follow the hand.
        if (!o.parent() && o.name() == game::IdleHint::kHandName) return;
        hash.text(o.name());
        hash.value(o.active_self());
        // With the parent-first order, the child count tells a nested object from a sibling of the
        // same name.
        hash.value(o.child_count());
        const engine::Vec3 p = o.local_position();
        hash.number(p.x);
        hash.number(p.y);
        const engine::Vec3 s = o.local_scale();
        hash.number(s.x);
        hash.number(s.y);
        hash.number(o.local_rotation());
        for (const auto& c : o.components()) {
            // hash_code may differ from one run of the program to the next, so compare
            // fingerprints only within a run and its forks.
            hash.value(typeid(*c).hash_code());
            hash.value(c->enabled());
            if (const auto* d = dynamic_cast<const game::DragTool*>(c.get())) hash.value(d->isColide);
            if (const auto* m = dynamic_cast<const game::QuorinMasking*>(c.get())) {
                hash.number(m->TotalPainted);
                hash.value(m->completed);
            }
        }
    });
    for_each_level(w, [&](const game::LevelState& s) {
        // A count still at 0 is the same state whether or not a step has read it yet.
        for (const auto& [name, v] : s.counts()) {
            if (v == 0) continue;
            hash.text(name);
            hash.value(v);
        }
    });
    hash.value(steps_done(w));
    // Just the numbers of pending calls, routines and tweens go in, not their remaining time.
    hash.value(w.scheduler().invoke_count());
    hash.value(w.scheduler().routine_count());
    hash.value(w.tweens().count());
    return hash.get();
}

// The panel is reached through the static scene instance, not through h. With no instance or no
// panel set, the answer is false.
bool panel_up(platform::Harness& h) {
    (void)h;
    const game::changescene* cs = game::changescene::instance.get();
    const GameObject* panel = cs ? cs->Levelcomplete.get() : nullptr;
    return panel && panel->active_in_hierarchy();
}

// Meaningful only when compared with an earlier value: counts of 2 and 3 plus 4 table steps give
// 9, and a rise in one count can hide an equal fall in another.
long progress(platform::Harness& h) {
    long sum = steps_done(h.world());
    for_each_level(h.world(), [&](const game::LevelState& s) {
        for (const auto& [name, v] : s.counts()) sum += v;
    });
    return sum;
}

// Taps come first, then drags, then rubs, each in scene order. One object may land in several
// lists, for instance as both part and target.
std::vector<Move> legal_moves(platform::Harness& h, bool rubs) {
    engine::World& w = h.world();
    std::vector<GameObject*> parts, targets, taps, masks;
    const std::set<const GameObject*> table_targets = step_targets(w);
    walk_world(w, [&](GameObject& o) {
        if (!o.active_in_hierarchy() || !under_level(o)) return;
        const bool on = collider_on(o) && on_screen(h, o);
        if (on) {
            if (auto* d = o.get_component<game::DragTool>(); d && d->enabled()) parts.push_back(&o);
            if (takes_drops(o) || table_targets.count(&o)) targets.push_back(&o);
            if (auto* t = o.get_component<game::TapTrigger>(); t && t->enabled()) taps.push_back(&o);
        }
        // Masks are found by their mesh collider, so this stands outside the Collider2D test
        // above.
        if (rubs) {
            auto* m = o.get_component<game::QuorinMasking>();
            auto* mc = o.get_component<engine::MeshCollider>();
            if (m && m->enabled() && mc && mc->enabled() && !m->completed && on_screen(h, o)) masks.push_back(&o);
        }
    });
    std::vector<Move> moves;
    std::set<GameObject*> named;
    // Remembers objects whose path leads back to them, since a target is asked about once per
    // part.
    auto ok = [&](GameObject* o) {
        if (named.count(o)) return true;
        if (!addressable(h, *o)) return false;
        named.insert(o);
        return true;
    };
    for (GameObject* t : taps)
        if (ok(t)) moves.push_back({"tap " + quote(t->path()), Move::Kind::Tap});
    for (GameObject* p : parts) {
        if (!ok(p)) continue;
        for (GameObject* t : targets) {
            // A part is not dropped on itself, its own children or its ancestors. Otherwise 3
            // parts and 4 targets give 12 drags.
            if (t == p || below(*t, *p) || below(*p, *t) || !ok(t)) continue;
            moves.push_back({"drag " + quote(p->path()) + " " + quote(t->path()), Move::Kind::Drag});
        }
    }
    for (GameObject* m : masks)
        if (ok(m)) moves.push_back({"rub " + quote(m->path()) + " 5", Move::Kind::Rub});
    return moves;
}

// True while a part's collider is off, it has not been marked isColide and it is away from its
// original position. The tween count covers the whole world, so a tween elsewhere also satisfies
// that condition.
bool returning(const GameObject& o) {
    const auto* d = o.get_component<game::DragTool>();
    const auto* c = o.get_component<engine::Collider2D>();
    return d && c && !c->enabled() && o.active_in_hierarchy() && !d->isColide &&
           o.world().tweens().count() > 0 && !(o.position() == d->originalPosition);
}

// Gives the script line that declines the offer, or an empty string when the button is not
// showing.
std::string popup_answer(platform::Harness& h) {
    for (const char* path : {"SkipOffer/Box/No"}) {
        GameObject* o = h.find(path);
        if (o && o->active_in_hierarchy()) return std::string("click ") + path;
    }
    return {};
}

// Looks at the popup's root, so it can be true while popup_answer is still empty because the
// button is inactive.
bool popup_open(platform::Harness& h) {
    GameObject* o = h.find("SkipOffer");
    return o && o->active_in_hierarchy();
}

}  // namespace explore
