/*
 * Drives a UI button with simulated pointer presses and checks what a click sets off: code
 * listeners, operations bound by name, colour changes and selection. The tests share a fixture
 * with one button on a canvas. A tap runs raycast, pointer down, a frame, pointer up and another
 * frame, and the outcome is read from counters, a receiving component or the log. Bindings reach
 * that component through the operation names it publishes in reflect, so the button needs no
 * knowledge of its type.
 */
#include <gtest/gtest.h>

#include "common/missing_lines.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/engine_types.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "render_world.h"

namespace {

using namespace render_test;

// Stands in for a game component with by-name operations.
struct Receiver : Component {
    int pings = 0;
    std::vector<int> values;
    void reflect(Reflector& r) override {
        r.op("Ping", [this] { ++pings; });
        // Keeps the argument, so a test can tell which value the binding sent: 2 in one test, 7 in
        // another.
        r.op("SoundMusicBtnClicked", std::function<void(int)>([this](int v) { values.push_back(v); }));
    }
};

struct ButtonWorld : RenderWorld {
    GameObject* button_obj = nullptr;
    Button* button = nullptr;
    Image* image = nullptr;
    // The box is centred on the canvas and 300 by 120, so it covers 810..1110 across and 480..600
    // up; centre is its middle and outside is well clear of it.
    const Vec2 centre{960, 540}, outside{100, 100};

    ButtonWorld() {
        GameObject& es = world.create_object("EventSystem");
        es.add_component<EventSystem>();
        Canvas& c = canvas("Canvas");
        button_obj = &box("Play", c.object(), {0, 0}, {300, 120});
        image = button_obj->get_component<Image>();
        button = &button_obj->add_component<Button>();
    }
    // Press and release through the UI system, as input does, with frames in between.
    void tap(Vec2 down, Vec2 up) {
        UiSystem& ui = world.ui();
        ui.pointer_down(ui.raycast(down), down);
        world.step();
        ui.pointer_up(up);
        world.step();
    }
    void tap() { tap(centre, centre); }
};

TEST(Button, ListenersRemovedAndAddedAgainRunOncePerClick) {
    ButtonWorld w;
    int calls = 0;
    Button::ListenerId id = 0;
    // Binding the same handler three times over, the way a flow rebinds its buttons on every scene load.
    for (int i = 0; i < 3; ++i) {
        // On the first pass id is still 0 and nothing has been added, so removing an unknown id
        // has to be harmless.
        w.button->remove_listener(id);
        id = w.button->add_listener([&] { ++calls; });
    }
    EXPECT_EQ(w.button->listener_count(), 1u);
    w.tap();
    EXPECT_EQ(calls, 1);
    w.tap();
    EXPECT_EQ(calls, 2);

    EXPECT_TRUE(w.button->remove_listener(id));
    EXPECT_FALSE(w.button->remove_listener(id));
    w.tap();
    EXPECT_EQ(calls, 2);

    std::vector<int> order;
    w.button->add_listener([&] { order.push_back(1); });
    w.button->add_listener([&] { order.push_back(2); });
    w.tap();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    w.button->remove_all_listeners();
    w.tap();
    // Still the two entries from the tap before; a listener that survived would have added a
    // third.
    EXPECT_EQ(order.size(), 2u);
}

TEST(Button, ClicksOnlyOnReleaseOverTheButtonItWasPressedOn) {
    ButtonWorld w;
    int calls = 0;
    w.button->add_listener([&] { ++calls; });

    UiSystem& ui = w.world.ui();
    // Pressed by hand instead of through tap, so the state between press and release can be
    // checked.
    ui.pointer_down(ui.raycast(w.centre), w.centre);
    EXPECT_TRUE(w.button->pressed());
    EXPECT_EQ(w.image->draw_color(), w.button->pressed_color());  // pressed look
    EXPECT_EQ(calls, 0);
    ui.pointer_up(w.outside);  // dragged off before letting go
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(w.button->pressed());
    EXPECT_EQ(w.image->draw_color(), w.button->normal_color());

    w.tap(w.outside, w.centre);  // pressed elsewhere, released over it
    EXPECT_EQ(calls, 0);

    w.button->set_interactable(false);
    w.tap();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.image->draw_color(), w.button->disabled_color());
    w.button->set_interactable(true);
    w.tap();
    EXPECT_EQ(calls, 1);

