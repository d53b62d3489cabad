/*
 * Builds a small game world for the menu tests and offers the steps they drive it with. The
 * constructor resets the statics, prepares the preferences, network state and sprites, registers
 * the scenes and loads one; each scene is then assembled by its build function whenever it is
 * loaded. Tests advance time only by stepping whole frames, and input is fed to the world before
 * the step that should see it. Buttons reach the game code through bindings given as a target
 * object and a method name, so a click runs the same handler as in play.
 */
#pragma once
// The app shell's four scenes built in code (splash, menu, loading, gameplay) plus the button-driven
// loading screen, with a sound table, a recording device and pointer clicks through the real UI path.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/store/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ads/ByteBrewAnalytics.h"
#include "game/app/AudioManager.h"
#include "game/app/LoadingScene.h"
#include "game/app/LoadingScreen.h"
#include "game/app/LoadScene.h"
#include "game/app/MainMenu.h"
#include "game/app/PrivacyPolicy.h"
#include "game/app/SplashScreen.h"

namespace menu_test {

using engine::GameObject;
using engine::Vec2;
using engine::World;

// Every step advances by this amount, so 30 frames are half a second; until() compares against
// half a frame to absorb rounding.
inline constexpr double kFrame = 1.0 / 60.0;
// The sound table: row 0 is the music, row 15 the one closing a panel restores.
inline const std::vector<std::string> kSounds = {"music", "normaltap", "play",  "Clicked", "tap",   "fx5",
                                                 "fx6",   "fx7",       "fx8",   "fx9",     "fx10",  "fx11",
                                                 "fx12",  "fx13",      "fx14",  "row15"};
// Differs from the 0.9 given to the effects and from the 1.0 and 0 the switches set, so a change
// to the music's volume shows up.
inline constexpr float kMusicVolume = 0.6f;

// The check member is left empty, so a scene consists of its name and the function that fills it.
inline engine::SceneDef scene_def(std::string name, std::function<void(engine::World&)> build) {
    return engine::SceneDef{.name = std::move(name), .build = std::move(build), .check = {}};
}

// Statics live for the run; every test is a fresh run.
inline void reset_run_statics() {
    // Both vibration flags and both sound flags start false, a state in which neither side of a
    // switch is chosen. Tests can therefore tell that the menu has set them. A new static in the
    // menu code that carries state between scenes needs a line here too.
    game::MainMenu::isActivePanel = false;
    game::MainMenu::settingPanelCheck = false;
    game::MainMenu::onVibration = false;
    game::MainMenu::offVibration = false;
    game::MainMenu::soundon = false;
    game::MainMenu::soundof = false;
    game::LoadingScene::sceneInd = 0;
    game::LoadingScreen::reset_run_state();
    game::LoadScene::_sceneName.clear();
    // True is the value at the start of a run; the notice's behaviour on later menu loads depends
    // on it having been cleared.
    game::PrivacyPolicy::isFisrtTime = true;
}

// Owns the world and everything registered in it. The scene builders capture this, so the object
// must stay where it was constructed for as long as scenes can be loaded.
class MenuWorld {
public:
    // Opens the store at `prefs_file` (in memory when empty) and loads build index `first`.
    explicit MenuWorld(int first = 1, const std::filesystem::path& prefs_file = {}, bool network = true) {
        // All the setup comes before the load at the end, because the first scene may already read
        // the statics, the preferences and the network state.
        reset_run_statics();
        if (!prefs_file.empty()) world.set_preferences(engine::Preferences::open(prefs_file));
        device().set_network_reachable(network);
        // Created before any scene is built, since build_menu() hands both sprites to the menu.
        on = sprite("ui/switch_on");
        off = sprite("ui/switch_off");
        // The order fixes the build indexes: 0 splash, 1 menu, 2 loading, 3 gameplay. Tests and
        // LoadingScene::sceneInd use these numbers, so inserting a scene in the middle would shift
        // them.
        world.set_build_list({scene_def("Splash", [this](World& w) { build_splash(w); }),
                              scene_def("1.MainMenu", [this](World& w) { build_menu(w); }),
                              scene_def("Loading", [this](World& w) { build_loading(w); }),
                              scene_def("Gameplay", [](World& w) { w.create_object("Gameplay"); })});
        // These two are added outside the build list and so leave its indexes alone.
        world.add_scene(scene_def("0.LoadingScene", [this](World& w) { build_loading_screen(w); }));
        world.add_scene(scene_def("5.MusicalNight", [](World& w) { w.create_object("MusicalNight"); }));
        world.load_scene_now(first);
    }
    // Clears the statics for whatever runs next in the same process. This body runs before the
    // members are destroyed, so the world still exists at this point.
    ~MenuWorld() { reset_run_statics(); }

