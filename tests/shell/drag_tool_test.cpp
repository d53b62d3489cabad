/*
 * Runs the drag tools through whole gestures in a headless world and checks position, collider,
 * sprite layer, sound and indicator after each one. A scene holds one tool with a child sprite and
 * one target; the tool variant and its settings are chosen per test and applied while the scene is
 * built, before its first frame. Tests then press, drag and release, each costing one frame of
 * 1/60 s, so timing checks count those frames as well as the explicit waits. The flag isColide
 * links both sides: a press sets it, and a release or a consuming target clears it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag1.h"
#include "game/tools/itemdrag2.h"
#include "shell_world.h"

using engine::BoxCollider2D;
using engine::GameObject;
using engine::SpriteRenderer;
using engine::Vec3;
using game::DragTool;
using game::MainMenu;
using shell_test::ShellWorld;

namespace {

// A target's side of the consume contract, as every level controller does it.
struct Target : engine::Component {
    // Matches the tag the scene gives its tool; other tags are ignored.
    std::string wants = "screwdriver";
    int consumed = 0;
    void on_trigger_enter(engine::Collider2D& other) override {
        if (!other.object().compare_tag(wants)) return;
        auto* tool = other.object().get_component<DragTool>();
        // Only a held tool counts. One that overlaps the target after isColide has been cleared,
        // for example on its way home, is not consumed.
        if (!tool || !tool->isColide) return;
        // Clearing the flag ends the drag and tells the later release that the tool is taken; the
        // disabled collider keeps it from being picked up until the level enables it again.
        tool->isColide = false;
        other.set_enabled(false);
        ++consumed;
    }
};

// The z of 0.3 is deliberate: a held tool is moved at z = 0, so getting 0.3 back proves that the
// whole home position is restored.
constexpr Vec3 kToolAt{2, 1, 0.3f};
constexpr Vec3 kTargetAt{-4, -2, 0};

using AddTool = std::function<DragTool&(GameObject&)>;

// Returns the variant as its base type, so one scene can build any of them; setup code that needs
// a variant's own field has to cast back.
template <class T>
DragTool& add_plain(GameObject& o) {
    return o.add_component<T>();
}

struct Scene {
    // Passing {} for add gives an empty function, which the build step replaces with Itemdrag.
    // That lets a test supply setup alone.
    explicit Scene(AddTool add = add_plain<game::Itemdrag>, std::function<void(DragTool&)> setup = {})
        : shell([&](engine::World& w) {
              auto& o = w.create_object("Tool");
              o.set_tag("screwdriver");
              o.set_position(kToolAt);
              o.add_component<SpriteRenderer>();
              o.add_component<BoxCollider2D>();
              auto& tip = w.create_object("Tip", &o);
              // Starts red and half transparent so that the change to opaque white on a press can
              // be seen on a child sprite too.
              tip.add_component<SpriteRenderer>().set_color({1, 0, 0, 0.5f});
              auto& indicator = w.create_object("Indicator");
              indicator.set_active(false);
              auto& own = o.add_component<engine::AudioSource>();
              // At 5 s the clip outlasts every test that plays it, so a stopped source means the
              // tool stopped it, not that the clip ran out.
              own.set_clip(std::make_shared<engine::AudioClip>("buzz", 5.0f));
              tool = add ? &add(o) : &add_plain<game::Itemdrag>(o);
              tool->ind = indicator.ref();
              // Runs inside the scene build, after the audio source and the indicator exist and
              // before the tool's first frame, so setup can look up components and set fields the
              // first frame may read.
              if (setup) setup(*tool);
              auto& t = w.create_object("Target");
              t.set_position(kTargetAt);
              t.set_tag("board");
              t.add_component<BoxCollider2D>();
              target = &t.add_component<Target>();
          }) {}

    GameObject& obj() { return tool->object(); }
    BoxCollider2D& collider() { return *obj().get_component<BoxCollider2D>(); }
    SpriteRenderer& own() { return *obj().get_component<SpriteRenderer>(); }
    SpriteRenderer& tip() { return *obj().child(0)->get_component<SpriteRenderer>(); }
    // True only when the tool and its child are both on the layer, so lifting or restoring just
    // one of them fails the check.
    bool on_layer(std::string_view layer) {
        return own().sorting_layer_name() == layer && tip().sorting_layer_name() == layer;
    }

    // Both pointers must stay declared above shell. Members are initialised in declaration order,
    // and shell's constructor runs the build function that fills them; declared below it, they
    // would be reset to null afterwards.
    DragTool* tool = nullptr;
    Target* target = nullptr;
    ShellWorld shell;
};

void expect_near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(DragTool, HeldFollowsGripAtZeroThenSnapsBackInHalfASecond) {
    Scene s({}, [](DragTool& t) { t.isTranslate = true; });
    // Pressed off centre: 2.3 - 2 = 0.3 and 1.2 - 1 = 0.2. That offset is kept for the drag, so a
    // finger at (-1, -2) puts the tool at (-1.3, -2.2).
    s.shell.press({2.3f, 1.2f, 0});
    ASSERT_TRUE(s.tool->isColide);
    EXPECT_TRUE(s.shell.sound("tap").is_playing());
    EXPECT_TRUE(s.on_layer("Drag"));
    EXPECT_EQ(s.own().sorting_order(), 31);
    EXPECT_EQ(s.tip().color(), (engine::Color{1, 1, 1, 1}));

    s.shell.drag({-1, -2, 0});
    expect_near(s.obj().position(), {-1.3f, -2.2f, 0});  // the grip point stays under the finger, z = 0
    s.shell.drag({0, 2, 0});
    expect_near(s.obj().position(), {-0.3f, 1.8f, 0});

    s.shell.release();
    EXPECT_FALSE(s.tool->isColide);
    EXPECT_FALSE(s.collider().enabled());

    // Returning: not pickable and still lifted until the tween ends.
    s.shell.hush();
    // Aims at where the tool is now, so only its disabled collider can make the press miss. The
    // release that follows must not disturb the return either.
    s.shell.press(s.obj().position());
    EXPECT_FALSE(s.shell.sound("tap").is_playing()) << "a returning tool took a press";
    s.shell.release();
    s.shell.seconds(0.4f);  // 0.45 s since the release
    EXPECT_FALSE(s.collider().enabled());
    EXPECT_TRUE(s.on_layer("Drag"));
    EXPECT_GT((s.obj().position() - kToolAt).length(), 0.01f);

    // Release, press and release took 3 frames and the wait 24; 4 more make 31, about 0.517 s.
    s.shell.frames(4);  // past 0.5 s
    expect_near(s.obj().position(), kToolAt);
    EXPECT_TRUE(s.collider().enabled());
    EXPECT_TRUE(s.on_layer("Default"));
    EXPECT_EQ(s.own().sorting_order(), 31) << "the order is not restored, only the layer";
    EXPECT_EQ(s.target->consumed, 0);
}

TEST(DragTool, WithoutTranslateJumpsBackAndRestoresAtOnce) {
    // isTranslate keeps its default here, so the single frame spent in release must already bring
    // the tool home.
    Scene s;
    s.shell.press(kToolAt);
    s.shell.drag({0, 0, 0});
    s.shell.release();
    expect_near(s.obj().position(), kToolAt);
    EXPECT_TRUE(s.collider().enabled());
    EXPECT_TRUE(s.on_layer("Default"));
}

TEST(DragTool, SettingsPanelIgnoresPressAndReleaseButNotDrag) {
    Scene s({}, [](DragTool& t) { t.isTranslate = true; });
    MainMenu::settingPanelCheck = true;
    s.shell.press(kToolAt);
    EXPECT_FALSE(s.tool->isColide);
    EXPECT_FALSE(s.shell.sound("tap").is_playing());
    EXPECT_TRUE(s.on_layer("Default"));
    s.shell.release();

    MainMenu::settingPanelCheck = false;
    s.shell.press(kToolAt);
    ASSERT_TRUE(s.tool->isColide);
    // Only press and release look at the panel flag, so a drag already under way keeps moving the
    // tool.
    MainMenu::settingPanelCheck = true;  // the panel opens mid-drag
    s.shell.drag({0, 0, 0});
    expect_near(s.obj().position(), {0, 0, 0});
    s.shell.release();
    EXPECT_TRUE(s.tool->isColide) << "a release with the panel open leaves the tool held";
    EXPECT_TRUE(s.collider().enabled());
    EXPECT_TRUE(s.on_layer("Drag"));

    // Closed again: a press on the held tool only plays "tap"; its release sends it home.
    MainMenu::settingPanelCheck = false;
    s.shell.hush();
    // The finger lands 0.3 right of the tool. Had this press taken a new grip, the drag to (1, 1)
    // would leave the tool at (0.7, 1); had it recorded a new home, the tool would return to the
    // origin.
    s.shell.press({0.3f, 0, 0});
    EXPECT_TRUE(s.shell.sound("tap").is_playing());
    expect_near(s.tool->originalPosition, kToolAt);
    s.shell.drag({1, 1, 0});
    expect_near(s.obj().position(), {1, 1, 0});  // grip from the first press still holds
    s.shell.release();
    EXPECT_FALSE(s.collider().enabled());
    s.shell.seconds(0.55f);
    expect_near(s.obj().position(), kToolAt);
    EXPECT_TRUE(s.collider().enabled());
}

TEST(DragTool, ConsumedToolStaysWhereTheLevelLeavesIt) {
    Scene s({}, [](DragTool& t) {
        t.isTranslate = true;
        // The cast is valid because the empty add argument makes the scene build an Itemdrag.
        // Setting shower is what makes the press play "water".
        static_cast<game::Itemdrag&>(t).shower = t.world().create_object("Shower").ref();
    });
    s.shell.press(kToolAt);
    EXPECT_TRUE(s.shell.sound("water").is_playing());
    s.shell.drag(kTargetAt);
    s.shell.frames(1);  // the contact is seen on the next physics step
    ASSERT_EQ(s.target->consumed, 1);
    EXPECT_FALSE(s.tool->isColide);
    EXPECT_FALSE(s.collider().enabled());

    // The button is still down here; only the cleared isColide keeps the tool from following.
    s.shell.drag({3, 3, 0});
    expect_near(s.obj().position(), kTargetAt);  // no longer follows
    s.shell.release();
    EXPECT_FALSE(s.shell.sound("water").is_playing()) << "water stops even for a consumed tool";
    s.shell.seconds(1);
    expect_near(s.obj().position(), kTargetAt);
    EXPECT_FALSE(s.collider().enabled());
    EXPECT_TRUE(s.on_layer("Drag"));
    EXPECT_EQ(s.target->consumed, 1);

    // The level hands it back: usable again from where it is.
    s.collider().set_enabled(true);
    s.shell.press(kTargetAt);
    ASSERT_TRUE(s.tool->isColide);
    // A press on a tool that is not held records its current place as home, so the next return
    // would end at the target and not at the first position.
    expect_near(s.tool->originalPosition, kTargetAt);
}

// One variant with the values expected of it: the indicator's state while held and again after the
// release.
struct VariantRow {
    const char* name;
    AddTool add;
    bool has_shower;
    int order_when_held;
    bool indicator_held, indicator_after;
};

TEST(DragTool, VariantsDifferOnlyWhereTheyShould) {
    // itemdrag1 differs in its sorting order and in having no water; itemdrag2 reverses the
    // indicator, hiding it while held and showing it afterwards.
    const VariantRow rows[] = {
        {"Itemdrag", add_plain<game::Itemdrag>, true, 31, true, false},
        {"itemdrag1", add_plain<game::itemdrag1>, false, 20, true, false},
        {"itemdrag2", add_plain<game::itemdrag2>, true, 31, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Scene s(row.add, [&](DragTool& t) {
            t.showIndicator = true;
            // itemdrag1 has no shower to set, so its row leaves here and must stay silent.
            if (!row.has_shower) return;
            auto shower = t.world().create_object("Shower").ref();
            if (auto* a = dynamic_cast<game::Itemdrag*>(&t)) a->shower = shower;
            if (auto* b = dynamic_cast<game::itemdrag2*>(&t)) b->shower = shower;
        });
        s.shell.press(kToolAt);
        EXPECT_EQ(s.own().sorting_order(), row.order_when_held);
        EXPECT_EQ(s.tool->ind->active_self(), row.indicator_held);
        EXPECT_EQ(s.shell.sound("water").is_playing(), row.has_shower);
        s.shell.drag({0, 0, 0});
        // With isTranslate left off, the return is finished within this frame, so the checks below
        // need no wait.
        s.shell.release();
        EXPECT_EQ(s.tool->ind->active_self(), row.indicator_after);
        EXPECT_FALSE(s.shell.sound("water").is_playing());
        expect_near(s.obj().position(), kToolAt);
        EXPECT_TRUE(s.on_layer("Default"));
    }
}

// The first frame, run while the scene is constructed, sees scale 1, and a press goes back to
// that. Only an assembling tool takes the smaller size again once home; its z ends at 0.6 although
// the level left it at 1, so this is not a plain copy of the earlier scale.
TEST(DragTool, PressResetsFirstFrameScaleAndAssemblingRestoresTheLevelsScale) {
    struct Row {
        bool assembling;
        Vec3 after;
    } rows[] = {{true, {0.6f, 0.6f, 0.6f}}, {false, {1, 1, 1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.assembling);
        Scene s({}, [&](DragTool& t) {
            t.isTranslate = true;
            t.isAssembling = row.assembling;
        });
        s.obj().set_local_scale({0.6f, 0.6f, 1});  // a level shrank it after its first frame
        s.shell.press(kToolAt);
        expect_near(s.obj().local_scale(), {1, 1, 1});
        s.shell.release();
        s.shell.seconds(0.55f);
        expect_near(s.obj().local_scale(), row.after);
    }
}

TEST(DragTool, OwnSoundAndParticlesRunWhileHeld) {
    Scene s({}, [](DragTool& t) {
        t.audioOnInteraction = t.object().get_component<engine::AudioSource>()->ref_as<engine::AudioSource>();
        t.particlesOnTap = t.object().add_component<engine::ParticleSystem>().ref_as<engine::ParticleSystem>();
    });
    auto& own = *s.tool->audioOnInteraction;
    // A low starting volume shows that the press raises it to 1 and does not merely leave it
    // alone.
    own.set_volume(0.3f);
    s.shell.press(kToolAt);
    EXPECT_TRUE(own.is_playing());
    EXPECT_FLOAT_EQ(own.volume(), 1);
    EXPECT_TRUE(s.tool->particlesOnTap->is_playing());
    s.shell.release();
    EXPECT_FALSE(s.tool->particlesOnTap->is_playing());
    // About halfway through the fade: still audible, with bounds wide enough not to depend on the
    // exact step. By 0.55 s it must have stopped.
    s.shell.seconds(0.25f);
    EXPECT_TRUE(own.is_playing());
    EXPECT_GT(own.volume(), 0.2f);
    EXPECT_LT(own.volume(), 0.8f);
    s.shell.seconds(0.3f);
    EXPECT_FALSE(own.is_playing());
}

}  // namespace

namespace {

// A tool that jumps back is pickable at once; grabbing it again mid-fade keeps its own sound going.
TEST(DragTool, RegrabDuringTheFadeKeepsTheOwnSound) {
    Scene s({}, [](DragTool& t) {
        t.audioOnInteraction = t.object().get_component<engine::AudioSource>()->ref_as<engine::AudioSource>();
    });
    auto& own = *s.tool->audioOnInteraction;
    s.shell.press(kToolAt);
    s.shell.release();
    s.shell.seconds(0.2f);
    s.shell.press(kToolAt);
    // Longer than what was left of the first fade; if that fade were still running, it would have
    // stopped the source by now.
    s.shell.seconds(0.6f);
    EXPECT_TRUE(own.is_playing());
    EXPECT_FLOAT_EQ(own.volume(), 1);
}

}  // namespace