    // A press on a label child counts for the button above it.
    auto& label = w.world.create_object("Label", w.button_obj).add_component<Text>();
    label.set_text("Play");
    label.set_raycast_target(true);
    // The ray has to stop at the label, or the tap below would hit the button directly and prove
    // nothing about children.
    EXPECT_EQ(ui.raycast(w.centre), &label.object());
    w.tap();
    EXPECT_EQ(calls, 2);
}

TEST(Button, PressSelectsTheButtonAndAPressElsewhereClearsIt) {
    ButtonWorld w;
    UiSystem& ui = w.world.ui();
    EXPECT_EQ(ui.selected(), nullptr);
    w.tap();
    EXPECT_EQ(ui.selected(), w.button_obj);
    ui.pointer_down(nullptr, w.outside);  // a press on the world
    EXPECT_EQ(ui.selected(), nullptr);
    ui.pointer_up(w.outside);
}

TEST(Button, SceneBindingsSendTheirOperationByName) {
    ButtonWorld w;
    GameObject& menu = w.world.create_object("MainMenu");
    Receiver& receiver = menu.add_component<Receiver>();
    w.button->add_binding(menu, "Ping");
    w.button->add_binding(menu, "SoundMusicBtnClicked", 2);
    int listener_calls = 0;
    w.button->add_listener([&] {
        ++listener_calls;
        // On the first click listener_calls is already 1 here, while pings would still be 0 if the
        // binding ran later.
        EXPECT_EQ(receiver.pings, listener_calls);  // bindings run before code listeners
    });
    w.tap();
    EXPECT_EQ(receiver.pings, 1);
    EXPECT_EQ(receiver.values, (std::vector<int>{2}));
    EXPECT_EQ(listener_calls, 1);

    // A binding to an operation nobody has, or to an object that is gone, is reported and skipped.
    LogCapture log;
    missing_lines::Expected missing;
    w.button->add_binding(menu, "NoSuchOp");
    GameObject& doomed = w.world.create_object("Doomed");
    w.button->add_binding(doomed, "Ping");
    w.world.destroy(doomed);
    w.world.step();
    w.tap();
    // The two failing bindings must not stop the others: Ping on the menu still runs and goes from
    // 1 to 2.
    EXPECT_EQ(receiver.pings, 2);
    EXPECT_TRUE(log.contains("\"NoSuchOp\""));
    EXPECT_TRUE(log.contains("Canvas/Play"));
    EXPECT_TRUE(missing.contains("click target for \"Ping\" is missing"));
}

TEST(Button, BindingsTravelWithACopyOfTheButton) {
    register_engine_types();
    ButtonWorld w;
    GameObject& menu = w.world.create_object("MainMenu");
    Receiver& receiver = menu.add_component<Receiver>();
    w.button->add_binding(menu, "SoundMusicBtnClicked", 7);
    w.button->set_pressed_color({1, 0, 0, 1});

    GameObject& copy = w.world.instantiate(*w.button_obj, w.button_obj->parent());
    // 300 up puts the copy's centre at 540 + 300 = 840, covering 780..900, so it is clear of the
    // original at 480..600 and the tap reaches the copy alone.
    copy.set_local_position({0, 300, 0});
    w.world.step();
    auto* copied = copy.get_component<Button>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->pressed_color(), (Color{1, 0, 0, 1}));
    ASSERT_EQ(copied->bindings().size(), 1u);
    w.tap({960, 840}, {960, 840});
    EXPECT_EQ(receiver.values, (std::vector<int>{7}));
}

}  // namespace
