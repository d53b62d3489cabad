// The idle hint over every level's walkthrough: at each input the walkthrough makes inside the level, the
// game is forked and left alone for the idle time; the hand must then point at what that input acts on
// (the dragged part and where it lands, the tapped object, the rubbed mask). A second fork with the hints
// turned off must show no hand, and the level's own hints must be the same in both.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/walkthrough.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/store/preferences.h"
#include "game/flow/IdleHint.h"
#include "game/flow/changescene.h"
#include "game/flow/indications.h"
#include "game/levels/steps.h"
#include "game/tools/DragTool.h"
#include "common/levels.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"
#include "tools/explore/child.h"
#include "tools/explore/walkthrough_file.h"

namespace {


// The idle time and a little more for the hand to be looked up.
constexpr int kIdleFrames = static_cast<int>(game::IdleHint::kDefaultDelay * 60) + 20;
// On the tutorial level the hand is up as soon as the move can be made: a few frames for the look-up.
constexpr int kAtOnceFrames = 8;

const char* kind_name(game::level::MoveKind k) {
    switch (k) {
        case game::level::MoveKind::Drag: return "drag";
        case game::level::MoveKind::Tap: return "tap";
        case game::level::MoveKind::Rub: return "rub";
    }
    return "?";
}

game::IdleHint* idle_hint(platform::Harness& h) { return h.world().find_component<game::IdleHint>(); }

std::string describe(const std::optional<game::level::NextMove>& m) {
    if (!m) return "no hint";
    std::string s = kind_name(m->kind);
    s += " " + (m->from ? m->from->path() : std::string("(gone)"));
    if (m->kind == game::level::MoveKind::Drag) s += " " + (m->to ? m->to->path() : std::string("(gone)"));
    return s;
}

// The level's own hints that are on.
std::string design_hints() {
    std::string out;
    if (const game::indications* reg = game::indications::instance.get())
        for (const auto& ref : reg->Indications)
            if (const engine::GameObject* o = ref.get(); o && o->active_in_hierarchy()) out += o->path() + ";";
    return out;
}

bool acts(platform::Harness& h, const std::vector<std::string>& c);

// Whether the hint shows the move of walkthrough command `c`; empty when it does, else what it shows.
std::string mismatch(platform::Harness& h, const std::vector<std::string>& c) {
    game::IdleHint* ih = idle_hint(h);
    if (!ih) return "no IdleHint in the scene";
    const auto& m = ih->shown();
    const engine::GameObject* hand = ih->hand();
    if (!m || !hand || !hand->active_in_hierarchy()) return "no hint";
    const engine::GameObject* subject = h.find(c[1]);
    const std::string kind = c[0] == "touch" ? "rub" : c[0] == "click" ? "tap" : c[0];
    bool ok = kind == kind_name(m->kind) && m->from.get() == subject;
    if (ok && m->kind == game::level::MoveKind::Drag) {
        const engine::GameObject* to = h.find(c[2]);
        const engine::GameObject* shown_to = m->to.get();
        // The target the drop lands on: the object named, or the collider under the point it is let go at.
        bool lands = shown_to == to;
        if (!lands && shown_to && to) {
            const engine::Camera* cam = engine::Camera::main(h.world());
            const engine::Vec3 at = cam ? cam->screen_to_world(h.screen_point(*to)) : to->position();
            const auto* col = shown_to->get_component<engine::Collider2D>();
            lands = col && col->contains(at.xy());
        }
        ok = lands;
    }
    return ok ? std::string() : describe(m);
}

constexpr const char* kSpare = "(acts on nothing)";
// A step that takes its parts in any order: the hint showed another of them.
const std::string kEquivalent = "(another move of the same step) ";

// Plays the move the hand shows (this fork is thrown away after): whether the level took it.
bool takes_the_hinted_move(platform::Harness& h) {
    const game::IdleHint* ih = idle_hint(h);
    if (!ih || !ih->shown()) return false;
    const game::level::NextMove m = *ih->shown();
    engine::GameObject* from = m.from.get();
    if (!from) return false;
    const long before = game::level::steps(h.world()).progress();
    switch (m.kind) {
        case game::level::MoveKind::Drag:
            if (!m.to) return false;
            h.drag(*from, *m.to);
            break;
        case game::level::MoveKind::Tap: h.tap(*from); break;
        case game::level::MoveKind::Rub: h.rub(*from, 5); break;
    }
    h.frames(120);
    return game::level::steps(h.world()).progress() > before || game::level::settled(from);
}

struct Probe {
    std::string hint_on;   // empty: the hint showed the walkthrough's move
    std::string hint_off;  // empty: no hand with the hints off
    std::string design_on, design_off;
};

// Runs `body` in a fork of the game; what it returns comes back through a pipe.
template <class F>
std::string in_fork(F&& body) {
    const explore::ChildResult r = explore::in_child(std::forward<F>(body));
    return r.error.empty() ? r.text : r.error;
}

// The player leaves the level alone for `frames`; when the skip offer opens meanwhile they answer No, as
// they would, and wait again (no hand shows under the offer).
void idle(platform::Harness& h, int frames) {
    h.frames(frames);
    const game::changescene* cs = game::changescene::instance.get();
    if (!cs || !cs->skip_popup_visible()) return;
    engine::GameObject* no = nullptr;
    for (int f = 0; f < 6 * 60 && !(no = h.find("SkipOffer/Box/No")); ++f) h.frame();
    for (int f = 0; f < 6 * 60 && no && !no->active_in_hierarchy(); ++f) h.frame();
    if (no && no->active_in_hierarchy()) h.click(*no);
    h.frames(frames);
}

Probe probe(platform::Harness& h, const std::vector<std::string>& c, int frames) {
    Probe p;
    // "status\ndesign hints"
    auto split = [](const std::string& s, std::string& status, std::string& design) {
        const std::size_t nl = s.find('\n');
        status = s.substr(0, nl);
        design = nl == std::string::npos ? "(the fork ended early)" : s.substr(nl + 1);
    };
    const std::string on = in_fork([&] {
        idle(h, frames);
        // Judged once the level has settled, as the hint is: a target may open while the part is carried.
        if (!acts(h, c)) return std::string(kSpare) + "\n" + design_hints();
        const std::string design = design_hints();
        std::string shows = mismatch(h, c);
        if (!shows.empty() && takes_the_hinted_move(h)) shows = kEquivalent + shows;
        return shows + "\n" + design;
    });
    split(on, p.hint_on, p.design_on);
    const std::string off = in_fork([&] {
        h.world().prefs().set_int(game::IdleHint::kPreference, 0);
        idle(h, frames);
        const game::IdleHint* ih = idle_hint(h);
        const bool hand = ih && ((ih->hand() && ih->hand()->active_in_hierarchy()) || ih->shown());
        const std::string shows = hand ? "a hand shows with the hints off: " + describe(ih->shown()) : "";
        return shows + "\n" + design_hints();
    });
    split(off, p.hint_off, p.design_off);
    return p;
}

// Whether the input acts on anything now: a drag of a part that can be picked up onto a target that takes
// drops, a tap on a live collider, a rub of dirt that is left. The walkthroughs have a few spare inputs
// (a wipe of a spot the last wipe's path already cleaned); they are steps of nothing.
bool acts(platform::Harness& h, const std::vector<std::string>& c) {
    engine::GameObject* o = h.find(c[1]);
    if (!o || !o->active_in_hierarchy()) return false;
    if (c[0] == "drag") {
        engine::GameObject* to = h.find(c[2]);
        return game::level::pickable(*o) && to && game::level::takes_drop(*to);
    }
    if (c[0] == "rub" || c[0] == "touch") return game::level::rubbable(*o);
    const auto* col = o->get_component<engine::Collider2D>();
    return col && col->takes_part();
}

bool in_level(platform::Harness& h, const explore::Command& c) {
    if (!c.input || c.words.size() < 2) return false;
    if (c.words[0] != "drag" && c.words[0] != "tap" && c.words[0] != "rub" && c.words[0] != "touch" &&
        c.words[0] != "click")
        return false;
    const engine::GameObject* o = h.find(c.words[1]);
    // A part a level set loose as a root of the scene is still one of its parts.
    return o && (o->path().rfind("Levels/", 0) == 0 || o->get_component<game::DragTool>());
}

class IdleHintCover : public ::testing::TestWithParam<game::LevelEntry> {};

TEST_P(IdleHintCover, PointsAtEveryLevelInputAfterTheIdleTime) {
    walkthrough::register_types_once();
    const std::string device = GetParam().name;
    explore::Walkthrough wt;
    std::string error;
    ASSERT_TRUE(explore::read_walkthrough(walkthrough::file(device), wt, error)) << error;
    // Preferences in memory and the SDKs with nothing on disk: the forks must not share a file.
    platform::HarnessOptions options;
    options.persistent_prefs = false;
    platform::Harness h(options);
    sdk::install(h.world(), {{}, std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    platform::ScriptRunner runner(h);
    // The first level teaches: its hand is up at once.
    const int frames = device == "phone" ? kAtOnceFrames : kIdleFrames;
    int steps = 0;
    std::string equivalent;
    std::vector<std::string> uncovered, spare;
    for (std::size_t i = 0; i < wt.commands.size(); ++i) {
        const explore::Command& c = wt.commands[i];
        if (i >= wt.first_level_input && in_level(h, c)) {
            const Probe p = probe(h, c.words, frames);
            const std::string where = device + ".txt:" + std::to_string(c.line) + ": " + c.text;
            if (p.hint_on == kSpare) {
                spare.push_back(std::to_string(c.line));
            } else if (p.hint_on.rfind(kEquivalent, 0) == 0) {
                ++steps;
                equivalent += " " + std::to_string(c.line);
            } else {
                ++steps;
                if (!p.hint_on.empty()) uncovered.push_back(where + "  -- the hint shows: " + p.hint_on);
            }
            if (!p.hint_off.empty()) ADD_FAILURE() << where << ": " << p.hint_off;
            EXPECT_EQ(p.design_on, p.design_off) << where << ": the level's own hints differ with the idle hint on";
        }
        const std::string err = runner.execute(c.words);
        ASSERT_TRUE(err.empty()) << device << ".txt:" << c.line << ": " << err;
    }
    ASSERT_GT(steps, 0);
    for (const std::string& u : uncovered) ADD_FAILURE() << u;
    std::string lines;
    for (const std::string& l : spare) lines += " " + l;
    std::printf("%s: the hint points at %d of %d steps%s%s%s%s\n", device.c_str(),
                steps - static_cast<int>(uncovered.size()), steps,
                equivalent.empty() ? "" : "; at another move the same step takes at lines:", equivalent.c_str(),
                spare.empty() ? "" : "; inputs that act on nothing, by line:", lines.c_str());
}

INSTANTIATE_TEST_SUITE_P(Levels, IdleHintCover, ::testing::ValuesIn(test_support::levels()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
