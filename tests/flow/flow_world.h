/*
 * Builds a world whose Gameplay scene holds the flow manager and the objects it drives, then lets
 * tests press its entry points and read the results. The constructor stores the preferences first,
 * sets up the sound and ad singletons, resets the static selection state and only then loads the
 * scene, so the manager starts up on the values a test asked for. One frame has run by the time a
 * test gets control. After that, tests act through flow(), start_level() or the pager, step time,
 * and check objects by path or preferences by key.
 */
#pragma once
// A gameplay scene built in code around the level flow manager: ten level buttons with locks and markers,
// ten level panels, the level-complete panel, the skip button, the offer popup and the reward panel, over the
// ad stack on a scripted network.
#include <string>
#include <vector>

#include "ads/ads_world.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/store/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/app/AudioManager.h"
#include "game/app/LoadingScene.h"
#include "game/flow/changescene.h"
#include "game/flow/levelcomplete.h"
#include "game/flow/nextlevelscripts.h"

namespace flow_test {

using ads_test::kFrame;

inline constexpr int kLevels = 10;

// A level controller stand-in that registers a skip context while enabled.
struct FakeLevel : engine::Component {
    // build() leaves this as it is, so the panels share one id unless a test assigns another.
    std::string id = "Phone";
    int completions = 0;
    // The flow manager is handed a reference and an operation name, not a function. This name must
    // stay equal to the one in callback(), or a completion would not reach the counter.
    void reflect(engine::Reflector& r) override { r.op("LevelcompleteActive", [this] { ++completions; }); }
    game::SkipCallback callback() { return {ref(), "LevelcompleteActive"}; }
    void on_enable() override {
        if (auto* f = game::changescene::instance.get()) f->RegisterSkipContext(id, callback());
    }
    // callback() is rebuilt from the same reference and name, so nothing has to be kept from
    // on_enable. The manager is looked up again and may be null, for example when it is destroyed
    // before the panel.
    void on_disable() override {
        if (auto* f = game::changescene::instance.get()) f->UnregisterSkipContext(callback());
    }
};

class FlowWorld : public ads_test::AdsWorld {
public:
    explicit FlowWorld(std::vector<std::pair<std::string, int>> prefs = {}, int buttons = kLevels,
                       ads_test::Parts parts = {})
        : AdsWorld(parts) {
        auto& w = world;
        for (auto& [k, v] : prefs) w.prefs().set_int(k, v);
        w.begin_construction();
        w.create_object("AudioManager").add_component<game::AudioManager>();
        w.end_construction();
        game::MobAdsNetwork::instance(w);  // the splash screen's first call makes the facade in the game
        // These two are static and outlive a world, so a level or page left by an earlier test in
        // the same process would leak into this one.
        game::changescene::LevelSelectedValue = 0;
        game::nextlevelscripts::currentIndex = 0;
        const int n = buttons;
        // The order gives the build indices that the exits rely on: 1 is the main menu, 2 the
        // loading scene and 3 the gameplay scene. Only the last has content; the others load
        // empty.
        w.set_build_list({scene("Splash"), scene("1.MainMenu"), scene("Loading"),
                          scene("Gameplay", [this, n](engine::World& world) { build(world, n); })});
        w.load_scene_now(3);
        frame();
    }

    game::changescene& flow() { return *game::changescene::instance; }
    // The result is dereferenced unchecked, so the path must exist. Inactive objects are found
    // too, which active() needs to report false for a hidden panel.
    engine::GameObject& find(const std::string& path) { return *world.find_any(path); }
    bool active(const std::string& path) { return world.find_any(path)->active_in_hierarchy(); }
    engine::Button& button(const std::string& path) { return *find(path).get_component<engine::Button>(); }
    int pref(const std::string& k, int def = 0) { return world.prefs().get_int(k, def); }
    FakeLevel& level(int i) { return *find("Levels/Level" + std::to_string(i)).get_component<FakeLevel>(); }

    // Starts level i the way its selection button does.
    void start_level(int i) {
        // Levels count from 0 here, so 2 starts the third level.
        flow().sceneselectbutton(i);
        frame();
    }

private:
    static engine::SceneDef scene(std::string name, std::function<void(engine::World&)> build = {}) {
        engine::SceneDef d;
        d.name = std::move(name);
        d.build = std::move(build);
        return d;
    }
    static engine::GameObject& ui(engine::World& w, const std::string& name, engine::GameObject* parent) {
        auto& o = w.create_object(name, parent);
        o.add_component<engine::Image>();
        return o;
    }
    static engine::Button& ui_button(engine::World& w, const std::string& name, engine::GameObject* parent) {
        return ui(w, name, parent).add_component<engine::Button>();
    }

    void build(engine::World& w, int n) {
        auto& root = w.create_object("Flow");
        auto& selection = w.create_object("Selection");
        auto& levels = w.create_object("Levels");
        auto& cs = root.add_component<game::changescene>();
        cs.selectionpanel = selection.ref();
        cs.Story = w.create_object("Story").ref();
        cs.Loading = w.create_object("Loading").ref();
        cs.Loading->set_active(false);
        cs.heart = w.create_object("Heart").add_component<engine::ParticleSystem>().ref_as<engine::ParticleSystem>();
        auto& pager = selection.add_component<game::nextlevelscripts>();
        // Index i means the same level in every list filled here, and a test with 20 buttons also
        // gets 20 locks, markers and panels.
        for (int i = 0; i < n; ++i) {
            auto& b = ui_button(w, "Button" + std::to_string(i), &selection);
            cs.levels.push_back(b.object().ref());
            cs.levelButtons.push_back(b.ref_as<engine::Button>());
            pager.buttons.push_back(b.object().ref());
            cs.locks.push_back(w.create_object("Lock" + std::to_string(i), &b.object()).ref());
            auto& marker = w.create_object("New" + std::to_string(i), &b.object());
            marker.set_active(false);  // markers start hidden; the scan shows one
            cs.newsprites.push_back(marker.ref());
            auto& panel = w.create_object("Level" + std::to_string(i), &levels);
            // Switched off before FakeLevel is added, so no skip context is registered until the
            // flow manager shows the panel.
            panel.set_active(false);
            panel.add_component<FakeLevel>();
            cs.Levels1.push_back(panel.ref());
        }
        pager.leftButton = ui_button(w, "Left", &selection).ref_as<engine::Button>();
        pager.rightButton = ui_button(w, "Right", &selection).ref_as<engine::Button>();

        auto& complete = w.create_object("Complete");
        // Inactive before the component is added, so the reveal does not start with the scene.
        complete.set_active(false);
        complete.add_component<game::levelcomplete>();
        cs.Levelcomplete = complete.ref();
        cs.selection = ui(w, "SelectionBtn", &complete).ref();
        cs.home = ui(w, "HomeBtn", &complete).ref();
        cs.nextbtn = ui(w, "NextBtn", &complete).ref();

        cs.skipButton = ui_button(w, "Skip", nullptr).ref_as<engine::Button>();
        auto& popup = w.create_object("Popup");
        cs.skipOfferPopup = popup.ref();
        cs.skipOfferYesButton = ui_button(w, "Yes", &popup).ref_as<engine::Button>();
        cs.skipOfferNoButton = ui_button(w, "No", &popup).ref_as<engine::Button>();
        cs.enableDebugLogs = true;
    }
};

}  // namespace flow_test
