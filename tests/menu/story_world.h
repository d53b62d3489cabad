/*
 * Builds the story as a single scene and lets tests step it to a chosen moment. Control passes
 * from component to component: loading1 gives way to the story object, cutscene pans and swaps the
 * first panel for the second, and TextHandler types the text there before it shows the selection.
 * Each component gets references to the objects it switches, set up in build(). Times given to
 * at() count from an origin that the constructor sets and show_second_panel() moves.
 */
#pragma once
// The intro story as the gameplay scene holds it: the loading panel, the story with its two panels, the
// walking character and the typing label, and the selection screen it hands over to.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/preferences.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/app/AudioManager.h"
#include "game/app/TextHandler.h"
#include "game/app/cutscene.h"
#include "game/app/loading1.h"

namespace story_test {

using engine::GameObject;

// The scene builder captures this, so the object must not move while world can still load the
// scene.
class StoryWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit StoryWorld(std::string objective = "Fix the broken phone", bool consumed = false) {
        // Written before the scene is loaded, so the story's components find it from their first
        // frame on.
        if (consumed) world.prefs().set_int("CutsceneSkipConsumed", 1);
        world.set_build_list({engine::SceneDef{
            .name = "Gameplay", .build = [this, objective](engine::World& w) { build(w, objective); }, .check = {}}});
        world.load_scene_now(0);
        world.step(kFrame);
        origin_ = world.clock().time();
    }

    // Shows the second panel straight away (as the end of the pan does) and starts timing from its first frame.
    void show_second_panel() {
        // Switched off so that its timer doesn't run on beside the typing. The cutscene component
        // stays disabled, so the camera isn't panned.
        loading_panel->set_active(false);
        panel1->set_active(false);
        panel2->set_active(true);
        // Gives the panel its first frame before the origin is read; at(0.2) then means 0.2 s
        // after that frame.
        world.step(kFrame);
        origin_ = world.clock().time();
    }
    // Steps until `t` game seconds after the origin.
    void at(double t) {
        while (world.clock().time() + kFrame / 2 < origin_ + t) world.step(kFrame);
    }

    game::cutscene& story_component() { return *story->get_component<game::cutscene>(); }
    // Goes through the static instance, so it needs the loading panel to have started.
    engine::Image& loading_bar() { return *game::loading1::instance->fillBar; }

    engine::World world;
    // Filled in by build() during the constructor's load. The world owns the objects, and loading
    // the scene again would replace these pointers.
    GameObject *camera = nullptr, *loading_panel = nullptr, *story = nullptr, *panel1 = nullptr,
               *panel2 = nullptr, *selection = nullptr;

private:
    void build(engine::World& w, const std::string& objective) {
        auto& am = w.create_object("AudioManager").add_component<game::AudioManager>();
        for (const char* n : {"music", "normaltap"}) {
            game::Sound s;
            s.name = n;
            // 100 s is longer than the story, which takes about 17 s up to its second panel, so a
            // clip doesn't run out in a test.
            s.clip = std::make_shared<engine::AudioClip>(n, 100.0f);
            am.sounds.push_back(std::move(s));
        }
        camera = &w.create_object("Main Camera");
        camera->set_tag(std::string(engine::Camera::kMainCameraTag));
        camera->set_position({0, 0, -10});
        camera->add_component<engine::Camera>();

        GameObject& ui = w.create_object("Canvas");
        ui.add_component<engine::Canvas>();
        loading_panel = &w.create_object("LoadingPanel", &ui);
        loading_panel->add_component<engine::RectTransform>().stretch_to_parent();
        GameObject& fill = w.create_object("Fill", loading_panel);
        fill.add_component<engine::RectTransform>();
        auto& bar = fill.add_component<engine::Image>();
        GameObject& net_off = w.create_object("NetOff", loading_panel);
        GameObject& net_on = w.create_object("NetOn", loading_panel);
        net_off.set_active(false);
        net_on.set_active(false);

        story = &w.create_object("Story");
        panel1 = &w.create_object("Panel1", story);
        GameObject& walker = w.create_object("Character", panel1);
        walker.set_local_position({-6, -1.7f, 0});
        panel2 = &w.create_object("Panel2", story);
        // The same x as the camera has after the pan, which puts the panel in the middle of the
        // view.
        panel2->set_local_position({-10.13f, 0, 0});
        GameObject& text_canvas = w.create_object("TextCanvas", panel2);
        text_canvas.add_component<engine::Canvas>();
        GameObject& label = w.create_object("Objective", &text_canvas);
        label.add_component<engine::RectTransform>();
        auto& text = label.add_component<engine::Text>();
        // A marker text, so a test can see that the label is left alone until the first character
        // is typed.
        text.set_text("(old)");
        // Switched off before TextHandler is added below, so loading the scene doesn't start the
        // typing.
        panel2->set_active(false);

        selection = &w.create_object("Selection");
        selection->set_active(false);

        auto& cs = story->add_component<game::cutscene>();
        // Keeps the pan from starting behind the loading panel; it is enabled when the loading
        // ends, just after 6 s.
        cs.set_enabled(false);
        cs.Charcter1 = walker.ref();
        cs.Camera = camera->ref();
        cs.panel1 = panel1->ref();
        cs.panel2 = panel2->ref();

        auto& typer = panel2->add_component<game::TextHandler>();
        typer.objective_text = objective;
        typer.textComp = text.ref_as<engine::Text>();
        // `panel` is the whole story object, not Panel2, so the handover hides both panels at
        // once.
        typer.panel = story->ref();
        typer.selection = selection->ref();
        typer.Camera = camera->ref();

        auto& ld = loading_panel->add_component<game::loading1>();
        ld.fillBar = bar.ref_as<engine::Image>();
        ld.image1 = net_off.ref();
        ld.image2 = net_on.ref();
        ld.panel = loading_panel->ref();
        // Here `panel2` is the story object that follows the loading panel, not the story's own
        // second panel.
        ld.panel2 = story->ref();
    }

    double origin_ = 0;
};

}  // namespace story_test
