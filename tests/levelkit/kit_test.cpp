// The level kit on small worlds: the step kinds a level script chains, the helpers it calls, animators
// that keep their pose, the falling body of the landing hop, mask rows bound to a controller, and the state
// each level keeps for itself.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/missing_lines.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"
#include "game/flow/LevelState.h"
#include "game/flow/counter.h"
#include "game/levels/StepChain.h"
#include "game/levels/TapTrigger.h"
#include "game/levels/levelkit.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/terynaam.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag1.h"
#include "game/tools/itemdrag2.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Builds a one-scene world in memory and checks level kit calls against it by stepping 60 Hz
// frames by hand. The Kit fixture makes a level root with a controller below it, a live counter
// that knows the camera, and a parent and child to animate; each test adds what else it needs.
// Tests set flags such as isColide directly and call pointer handlers themselves, so no pointer
// input is fed. Tweens, component starts and contacts need stepped frames, while dispatch, gate
// and count calls answer at once. Fault tests open a log capture before the call that should
// complain, then look for its text.
constexpr double kFrame = 1.0 / 60.0;

struct Owner : engine::Component {
    int calls = 0;
    void reflect(engine::Reflector& r) override { r.op("Hook", [this] { ++calls; }); }
};

// Shared world for the tests. The raw pointers are filled by the scene builder and point into
// objects the world owns, so they hold nothing before SetUp and go stale once a test destroys the
// object behind them.
class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        // The build list has to be set before the load, because loading scene 0 is what runs this
        // builder and fills the fixture's pointers.
        world.set_build_list({{"Stage", [this](engine::World& w) {
                                   GameObject& root = w.create_object("Level");
                                   level = &root.add_component<game::LevelState>();
                                   // The owner is created below the object that carries the
                                   // LevelState. That parentage is how a controller belongs to a
                                   // level: the parentless Stray in a later test gets "its level
                                   // is missing".
                                   owner = &w.create_object("Owner", &root).add_component<Owner>();
                                   GameObject& c = w.create_object("Counter");
                                   registry = &c.add_component<game::counter>();
                                   GameObject& cam = w.create_object("Camera");
                                   camera = &cam.add_component<engine::Camera>();
                                   // Zoom steps take their camera from the counter, so without
                                   // this reference a zoom reports a fault and finishes at once
                                   // instead of tweening.
                                   registry->cameraToZoom = camera->ref_as<engine::Camera>();
                                   parent = &w.create_object("Parent");
                                   a = &w.create_object("A", parent);
                                   a->add_component<engine::SpriteRenderer>();
                               },
                               {}}});
        world.load_scene_now(0);
        frames(1);  // the counter's first frame makes it the live one
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    // The cast truncates, so the added half rounds to the nearest frame: 0.55 s gives 33 frames
    // and 0.25 s gives 15, even if the division lands a hair below the whole number.
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

public:
    // Public because the read functions in the StepKind table are plain lambdas outside the class
    // and reach the camera through a Kit reference.
    engine::World world;
    game::LevelState* level = nullptr;
    Owner* owner = nullptr;  // a controller of that level
    game::counter* registry = nullptr;
    engine::Camera* camera = nullptr;
    GameObject* parent = nullptr;
    GameObject* a = nullptr;
};

// Each kind: set the world up, add the step, and read what it drives.
struct StepKind {
    const char* name;
    // Runs before the chain is built, so a case can give the parent a transform that makes world
    // and local values differ.
    std::function<void(GameObject& parent, GameObject& a)> setup;
    std::function<void(game::StepChain&, GameObject& a)> add;
    std::function<float(Kit&, GameObject& a)> read;
    // The start is compared only with the halfway reading, to prove movement; the end must be met
    // to within 0.001 once the tween is over.
    float start, end;
};

// Joins the world fixture with the parameter interface, so every case gets a freshly built world
// and no transform or zoom carries over.
class StepKinds : public Kit, public ::testing::WithParamInterface<StepKind> {};

