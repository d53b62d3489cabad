#pragma once
// A level's stage on a small world names only its own stage panels in counter.panels; every other index the
// mask rows read gets a hidden stand-in here, as many as the rows need. A completed mask then passes the
// other levels' rows over as it does in the game, and a new row asks no fixture for one more entry.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/flow/counter.h"
#include "game/mask/MaskDispatch.h"

namespace test_support {

// How many entries counter.panels needs for every mask row to find its panel.
inline std::size_t mask_panel_count() {
    int n = 0;
    for (const auto& row : game::MaskDispatch::rows()) n = std::max(n, row.panel + 1);
    return static_cast<std::size_t>(n);
}

// Fills the empty entries of `c.panels`, and those up to mask_panel_count(), with hidden stand-ins.
inline void fill_stage_panels(engine::World& w, game::counter& c) {
    if (c.panels.size() < mask_panel_count()) c.panels.resize(mask_panel_count());
    engine::GameObject* others = nullptr;
    for (std::size_t i = 0; i < c.panels.size(); ++i) {
        if (c.panels[i]) continue;
        if (!others) {
            others = &w.create_object("Other levels' stages");
            others->set_active(false);
        }
        c.panels[i] = w.create_object("Stage" + std::to_string(i), others).ref();
    }
}

// The same for every counter in `w` (a stage file has one).
inline void fill_stage_panels(engine::World& w) {
    std::vector<game::counter*> counters;
    w.for_each_object([&](engine::GameObject& o) {
        if (auto* c = o.get_component<game::counter>()) counters.push_back(c);
    });
    for (game::counter* c : counters) fill_stage_panels(w, *c);
}

}  // namespace test_support
