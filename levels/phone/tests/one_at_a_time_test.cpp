// The one-at-a-time fitting rule ("broke" parts onto "collider1" targets) is not wired in the phone's own
// scene, so it runs here on a small world built the way such a scene would be: nine targets, each with a
// copy of the controller, and the parts that open up one after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/missing_lines.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/AudioManager.h"
#include "game/app/MainMenu.h"
#include "game/flow/LevelState.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"
#include "levels/phone/phonescene.h"
#include "game/tools/Itemdrag.h"

using engine::BoxCollider2D;
using engine::GameObject;
using engine::Vec3;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kTargets = 9;

bool collider_on(GameObject* o) { return o->get_component<BoxCollider2D>()->enabled(); }

class OneAtATime : public ::testing::Test {
protected:
    void SetUp() override {
        game::MainMenu::settingPanelCheck = false;
        world.set_build_list({{"Game", [this](engine::World& w) { build(w); }, {}}});
        world.load_scene_now(0);
        world.step(kFrame);
        // Count 14: the first part went in through its own slot.
        steps() = 14;
    }
    int& steps() { return level->count("steps"); }

    void build(engine::World& w) {
        auto& cam = w.create_object("Main Camera");
        cam.set_tag(std::string(engine::Camera::kMainCameraTag));
        cam.set_position({0, 0, -10});
        cam.add_component<engine::Camera>();

        auto& am = w.create_object("AudioManager").add_component<game::AudioManager>();
        for (const char* n : {"music", "tap", "allfixingitembacksound", "confetti"}) {
            game::Sound s;
            s.name = n;
            s.clip = std::make_shared<engine::AudioClip>(n, 0.5f);
            am.sounds.push_back(std::move(s));
        }

        auto& reg = w.create_object("Registries");
        reg.add_component<game::counter>();
        auto& hints = reg.add_component<game::indications>();
        for (int i = 0; i < 40; ++i) {
            auto& h = w.create_object("Hint" + std::to_string(i), &reg);
            h.set_active(false);
            hints.Indications.push_back(h.ref());
        }
        auto& fx = reg.add_component<game::particles>();
        for (int i = 0; i < 9; ++i)
            fx.actvivity.push_back(
                w.create_object("Effect" + std::to_string(i), &reg).add_component<engine::ParticleSystem>().ref_as<engine::ParticleSystem>());

        // The phone's own state on its root, which is its one stage; the targets and parts lie in it.
        auto& phone = w.create_object("Phone");
        level = &phone.add_component<game::LevelState>();
        level->stages = {phone.ref()};
        level->maskStages = {{phone.ref(), "steps"}};
        holder = &w.create_object("Holder", &phone);
        closing = &w.create_object("Closing", &phone);
        closing->set_position({20, 0, 0});
        closing->add_component<engine::SpriteRenderer>();
        std::vector<engine::Ref<GameObject>> empties, changes;
        for (int i = 0; i < kTargets; ++i) {
            // Targets in a row along y = 2, parts below them along y = -2.
            auto& t = w.create_object("Target" + std::to_string(i), &phone);
            t.set_tag("collider1");
            t.set_position({-8.0f + 2.0f * static_cast<float>(i), 2, 0});
            t.add_component<BoxCollider2D>().set_enabled(i == 0);
            targets.push_back(&t);
            auto& p = w.create_object("Part" + std::to_string(i), holder);
            p.set_tag("broke");
            p.set_position({-8.0f + 2.0f * static_cast<float>(i), -2, 0});
            p.add_component<engine::SpriteRenderer>();
            p.add_component<BoxCollider2D>().set_enabled(i == 0);
            p.add_component<game::Itemdrag>();
            parts.push_back(&p);
            empties.push_back(t.ref());
            changes.push_back(p.ref());
        }
        empties.push_back(closing->ref());
        for (GameObject* t : targets) {
            auto& c = t->add_component<game::phonescene>();
            c.Tools = {nullptr, nullptr, holder->ref()};
            c.EmptyParts = empties;
            c.ChangeParts = changes;
        }
    }

