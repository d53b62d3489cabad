// Every level's walkthrough, watched frame by frame: a hint that is on must never lie wholly under a picture
// the level drew after it (a part that was taken, a cover), or the player is pointed at nothing.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/world.h"
#include "engine/render/render_list.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/flow/indications.h"
#include "common/levels.h"
#include "common/walkthrough.h"
#include "sdk/sdk.h"

namespace {


// Axis-aligned bounds that start inverted, so the first point added sets all four edges and a rect
// with no points counts as empty.
struct ScreenRect {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void add(engine::Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Touching edges count as inside, so a cover of exactly the same size still hides the hint.
    bool inside(const ScreenRect& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
    bool empty() const { return x1 - x0 < 1 || y1 - y0 < 1; }
};

// The entry's renderer must already be known to be a SpriteRenderer with a sprite, since neither
// is checked here.
ScreenRect rect_of(const engine::RenderList::WorldEntry& e) {
    const auto& sr = static_cast<const engine::SpriteRenderer&>(*e.renderer);
    const engine::Sprite& sp = *sr.sprite();
    const engine::Vec2 size = sp.world_size(), pivot = sp.pivot();
    // The pivot is a fraction of the size: a 2 by 1 sprite with pivot (0.5, 0.5) has its lower
    // corner at (-1, -0.5).
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    ScreenRect r;
    // All four corners go through the transform, because under rotation two opposite ones would
    // not bound the picture.
    for (engine::Vec2 p : {engine::Vec2{x0, y0}, {x0 + size.x, y0}, {x0, y0 + size.y}, {x0 + size.x, y0 + size.y}})
        r.add(e.to_screen.apply(p));
    return r;
}

// An object counts as below itself, so a sprite on the hint's own object belongs to the hint.
bool below(const engine::GameObject& o, const engine::GameObject& ancestor) {
    for (const engine::GameObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

// Hints fully covered by a later, opaque world sprite that is not part of the hint, by hint path.
class CoverWatch {
public:
    explicit CoverWatch(platform::Harness& h) : h_(h) {}

    void frame() {
        // Only frames 5, 10, 15 and so on are examined; a cover that comes and goes between them
        // is not seen.
        if (++frames_ % 5) return;
        const game::indications* reg = game::indications::instance.get();
        if (!reg) return;
        std::vector<const engine::GameObject*> hints;
        for (const auto& ref : reg->Indications)
            if (const engine::GameObject* o = ref.get(); o && o->active_in_hierarchy()) hints.push_back(o);
        if (hints.empty()) return;
        engine::build_render_list(h_.world(), list_);
        const auto& entries = list_.scratch_entries;
        auto hint_of = [&](const engine::GameObject& o) -> const engine::GameObject* {
            for (const engine::GameObject* hnt : hints)
                if (below(o, *hnt)) return hnt;
            return nullptr;
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!dynamic_cast<const engine::SpriteRenderer*>(entries[i].renderer)) continue;
            const auto& sr = static_cast<const engine::SpriteRenderer&>(*entries[i].renderer);
            const engine::GameObject* hint = hint_of(sr.object());
            // Each sprite of a hint is judged on its own, so one covered child is enough to report
            // it; a nearly transparent one is skipped.
            if (!hint || sr.color().a <= 0.05f) continue;
            const ScreenRect r = rect_of(entries[i]);
            if (r.empty()) continue;
            // Later entries are drawn on top, so only those after i can cover it.
            for (std::size_t j = i + 1; j < entries.size(); ++j) {
                const auto* over = dynamic_cast<const engine::SpriteRenderer*>(entries[j].renderer);
                if (!over || over->color().a < 0.99f || hint_of(over->object())) continue;
                // A single sprite must contain the whole rect: two that hide half each are not
                // reported. The set keeps a pair once however many frames repeat it.
                if (r.inside(rect_of(entries[j])))
                    covered_.insert(hint->path() + " under " + over->object().path());
            }
        }
    }
    const std::set<std::string>& covered() const { return covered_; }

private:
    platform::Harness& h_;
    engine::RenderList list_;
    long frames_ = 0;
    std::set<std::string> covered_;
};

class HintCover : public ::testing::TestWithParam<game::LevelEntry> {};

TEST_P(HintCover, NoActiveHintLiesUnderWhatTheLevelPlaced) {
    walkthrough::register_types_once();
    platform::Harness h;
    sdk::install(h.world(), {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    CoverWatch watch(h);
    h.on_frame([&] { watch.frame(); });
    ASSERT_TRUE(walkthrough::play(h, walkthrough::file(GetParam().name)));
    // The callback refers to watch, which is destroyed before h, so it is cleared here.
    h.on_frame({});
    for (const std::string& c : watch.covered()) ADD_FAILURE() << c;
}

INSTANTIATE_TEST_SUITE_P(Levels, HintCover, ::testing::ValuesIn(test_support::levels()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