    // The cast is unchecked and relies on the world having been created with a recording device.
    engine::RecordingDevice& device() { return static_cast<engine::RecordingDevice&>(world.device()); }
    engine::Preferences& prefs() { return world.prefs(); }
    const std::string& scene() const { return world.active_scene_name(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    // Steps until `seconds` of real time have passed since the world began.
    void until(double seconds) {
        while (world.clock().real_time() + kFrame / 2 < seconds) world.step(kFrame);
    }

    GameObject& find(const std::string& path) {
        // Inactive objects are found too, which lets tests ask whether a closed panel is active. A
        // wrong path throws with the path in the message, so the test fails there and not on a
        // null pointer.
        GameObject* o = world.find_any(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = find(path).get_component<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    // Looked up on every call, so it follows the menu object of the scene now loaded; it throws in
    // a scene without one.
    game::MainMenu& menu() { return get<game::MainMenu>("Menu"); }
    game::AudioManager& sounds() { return *game::AudioManager::instance; }
    // Rows follow the order of kSounds; at() throws when the row is out of range.
    engine::AudioSource& sound(std::size_t row) { return *sounds().sounds.at(row).source; }
    void hush() {
        // The music keeps playing, so tests can silence old taps and still check the music switch.
        for (auto& s : sounds().sounds)
            if (s.name != "music") s.source->stop();
    }

    // A press and release on the centre of a UI element, through the input and UI systems.
    void click(const std::string& path) {
        auto& rt = get<engine::RectTransform>(path);
        // The rectangle is read at the time of the click, so a box that is still growing gives its
        // present position. For x = 100 and w = 120 the pointer goes to x = 160.
        const engine::Rect r = rt.screen_rect();
        const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        world.input().feed_pointer_move(c);
        world.input().feed_pointer_button(true);
        // Press and release each get a step, so one click costs two frames, or 1/30 s.
        world.step(kFrame);
        world.input().feed_pointer_button(false);
        world.step(kFrame);
    }
    void back_key() {
        // The second step lets the release be seen, so that the next call counts as a new press
        // and not as a key held down.
        world.input().feed_key(engine::Key::Escape, true);
        world.step(kFrame);
        world.input().feed_key(engine::Key::Escape, false);
        world.step(kFrame);
    }

    World world;
    // Kept here so that tests can compare a switch's picture with the very sprite the menu was
    // given.
    std::shared_ptr<engine::Sprite> on, off;

private:
    // The sprite is both stored in the world's assets under its name and returned, so the two
    // refer to the same object.
    std::shared_ptr<engine::Sprite> sprite(const std::string& name) {
        auto t = std::make_shared<engine::Texture>(4, 4, name);
        auto s = engine::Sprite::from_texture(t, name);
        world.assets().put(engine::Sprite::kAssetKind, name, s);
        return s;
    }

    static void sound_manager(World& w) {
        auto& am = w.create_object("AudioManager").add_component<game::AudioManager>();
        for (const auto& n : kSounds) {
            // The source is not set here; sound() relies on the manager having provided one by the
            // time it is called.
            game::Sound s;
            s.name = n;
            // An effect lasts 0.4 s, or 24 frames, so a check that it is playing has to come soon
            // after the action. The music is long enough to outlast the waits in the tests, and it
            // loops as well.
            s.clip = std::make_shared<engine::AudioClip>(n, n == "music" ? 120.0f : 0.4f);
            s.loop = n == "music" || n == "fx5";
            s.volum = n == "music" ? kMusicVolume : 0.9f;
            am.sounds.push_back(std::move(s));
        }
    }
    static void camera(World& w) {
        auto& cam = w.create_object("Main Camera");
        cam.set_tag(std::string(engine::Camera::kMainCameraTag));
        cam.set_position({0, 0, -10});
        cam.add_component<engine::Camera>();
    }
    static GameObject& canvas(World& w) {
        // Clicks need the event system as well as the canvas, so every scene with buttons gets
        // both from here.
        w.create_object("EventSystem").add_component<engine::EventSystem>();
        auto& c = w.create_object("Canvas");
        c.add_component<engine::Canvas>();
        return c;
    }
    static GameObject& element(World& w, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                               bool active = true) {
        auto& o = w.create_object(name, &parent);
        auto& rt = o.add_component<engine::RectTransform>();
        rt.set_anchored_position(pos);
        rt.set_size_delta(size);
        o.add_component<engine::Image>();
        // The state is set last, after the components are in place.
        o.set_active(active);
        return o;
    }
    static GameObject& button(World& w, const std::string& name, GameObject& parent, Vec2 pos, GameObject& target,
                              const std::string& op, int arg = -1) {
        auto& o = element(w, name, parent, pos, {120, 80});
        auto& b = o.add_component<engine::Button>();
        // A negative argument means that the method is bound without one, so negative numbers
        // cannot be passed through here.
        if (arg >= 0)
            b.add_binding(target, op, arg);
        else
            b.add_binding(target, op);
        return o;
    }
    static GameObject& full_panel(World& w, const std::string& name, GameObject& parent, bool active) {
        auto& o = w.create_object(name, &parent);
        o.add_component<engine::RectTransform>().stretch_to_parent();
        o.add_component<engine::Image>();  // the dim backdrop takes the presses behind the panel
        o.set_active(active);
        return o;
    }

    void build_splash(World& w) {
        sound_manager(w);
        camera(w);
        w.create_object("Splash").add_component<game::SplashScreen>();
    }

    void build_menu(World& w) {
        sound_manager(w);
        camera(w);
        GameObject& ui = canvas(w);
        // The services the game keeps across scenes; the menu's buttons report to its analytics.
        w.create_object("ByteBrewAnalytics").add_component<game::ByteBrewAnalytics>();
        // Created before the buttons because their bindings need it as the target.
        GameObject& m = w.create_object("Menu");
        auto& menu = m.add_component<game::MainMenu>();
        auto& loop = m.add_component<engine::AudioSource>();
        loop.set_clip(std::make_shared<engine::AudioClip>("clean", 1.0f));
        loop.set_loop(true);

        button(w, "Play", ui, {0, -300}, m, "PlayBtnClicked");
        button(w, "Settings", ui, {-800, 400}, m, "SettingBtnClicked");
        button(w, "Policy", ui, {-800, 250}, m, "PolicyBtnClicked");

        GameObject& settings = full_panel(w, "SettingsPanel", ui, false);
        GameObject& sbox = element(w, "Box", settings, {0, 0}, {900, 640});
        // The two switches share one handler, and the argument selects between them: 1 for music,
        // 2 for sound.
        auto& music = button(w, "Music", sbox, {200, 200}, m, "SoundMusicBtnClicked", 1);
        auto& sound = button(w, "Sound", sbox, {200, 50}, m, "SoundMusicBtnClicked", 2);
        // Both vibration buttons sit in the same place and call the same toggle. The menu shows
        // one at a time, so a test must click the one that is active.
        auto& vib_on = button(w, "VibrationOn", sbox, {200, -100}, m, "ToggleVibration");
        auto& vib_off = button(w, "VibrationOff", sbox, {200, -100}, m, "ToggleVibration");
        button(w, "Close", sbox, {400, 280}, m, "ClosePanels");
        button(w, "Home", sbox, {-200, -250}, m, "Home");

        GameObject& exit = full_panel(w, "ExitPanel", ui, false);
        GameObject& ebox = element(w, "Box", exit, {0, 0}, {700, 420});
        button(w, "Yes", ebox, {-150, -120}, m, "ExitYesBtn");
        button(w, "No", ebox, {150, -120}, m, "ExitNoBtn");

        // Starts active, unlike the other panels; the component on it closes it when the notice is
        // not due.
        GameObject& privacy = full_panel(w, "PrivacyPanel", ui, true);
        privacy.add_component<game::PrivacyPolicy>();
        GameObject& pbox = element(w, "Box", privacy, {0, 0}, {900, 640});
        // Accept is bound to the panel itself, where the PrivacyPolicy component sits, while Web
        // goes to the menu object.
        button(w, "Accept", pbox, {0, -250}, privacy, "OnDisablePolicy");
        button(w, "Web", pbox, {300, -250}, m, "VisitWeb");

        // The references are filled in last, once every object they point to exists.
        menu.exitPanel = exit.ref();
        menu.settingPanel = settings.ref();
        menu.privacyPanel = privacy.ref();
        menu.musicBtn = music.get_component<engine::Image>()->ref_as<engine::Image>();
        menu.soundBtn = sound.get_component<engine::Image>()->ref_as<engine::Image>();
        menu.on = on;
        menu.off = off;
        menu.loopsource = loop.ref_as<engine::AudioSource>();
        menu.onVibrate = vib_on.ref();
        menu.offVibrate = vib_off.ref();
    }

    void build_loading(World& w) {
        sound_manager(w);
        camera(w);
        GameObject& ui = canvas(w);
        GameObject& barBack = element(w, "BarBack", ui, {0, -300}, {1000, 70});
        GameObject& fill = element(w, "Fill", barBack, {0, 0}, {1000, 70});
        // Both network pictures start hidden, leaving it to the loading scene to show one.
        GameObject& off_pic = element(w, "NetOff", ui, {0, 0}, {220, 220}, false);
        GameObject& on_pic = element(w, "NetOn", ui, {0, 0}, {220, 220}, false);
        auto& ls = w.create_object("Loading").add_component<game::LoadingScene>();
        ls.fillBar = fill.get_component<engine::Image>()->ref_as<engine::Image>();
        ls.image1 = off_pic.ref();
        ls.image2 = on_pic.ref();
    }

    void build_loading_screen(World& w) {
        sound_manager(w);
        camera(w);
        GameObject& ui = canvas(w);
        GameObject& barBack = element(w, "BarBack", ui, {0, -300}, {1000, 70});
        GameObject& fill = element(w, "Fill", barBack, {0, 0}, {1000, 70});
        // The bar starts empty, so any progress seen was made by the loading screen.
        fill.get_component<engine::Image>()->set_fill_amount(0);
        auto& label = w.create_object("Label", &ui);
        label.add_component<engine::RectTransform>();
        label.add_component<engine::Text>();
        GameObject& screen = w.create_object("LoadingScreen");
        // The binding names the object, so the button can be made before the LoadingScreen
        // component is added to it. It stays hidden until the loading screen shows it through
        // nextBtn.
        GameObject& next = button(w, "Next", ui, {0, -400}, screen, "loadRequireScene");
        next.set_active(false);
        auto& ls = screen.add_component<game::LoadingScreen>();
        ls.fillBar = fill.get_component<engine::Image>()->ref_as<engine::Image>();
        ls.loadingText = label.get_component<engine::Text>()->ref_as<engine::Text>();
        ls.nextBtn = next.ref();
    }
};

}  // namespace menu_test