    engine::Vec2 screen(Vec3 p) { return engine::Camera::main(world)->world_to_screen(p); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    void seconds(double s) { step(static_cast<int>(s / kFrame + 0.5)); }
    // Press on the part, carry it over the target in a few steps, let go.
    void drop(GameObject* part, GameObject* target) {
        const Vec3 from = part->position(), to = target->position();
        world.input().feed_pointer_move(screen(from));
        world.input().feed_pointer_button(true);
        step();
        for (int k = 1; k <= 6; ++k) {
            world.input().feed_pointer_move(screen(lerp(from, to, static_cast<float>(k) / 6)));
            step();
        }
        world.input().feed_pointer_button(false);
        step();
    }

    engine::World world;
    game::LevelState* level = nullptr;
    GameObject* holder = nullptr;
    GameObject* closing = nullptr;
    std::vector<GameObject*> targets, parts;
};

TEST_F(OneAtATime, EachFittedPartOpensTheNextSlotAndTheLastBringsTheClosingPiece) {
    // Part k goes onto target k; counts 15 .. 23.
    for (int k = 0; k < kTargets; ++k) {
        drop(parts[k], targets[k]);
        const int count = 15 + k;
        EXPECT_EQ(steps(), count) << "part " << k;
        EXPECT_FALSE(collider_on(parts[k])) << "a fitted part is consumed";
        EXPECT_EQ(parts[k]->parent(), targets[k]) << "re-parented under the target that took it";
        seconds(0.6);
        const Vec3 landed = parts[k]->local_position();
        const engine::Vec2 want = count == 15 ? engine::Vec2{0.01f, -0.02f} : count == 16 ? engine::Vec2{0, 0.01f} : engine::Vec2{0, 0};
        EXPECT_NEAR(landed.x, want.x, 1e-4) << "count " << count;
        EXPECT_NEAR(landed.y, want.y, 1e-4) << "count " << count;
        if (count < 23) {
            const int next = count - 14;
            EXPECT_TRUE(collider_on(targets[next])) << "slot " << next << " of EmptyParts opens at " << count;
            EXPECT_TRUE(collider_on(parts[next])) << "slot " << next << " of ChangeParts opens at " << count;
            if (next + 1 < kTargets) {
                EXPECT_FALSE(collider_on(targets[next + 1]));
            }
        }
    }
    // At 23 the holder leaves first, and only then does the closing piece come.
    EXPECT_GT(holder->local_position().x, 1.0f);
    EXPECT_EQ(closing->local_position().x, 20.0f);
    EXPECT_FALSE(game::indications::instance->Indications[5]->active_self());
    seconds(1.0);
    EXPECT_NEAR(holder->local_position().x, 38.48f, 1e-3);
    EXPECT_NEAR(holder->local_position().y, -2.31f, 1e-3);
    seconds(0.6);
    EXPECT_NEAR(closing->local_position().x, 3.83f, 1e-3);
    EXPECT_NEAR(closing->local_position().y, -3.44f, 1e-3);
    EXPECT_EQ(closing->get_component<engine::SpriteRenderer>()->sorting_order(), 32);
    EXPECT_TRUE(game::indications::instance->Indications[5]->active_self());
    EXPECT_TRUE(collider_on(targets[8])) << "the copy that ran the closing actions switches its own box back on";
}

// A drop at a count the rule does not list is refused: nothing counts, the target stays open and the part
// goes back where it was picked up, to be fitted when its turn comes.
TEST_F(OneAtATime, ADropOutsideTheCountsIsRefusedAndThePartGoesBack) {
    steps() = 13;  // this drop would make 14: no step of the rule
    const Vec3 home = parts[0]->position();
    drop(parts[0], targets[0]);
    EXPECT_EQ(steps(), 13);
    EXPECT_TRUE(collider_on(targets[0])) << "a refused drop leaves the target open";
    EXPECT_EQ(parts[0]->parent(), holder);
    seconds(1.0);
    EXPECT_NEAR(parts[0]->position().x, home.x, 1e-4) << "back where it was picked up";
    EXPECT_NEAR(parts[0]->position().y, home.y, 1e-4);
    EXPECT_TRUE(collider_on(parts[0])) << "and can be picked up again";
    EXPECT_FALSE(collider_on(targets[1]));
    steps() = 14;
    drop(parts[0], targets[0]);
    EXPECT_EQ(steps(), 15) << "its turn";
}

// A scene that leaves a slot empty gets an error naming the field and the slot; the script goes on.
TEST_F(OneAtATime, AnEmptySlotIsNamedAndTheScriptGoesOn) {
    for (GameObject* t : targets) t->get_component<game::phonescene>()->Tools.clear();
    steps() = 22;
    missing_lines::Expected log;
    drop(parts[0], targets[0]);
    seconds(0.6);
    EXPECT_TRUE(log.contains("Tools slot 2 is empty")) << "the holder that should leave";
    seconds(0.6);
    EXPECT_NEAR(closing->local_position().x, 3.83f, 1e-3) << "the closing piece still comes";
    EXPECT_TRUE(game::indications::instance->Indications[5]->active_self());
}

}  // namespace
