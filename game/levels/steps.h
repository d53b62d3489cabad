#pragma once
// What the current step of a level takes, for whoever shows the next move (the idle hint). Each level
// controller adds one source to the scene's registry; a source is asked for its rows only when the next
// move is wanted, so the rows always follow the level's counts, colliders and settled parts of that moment.
// The drop rows are the controller's own drop table (the one that refuses what a step does not take).
//
// The registry is a component on an object of the active scene, made on first use: it goes with the scene.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/levels/levelkit.h"

namespace engine {
class World;
}

namespace game::level {

enum class MoveKind { Drag, Tap, Rub };

// One thing a step takes, before the live checks.
struct StepRow {
    MoveKind kind = MoveKind::Drag;
    // Drag: the part's tag and the target's tag, or the objects themselves when the row names them.
    std::string_view tool, target;
    engine::GameObject* from = nullptr;  // drag: the part; tap: what is tapped; rub: the mask
    engine::GameObject* to = nullptr;    // drag: the target
    // Drag by tag: the target must carry the controller that owns the row (a copy sits on each target).
    bool (*owns)(const engine::GameObject&) = nullptr;
    Counts counts = kAnyCount;
    int count = 0;  // the level's count now, read by the source
    // Further checks the level makes on the part and the target (empty: any of the tag).
    std::function<bool(const engine::GameObject&)> fits;
    std::function<bool(const engine::GameObject& part, const engine::GameObject& target)> lands;
};

template <class Self>
bool carries(const engine::GameObject& o) {
    return o.get_component<Self>() != nullptr;
}

// What a source fills in, in the order its level plays them: the first row that can be played wins.
class StepList {
public:
    // Every row of a controller's drop table, at the level's count `n`.
    template <class Self, class Table>
    void drops(const Table& table, int n) {
        for (const auto& d : table)
            rows_.push_back({MoveKind::Drag, d.tool, d.target, nullptr, nullptr, &carries<Self>, d.counts, n, {}, {}});
    }
    // The same checks for the row added last.
    void narrow_last(std::function<bool(const engine::GameObject&)> fits,
                     std::function<bool(const engine::GameObject&, const engine::GameObject&)> lands = {}) {
        if (rows_.empty()) return;
        rows_.back().fits = std::move(fits);
        rows_.back().lands = std::move(lands);
    }
    // The rows for parts of tag `tool` read another count of the level.
    void count_for(std::string_view tool, int n) {
        for (StepRow& r : rows_)
            if (r.kind == MoveKind::Drag && r.tool == tool) r.count = n;
    }
    // A drop of a part by tag onto a target by tag that carries the controller (a level's own row type).
    template <class Self>
    void drop(std::string_view tool, std::string_view target, Counts counts = kAnyCount, int n = 0) {
        rows_.push_back({MoveKind::Drag, tool, target, nullptr, nullptr, &carries<Self>, counts, n, {}, {}});
    }
    // The rows whose target has tag `target` take only a part that `fits` (as the level's drop check
    // does), and show it going to a target that `lands` (the place the step opened, of several that take it).
    void narrow(std::string_view target, std::function<bool(const engine::GameObject&)> fits,
                std::function<bool(const engine::GameObject&, const engine::GameObject&)> lands = {}) {
        for (StepRow& r : rows_)
            if (r.kind == MoveKind::Drag && r.target == target) {
                r.fits = fits;
                r.lands = lands;
            }
    }
    void tap(engine::GameObject* o, Counts counts = kAnyCount, int n = 0) {
        if (o) rows_.push_back({MoveKind::Tap, {}, {}, o, nullptr, nullptr, counts, n, {}, {}});
    }
    // Every tap target (TapTrigger) below `root`, in scene order.
    void taps_below(const engine::GameObject* root);
    void rub(engine::GameObject* mask, Counts counts = kAnyCount, int n = 0) {
        if (mask) rows_.push_back({MoveKind::Rub, {}, {}, mask, nullptr, nullptr, counts, n, {}, {}});
    }
    void rubs(const std::vector<engine::Ref<engine::GameObject>>& masks, Counts counts = kAnyCount, int n = 0) {
        for (const auto& m : masks) rub(m.get(), counts, n);
    }

    const std::vector<StepRow>& rows() const { return rows_; }
    void clear() { rows_.clear(); }

private:
    std::vector<StepRow> rows_;
};

// The next move: what to pick up (or tap, or rub) and where it goes.
struct NextMove {
    MoveKind kind = MoveKind::Drag;
    engine::Ref<engine::GameObject> from, to;
    bool at_once = false;  // its level shows it without waiting (a tutorial)
    bool operator==(const NextMove& o) const { return kind == o.kind && from == o.from && to == o.to; }
};

class Steps : public engine::Component {
public:
    using Source = std::function<void(StepList&)>;

    // Adds `owner`'s source under `key`, unless a live one has that key already (every copy of a level
    // controller may ask; the first one serves). `at_once`: the level is a tutorial, its moves show at once.
    void add(const engine::Component& owner, std::string key, Source source, bool at_once = false);

    // The first row of the live sources that can be played now: its part (or tap target, or mask) is on
    // the screen and can be taken (active, collider on, not settled), and its target takes drops.
    std::optional<NextMove> next_move() const;
    // Grows as the levels' counts do: a step was taken.
    long progress() const;
    // A level being played teaches: its moves show at once.
    bool teaches() const;

private:
    struct Entry {
        engine::Ref<engine::Component> owner;
        std::string key;
        Source source;
        bool at_once = false;
    };
    bool live(const Entry& e) const;
    std::vector<Entry> sources_;
    mutable StepList scratch_;
};

// The level `o` belongs to: its ancestor just below a root of the scene ("Levels/Oven" for an oven part).
const engine::GameObject* level_of(const engine::GameObject& o);
// The registry of the active scene, made on first use.
Steps& steps(engine::World& world);
// Whether a player could pick up `part` now, and whether `target` takes a drop now.
bool pickable(const engine::GameObject& part);
bool takes_drop(const engine::GameObject& target);
// The rubbing surface can still be painted.
bool rubbable(const engine::GameObject& mask);
// Where a finger takes or drops on `o`: its collider's centre, else its position.
engine::Vec2 point_of(const engine::GameObject& o);
// The object's point (its collider's centre, else its position) lies on the screen of the main camera.
bool on_screen(const engine::GameObject& o);

}  // namespace game::level