TEST_P(StepKinds, ReachItsEndAndThenTheNextStepRuns) {
    const StepKind& k = GetParam();
    k.setup(*parent, *a);
    // The last step writes to this local by reference, so every frame that may run the step has to
    // be stepped inside this test body.
    bool next = false;
    game::StepChain chain(*owner);
    k.add(chain, *a);
    chain.act([&] { next = true; }).run();
    // The steps in the table last one second: 30 frames stop halfway, and 33 more make 63, three
    // past the 60 the tween takes. The spare frames keep rounding in the tween's clock from
    // deciding the result.
    seconds(0.5);
    EXPECT_FALSE(next) << "the next step waits for the tween";
    const float mid = k.read(*this, *a);
    EXPECT_GT(std::abs(mid - k.start), 1e-3f) << "it moves on the way";
    seconds(0.55);
    EXPECT_TRUE(next);
    EXPECT_NEAR(k.read(*this, *a), k.end, 1e-3f);
}

// The parent's offset separates world steps from local ones. With the parent at 30 degrees, a
// world rotation to 120 starts from 30, while a local one to 90 starts from 0 and would leave the
// child at 120 in the world. In MoveWorld the parent stands at x = 10, so reaching world x = 2
// means local x = -8. The case names become part of the test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StepKinds,
    ::testing::Values(
        StepKind{"RotateWorld", [](GameObject& p, GameObject&) { p.set_local_rotation(30); },
                 [](game::StepChain& c, GameObject& a) { c.rotate(&a, 120, 1); },
                 [](Kit&, GameObject& a) { return a.rotation(); }, 30, 120},
        StepKind{"RotateLocal", [](GameObject& p, GameObject&) { p.set_local_rotation(30); },
                 [](game::StepChain& c, GameObject& a) { c.rotate_local(&a, 90, 1); },
                 [](Kit&, GameObject& a) { return a.local_rotation(); }, 0, 90},
        StepKind{"MoveWorld", [](GameObject& p, GameObject&) { p.set_local_position({10, 0, 0}); },
                 [](game::StepChain& c, GameObject& a) { c.move_world(&a, {2, 3, 0}, 1); },
                 [](Kit&, GameObject& a) { return a.position().x; }, 10, 2},
        StepKind{"Fade", [](GameObject&, GameObject& a) { game::level::set_alpha(&a, 1); },
                 [](game::StepChain& c, GameObject& a) { c.fade(&a, 0.25f, 1); },
                 [](Kit&, GameObject& a) { return game::level::alpha(&a); }, 1, 0.25f},
        StepKind{"Zoom", [](GameObject&, GameObject&) {},
                 [](game::StepChain& c, GameObject&) { c.zoom(4, 1); },
                 [](Kit& k, GameObject&) { return k.camera->orthographic_size(); }, 5.4f, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The rotation takes 1 s and the scale 0.5 s. After 33 frames the scale is over and the action has
// run, though the rotation has about 27 frames left; 30 more carry it past its end at frame 60.
TEST_F(Kit, AlongsideGoesOnWhenTheTweenItRunsBesideEnds) {
    bool next = false;
    game::StepChain(*owner).rotate(a, 90, 1).alongside().scale(a, {2, 2, 1}, 0.5f).act([&] { next = true; }).run();
    seconds(0.55);
    EXPECT_TRUE(next) << "the step after the scale runs when the scale ends";
    EXPECT_LT(a->rotation(), 89.0f) << "the rotation is still under way";
    seconds(0.5);
    EXPECT_NEAR(a->rotation(), 90, 1e-3f);
}

TEST_F(Kit, ZoomLogsItsEndAndAMissingCameraIsAFault) {
    engine::LogCapture log;
    game::StepChain(*owner).zoom(5, 0.2f).run();
    seconds(0.3);
    EXPECT_TRUE(log.contains("Camera zoom complete!"));
    // Clearing the reference leaves the camera object alive, so the fault comes from the counter
    // having no camera to offer.
    registry->cameraToZoom = {};
    missing_lines::Expected missing;
    bool next = false;
    game::StepChain(*owner).zoom(3, 0.2f).act([&] { next = true; }).run();
    // No frame is stepped between run and this check: the failed zoom must pass control on inside
    // run itself, or a level with no camera would hang on that step.
    EXPECT_TRUE(next) << "a zoom without a camera is done at once";
    EXPECT_TRUE(missing.contains("no camera to zoom"));
}

TEST_F(Kit, DetachKeepsTheWorldPositionAndAnimatorsOffKeepTheirPose) {
    // The parent at x = 3 and the child at local x = 1 give world x = 4. Had detach kept the local
    // position instead, the child would jump to 1.
    parent->set_local_position({3, 1, 0});
    a->set_local_position({1, 1, 0});
    game::level::detach(*a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_NEAR(a->position().x, 4, 1e-4f);

    engine::AnimState turn;
    turn.name = "turn";
    turn.rotation_times = {0, 1};
    turn.rotations = {0, 360};
    auto& anim = a->add_component<engine::Animator>();
    anim.states = {turn};
    anim.default_state = "turn";
    // Switched off first, so that the turning seen below can only come from set_animator switching
    // it on.
    anim.set_enabled(false);
    game::level::set_animator(a, true);
    // A quarter of a one-second full turn is about 90 degrees; the check asks for just over 45,
    // leaving room for a frame of start-up.
    seconds(0.25);
    const float turned = a->local_rotation();
    EXPECT_GT(turned, 45.0f);
    game::level::set_animator(a, false);
    frames(2);
    EXPECT_FLOAT_EQ(a->local_rotation(), turned) << "the screw stays where it turned to";
}

TEST_F(Kit, ATapTargetBecomesDraggable) {
    a->add_component<engine::BoxCollider2D>();
    a->add_component<game::TapTrigger>();
    // Removal and addition happen in the same frame, as in a level script. The frame stepped
    // afterwards lets the new component start, and by then the old one must be gone.
    game::level::remove_component<game::TapTrigger>(a);
    auto* drag = game::level::add_component<game::itemdrag1>(a);
    frames(1);
    EXPECT_EQ(a->get_component<game::TapTrigger>(), nullptr);
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->started());
}

// The two refusals come first because a successful take changes the state: it clears isColide and
// switches the collider off. A refusal must leave both untouched, or a part dropped on the wrong
// target would be lost to the player.
TEST_F(Kit, AToolOfTheNamedKindIsTakenOnlyWhileHeld) {
    auto& collider = a->add_component<engine::BoxCollider2D>();
    auto& drag = a->add_component<game::itemdrag2>();
    frames(1);
    EXPECT_FALSE(game::level::consume_as<game::itemdrag2>(*a)) << "not held";
    // Setting the flag by hand stands for a press, since isColide is what marks a tool as held.
    drag.isColide = true;
    EXPECT_FALSE(game::level::consume_as<game::Itemdrag>(*a)) << "another kind of tool";
    EXPECT_TRUE(drag.isColide);
    EXPECT_TRUE(collider.enabled());
    EXPECT_TRUE(game::level::consume_as<game::itemdrag2>(*a));
    EXPECT_FALSE(drag.isColide);
    EXPECT_FALSE(collider.enabled());
}

// A drop table: tags pick the row, the row's tool kind decides whether a held tool is taken.
struct Dropper : engine::Component {
    std::vector<std::string> ran;
    void into_tray(GameObject& t) { ran.push_back("tray " + t.name()); }
    void wiped(GameObject& t) { ran.push_back("wiped " + t.name()); }
};

TEST_F(Kit, DropRowsMatchByTagsAndTakeOnlyTheirKindOfTool) {
    // The cells row asks for a held itemdrag2 through its take function; the cloth row has none,
    // so its tool needs no drag component at all and can land again and again.
    static const std::array<game::level::Drop<Dropper>, 2> kDrops{{
        {"cells", "tray", &Dropper::into_tray, true, &game::level::consume_as<game::itemdrag2>},
        {"cloth", "tray", &Dropper::wiped, false},
    }};
    GameObject& tray = world.create_object("Tray");
    tray.set_tag("tray");
    auto& target = tray.add_component<Dropper>();
    auto& part = world.create_object("Part");
    part.set_tag("cells");
    auto& col = part.add_component<engine::BoxCollider2D>();
    auto& drag = part.add_component<game::itemdrag2>();
    GameObject& cloth = world.create_object("Cloth");
    cloth.set_tag("cloth");
    auto& cloth_col = cloth.add_component<engine::BoxCollider2D>();
    frames(1);

    EXPECT_FALSE(game::level::dispatch_drop(target, kDrops, col)) << "not held";
    drag.isColide = true;
    EXPECT_TRUE(game::level::dispatch_drop(target, kDrops, col));
    EXPECT_FALSE(drag.isColide) << "consumed";
    EXPECT_TRUE(game::level::dispatch_drop(target, kDrops, cloth_col)) << "a row without a tool takes every contact";
    EXPECT_TRUE(game::level::dispatch_drop(target, kDrops, cloth_col));
    EXPECT_EQ(target.ran, (std::vector<std::string>{"tray Part", "wiped Cloth", "wiped Cloth"}));
    // The cloth is unchanged and matched a moment ago; only the target's tag differs now, so the
    // refusal must come from that side of the row.
    tray.set_tag("dust");
    EXPECT_FALSE(game::level::dispatch_drop(target, kDrops, cloth_col)) << "the target's tag decides too";
}

// The guards that keep every order of play finishable.
TEST_F(Kit, ARowTakesADropOnlyAtItsCountsAndARefusedPartAnswersWhenLetGoThere) {
    // The braces at the end are the counts at which the row is open, from 2 to 3. The loop below
    // tries 1 and 4, the nearest counts outside on either side.
    static const std::array<game::level::Drop<Dropper>, 1> kDrops{{
        {"cells", "tray", &Dropper::into_tray, true, nullptr, {2, 3}},
    }};
    GameObject& tray = world.create_object("Tray");
    tray.set_tag("tray");
    tray.add_component<engine::BoxCollider2D>();
    auto& target = tray.add_component<Dropper>();
    auto& part = world.create_object("Part");
    part.set_tag("cells");
    auto& col = part.add_component<engine::BoxCollider2D>();
    auto& drag = part.add_component<game::Itemdrag>();
    // The contact has to exist before the release further down, because the refused part's answer
    // depends on being let go on the tray.
    frames(2);  // in contact with the tray
    drag.isColide = true;
    for (int count : {1, 4}) EXPECT_FALSE(game::level::dispatch_drop(target, kDrops, col, count)) << count;
    EXPECT_TRUE(drag.isColide) << "refused: not consumed";
    EXPECT_TRUE(col.enabled());
    EXPECT_TRUE(target.ran.empty());

    // Let go on the tray that refused it: a shake there and back, and it goes home.
    drag.on_pointer_up();
    frames(3);
    EXPECT_NE(part.local_rotation(), 0.0f) << "shaking";
    seconds(0.5);
    EXPECT_EQ(part.local_rotation(), 0.0f) << "back as it was";

    drag.isColide = true;
    EXPECT_TRUE(game::level::dispatch_drop(target, kDrops, col, 2));
    EXPECT_EQ(target.ran, (std::vector<std::string>{"tray Part"}));
}

// A gate call both asks and records: the first call at or past the threshold returns true and
// marks the gate as fired, so these lines depend on their order. With a threshold of 27, a count
// of 26 is too early, 28 fires although 27 was skipped, and 28 again or 29 stays quiet.
TEST_F(Kit, AGateFiresOnceAtOrPastItsCount) {
    EXPECT_FALSE(game::level::gate(*owner, "t:done", 26, 27));
    EXPECT_TRUE(game::level::gate(*owner, "t:done", 28, 27)) << "passed over by a quick second drop";
    EXPECT_FALSE(game::level::gate(*owner, "t:done", 28, 27)) << "the second check of the same count";
    EXPECT_FALSE(game::level::gate(*owner, "t:done", 29, 27));
    EXPECT_TRUE(game::level::gate_fired(*owner, "t:done"));
    EXPECT_TRUE(game::level::gate(*owner, "t:other", 27, 27)) << "each gate by its name";
    EXPECT_TRUE(level->fired("t:done")) << "kept by the level";
}

TEST_F(Kit, ASettledPartCanNeverBePickedUpOrTakenAgain) {
    auto& col = a->add_component<engine::BoxCollider2D>();
    auto& drag = a->add_component<game::Itemdrag>();
    frames(1);
    game::level::settle(a);
    // With the collider on again and, further down, the held flag forced, the settled mark is the
    // one thing left that can refuse the part.
    col.set_enabled(true);  // a later step switches its collider on for its own reasons
    drag.on_pointer_down();
    EXPECT_FALSE(drag.isColide) << "a press does not pick it up";
    drag.isColide = true;
    EXPECT_FALSE(game::level::consume(*a));
    game::level::unsettle(a);
    EXPECT_TRUE(game::level::consume(*a)) << "a step that takes it out again";
}

TEST_F(Kit, AStagePanelComesFromTheCallersLevelAndAMissingOneIsAFault) {
    // One stage is listed, so index 0 is the last valid one and index 1 is the first past the end,
    // which must give null and a log line naming the level.
    level->stages = {parent->ref()};
    EXPECT_EQ(game::level::stage_panel(*owner, 0), parent);
    missing_lines::Expected log;
    EXPECT_EQ(game::level::stage_panel(*owner, 1), nullptr);
    EXPECT_TRUE(log.contains("stage 1 of Level is missing"));
}

TEST_F(Kit, AMaskSwitchesItsThreePartsTogether) {
    world.create_object(std::string(engine::EventSystem::kObjectName)).add_component<engine::EventSystem>();
    GameObject& mask = world.create_object("Mask", parent);
    mask.add_component<engine::MeshFilter>();
    mask.add_component<engine::MeshRenderer>();
    auto& collider = mask.add_component<engine::MeshCollider>();
    auto& painter = mask.add_component<game::QuorinMasking>();
    auto& handler = mask.add_component<game::terynaam>();
    game::level::set_mask(&mask, false);
    // Or is used for off and and for on, so a single part that did not follow the switch fails
    // either check.
    EXPECT_FALSE(collider.enabled() || painter.enabled() || handler.enabled());
    game::level::set_mask(&mask, true);
    EXPECT_TRUE(collider.enabled() && painter.enabled() && handler.enabled());
    missing_lines::Expected log;
    // The parent has none of the three components, which makes it an object that set_mask has to
    // report.
    game::level::set_mask(parent, false);
    EXPECT_TRUE(log.contains("is not a whole mask"));
}

TEST_F(Kit, MaskRowsCallTheirControllerOnlyWhileItLives) {
    // Only the first stage is live: shown; the second is hidden.
    GameObject& hidden = world.create_object("Hidden", &level->object());
    hidden.set_active(false);
    level->stages = {parent->ref(), hidden.ref()};
    // The hidden stage's row comes first on purpose: taking the first row would count "masks", so
    // the result proves that the row is picked by which stage is showing. The bare count read
    // below is the "steps" one.
    level->maskStages = {{hidden.ref(), "masks"}, {parent->ref(), "steps"}};
    game::level::on_mask(*owner, 0, "Hook");
    level->mask_completed();
    EXPECT_EQ(owner->calls, 1);
    EXPECT_EQ(game::level::count(*owner), 1) << "the shown stage's row counts steps";
    EXPECT_EQ(game::level::count(*owner, "masks"), 0) << "the hidden stage's row counts nothing";
    // The binding made by on_mask outlives the controller. After the next frame the owner pointer
    // is stale and must not be read, so the test looks at the log instead of the call count.
    world.destroy(owner->object());
    frames(1);
    missing_lines::Expected log;
    level->mask_completed();
    EXPECT_TRUE(log.contains("a controller that is gone"));
}

TEST_F(Kit, AStageThatTakesNoMasksAndAControllerInNoLevelAreFaults) {
    level->stages = {parent->ref()};
    engine::LogCapture log;
    game::level::on_mask(*owner, 0, "Hook");
    EXPECT_TRUE(log.contains("which no maskStages row names"));
    auto& stray = world.create_object("Stray").add_component<Owner>();
    missing_lines::Expected missing;
    // The advance returns -1, which no real count can be, and the gate stays shut although its
    // count of 1 meets the threshold of 1: without a level there is nowhere to record that it
    // fired.
    EXPECT_EQ(game::level::advance(stray), -1);
    EXPECT_FALSE(game::level::gate(stray, "t:done", 1, 1));
    EXPECT_TRUE(missing.contains("Stray: its level is missing"));
}

// Two levels in one world: each keeps its own counts and gates, and a completed mask of one reaches only
// its own stages and controllers, even while both levels' stages show.
TEST_F(Kit, TwoLevelsKeepTheirStateApart) {
    // Both levels use the same object names, "Owner" and "Stage", and later the same gate and
    // count names, so any lookup by name across the whole world would mix them up.
    GameObject& other_root = world.create_object("Other");
    auto& other = other_root.add_component<game::LevelState>();
    auto& other_owner = world.create_object("Owner", &other_root).add_component<Owner>();
    GameObject& stage = world.create_object("Stage", &level->object());
    GameObject& other_stage = world.create_object("Stage", &other_root);
    level->stages = {stage.ref()};
    level->maskStages = {{stage.ref(), "masks"}};
    other.stages = {other_stage.ref()};
    other.maskStages = {{other_stage.ref(), "masks"}};
    game::level::on_mask(*owner, 0, "Hook");
    game::level::on_mask(other_owner, 0, "Hook");

    EXPECT_EQ(game::level::advance(*owner), 1);
    EXPECT_EQ(game::level::advance(*owner), 2);
    EXPECT_EQ(game::level::advance(other_owner), 1) << "the other level counts from its own start";
    EXPECT_EQ(game::level::count(*owner), 2);
    EXPECT_EQ(game::level::advance(*owner, "keys"), 1) << "a second count of the same level";
    EXPECT_EQ(game::level::count(other_owner, "keys"), 0);

    EXPECT_TRUE(game::level::gate(*owner, "parts in", 2, 2));
    EXPECT_FALSE(game::level::gate_fired(other_owner, "parts in")) << "a gate of one level is not another's";
    EXPECT_TRUE(game::level::gate(other_owner, "parts in", 1, 1));
    // This level's gate fired at 2, and the other level firing its own gate of that name in
    // between must not open it again.
    EXPECT_FALSE(game::level::gate(*owner, "parts in", 3, 2));

    EXPECT_EQ(game::level::stage_panel(other_owner, 0), &other_stage);
    level->mask_completed();
    EXPECT_EQ(owner->calls, 1);
    EXPECT_EQ(other_owner.calls, 0) << "the other level heard nothing";
    EXPECT_EQ(game::level::count(*owner, "masks"), 1);
    EXPECT_EQ(game::level::count(other_owner, "masks"), 0);
}

// The landing hop: a body sleeps until it is given a velocity, rises, falls and lands on a solid collider.
class Hop : public Kit {
protected:
    void SetUp() override {
        // The base set-up must come first, since it loads the scene into which these objects are
        // added.
        Kit::SetUp();
        body_object = &world.create_object("Button");
        body_object->set_position({0, 1, 0});
        auto& own = body_object->add_component<engine::BoxCollider2D>();
        own.size = {0.4f, 0.2f};
        body = &body_object->add_component<engine::Rigidbody2D>();
        floor = &world.create_object("Floor");
        floor->set_position({0, -1, 0});
        auto& f = floor->add_component<engine::BoxCollider2D>();
        f.size = {4, 1};
        f.is_trigger = false;
        frames(1);
    }
    GameObject* body_object = nullptr;
    engine::Rigidbody2D* body = nullptr;
    GameObject* floor = nullptr;
};

TEST_F(Hop, ASleepingBodyStaysAndAHopLandsOnTheFloor) {
    seconds(1);
    EXPECT_FLOAT_EQ(body_object->position().y, 1) << "no velocity, no fall";
    body->set_velocity({0, 10});
    float highest = 0;
    // The limit of 240 frames, four seconds, ends the loop for a body that never lands; the awake
    // check below then fails instead of the test hanging.
    for (int i = 0; i < 240 && body->is_awake(); ++i) {
        frames(1);
        highest = std::max(highest, body_object->position().y);
    }
    // The peak of a throw is v * v / (2 * g) above the start, here 100 / (2 * g) above 1. At 10
    // units per second the body covers about 0.17 in a frame, so a tolerance of 0.2 allows for
    // motion in whole frames.
    EXPECT_NEAR(highest, 1 + 100 / (2 * engine::Rigidbody2D::kGravity), 0.2f);
    EXPECT_FALSE(body->is_awake()) << "it landed";
    // The floor's top at -0.5 plus half the body's height, 0.1, puts its centre at -0.4.
    EXPECT_NEAR(body_object->position().y, -0.5f + 0.1f, 1e-3f) << "its bottom rests on the floor's top";
}

TEST_F(Hop, ATriggerIsNoFloor) {
    floor->get_component<engine::BoxCollider2D>()->is_trigger = true;
    body->set_velocity({0, 1});
    seconds(2);
    EXPECT_TRUE(body->is_awake());
    // The floor's box ends at y = -1.5, so a body below -5 has gone right through it.
    EXPECT_LT(body_object->position().y, -5.0f);
}

}  // namespace
