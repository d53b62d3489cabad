#pragma once
// Table rows the levels share beside the drop row: the row for a count, a part named by its slot in one of
// the controller's reference arrays, and a drop row that also names the part, the target copy and the gates
// (one-off steps and steps that wait for another).
#include <array>
#include <climits>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider2d.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"

namespace game::level {

// The row of `table` whose `count` is `count`; null when none is.
template <class Row, std::size_t N>
const Row* row_for(const std::array<Row, N>& table, int count) {
    for (const Row& r : table)
        if (r.count == count) return &r;
    return nullptr;
}

// Slot `slot` of the reference array `field` of a Self; without a field, any object is it.
template <class Self>
struct Piece {
    std::vector<engine::Ref<engine::GameObject>> Self::*field = nullptr;
    int slot = 0;
    bool is(const Self& self, const engine::GameObject& o) const {
        if (!field) return true;
        const auto& v = self.*field;
        return slot >= 0 && static_cast<std::size_t>(slot) < v.size() && v[static_cast<std::size_t>(slot)].get() == &o;
    }
};

// What a step takes: the tags, the level's count before the drop, the one part and the one target copy, the
// gate the step fires when it takes its drop (a step that does not count is taken once), and the gate that
// must have fired first. `take` is the consume of the row's tool component (null: consume()); `log` is
// logged when the row takes the drop, before consuming.
template <class Self>
struct PartDrop {
    std::string_view tool, target;
    void (Self::*step)(engine::GameObject& tool);
    Counts counts = kAnyCount;
    Piece<Self> part{}, place{};
    std::string_view once{}, after{};
    bool (*take)(engine::GameObject& tool) = nullptr;
    std::string_view log{};

    // Whether the row's gates let it take a drop now.
    bool open(const Self& self) const {
        return (once.empty() || !gate_fired(self, once)) && (after.empty() || gate_fired(self, after));
    }
};

// Runs the first row that takes the contact at `count`; a drop no row takes is refused and goes back.
template <class Self, class Table>
void dispatch_part_drop(Self& self, const Table& table, engine::Collider2D& other, int count) {
    engine::GameObject& tool = other.object();
    const engine::GameObject& own = self.object();
    for (const PartDrop<Self>& t : table) {
        if (!tool.compare_tag(t.tool) || !own.compare_tag(t.target) || !t.counts.holds(count)) continue;
        if (!t.part.is(self, tool) || !t.place.is(self, own) || !t.open(self)) continue;
        if (!t.log.empty()) engine::Log::info(t.log);
        if (!(t.take ? t.take(tool) : consume(tool))) return;
        if (!t.once.empty()) gate(self, t.once, 1, 1);
        (self.*t.step)(tool);
        step_done();
        return;
    }
    refuse(tool, own);
}

// The same rows for the idle hint, at the level's count `n`.
template <class Self, class Table>
void publish_part_drops(StepList& out, const Self& self, const Table& table, int n) {
    for (const PartDrop<Self>& t : table) {
        out.drop<Self>(t.tool, t.target, t.counts, n);
        out.narrow_last([&self, t](const engine::GameObject& part) { return t.part.is(self, part) && t.open(self); },
                        [&self, t](const engine::GameObject&, const engine::GameObject& to) { return t.place.is(self, to); });
    }
}

// A hint chain by the level's count: the first range that holds the count takes hint `off` (and `also_off`)
// down and puts hint `on` up. A relative range adds the count to `off` and `on`; `also_off` is a slot as
// it stands. kNoHint: none.
inline constexpr int kNoHint = INT_MIN;
struct HintRange {
    int from, to;
    int off, also_off, on;
    bool relative;
};
template <std::size_t N>
void hint_ranges(const std::array<HintRange, N>& chain, int count) {
    for (const HintRange& h : chain) {
        if (count < h.from || count > h.to) continue;
        const int base = h.relative ? count : 0;
        if (h.off != kNoHint) hint(base + h.off, false);
        if (h.also_off != kNoHint) hint(h.also_off, false);
        if (h.on != kNoHint) hint(base + h.on, true);
        return;
    }
}

}  // namespace game::level
