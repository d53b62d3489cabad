// The game in a real window (SDL's dummy video driver) as a desktop player treats it: clicking into another
// window, minimising it and bringing it back, resizing it, Alt+Enter, and closing it to open it again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/game_types.h"
#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "platform/sdl/display.h"
#include "platform/sdl/runtime.h"
#include "platform/sdl/window_settings.h"
#include "platform_test_util.h"
#include "sdk/sdk.h"

namespace {

namespace fs = std::filesystem;
using platform_test::TempDir;

// The real game from its main menu, in a window.
struct WindowedGame {
    explicit WindowedGame(const fs::path& data, const char* driver = "dummy") {
        // Asked for by name, so it is not taken for a missing display.
        setenv("SDL_VIDEODRIVER", driver, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        test_support::register_types_once();
        platform::RuntimeOptions o;
        o.headless = false;
        o.audio = false;
        o.data_dir = data;
        o.cache_dir = data / "cache";
        o.warm_raster_cache = false;
        o.seed = 1;
        rt = std::make_unique<platform::Runtime>(o);
        sdk::install(rt->world(), {data, fs::path(MENDERY_ASSETS_DIR) / "config"});
        rt->install_build_list();
    }

    void window_event(Uint8 event, int w = 0, int h = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(rt->display().sdl_window());
        e.window.event = event;
        e.window.data1 = w;
        e.window.data2 = h;
        SDL_PushEvent(&e);
    }
    void key(SDL_Keycode sym, Uint16 mod, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(rt->display().sdl_window());
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    // Frames of 1/60 s; how many of them drew.
    int frames(int n) {
        int drew = 0;
        for (int i = 0; i < n; ++i) drew += rt->frame(1.0 / 60.0) ? 1 : 0;
        return drew;
    }
    int ad_calls(const std::string& op) {
        int n = 0;
        for (const auto& e : sdk::ads_log(rt->world()))
            if (e.value("op", "") == op) ++n;
        return n;
    }

    std::unique_ptr<platform::Runtime> rt;
};

TEST(WindowFocus, AFocusChangeShowsNoAdAndAMinimisedWindowDrawsNothing) {
    TempDir dir;
    WindowedGame g(dir / "data");
    ASSERT_FALSE(g.rt->headless());
    ASSERT_TRUE(g.rt->world().load_scene_now(1));
    // The ad SDK starts; a first trip to the background loads an app-open ad (none is ready to show yet).
    EXPECT_GT(g.frames(180), 0);
    if (g.ad_calls("LoadAppOpenAd") == 0) {
        g.window_event(SDL_WINDOWEVENT_MINIMIZED);
        g.frames(2);
        g.window_event(SDL_WINDOWEVENT_RESTORED);
        g.frames(180);
    }
    ASSERT_GE(g.ad_calls("LoadAppOpenAd"), 1);
    const int shown = g.ad_calls("ShowAppOpenAd");

    // Another window takes the focus for a few seconds: no ad, the game draws on, the preferences are saved.
    g.rt->world().prefs().set_int("MusicOn", 0);
    g.window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    g.frames(1);
    EXPECT_FALSE(g.rt->world().prefs().pending());
    g.frames(180);
    g.window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    g.frames(2);
    EXPECT_EQ(g.ad_calls("ShowAppOpenAd"), shown);

    // Minimised: the pause shows the app-open ad; no frame is drawn while the game's clock goes on.
    const double before = g.rt->world().clock().real_time();
    g.window_event(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(g.frames(120), 0);
    EXPECT_NEAR(g.rt->world().clock().real_time() - before, 2.0, 0.05);
    EXPECT_EQ(g.ad_calls("ShowAppOpenAd"), shown + 1);

    // Back on screen: drawn again, whole.
    g.window_event(SDL_WINDOWEVENT_RESTORED);
    EXPECT_GT(g.frames(3), 0);

    // Hidden (another workspace, or a page in a background tab) is the same as minimised.
    g.window_event(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_EQ(g.frames(30), 0);
    g.window_event(SDL_WINDOWEVENT_SHOWN);
    EXPECT_GT(g.frames(3), 0);
}

TEST(WindowFocus, AltEnterTogglesFullscreenAndTheWindowIsRememberedApartFromProgress) {
    TempDir dir;
    {
        WindowedGame g(dir / "data");
        ASSERT_TRUE(g.rt->world().load_scene_now(1));
        platform::Display& d = g.rt->display();
        EXPECT_TRUE(d.has_minimum_size());
        SDL_SetWindowSize(d.sdl_window(), 800, 450);
        g.window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 450);
        g.frames(1);
        EXPECT_EQ(d.windowed_width(), 800);

        EXPECT_FALSE(d.fullscreen());
        g.key(SDLK_RETURN, KMOD_LALT, true);
        g.key(SDLK_RETURN, KMOD_LALT, false);
        g.frames(1);
        EXPECT_TRUE(d.fullscreen());
        g.key(SDLK_F11, KMOD_NONE, true);
        g.key(SDLK_F11, KMOD_NONE, false);
        g.frames(1);
        EXPECT_FALSE(d.fullscreen());
        g.key(SDLK_RETURN, KMOD_RALT, true);
        g.frames(1);
        EXPECT_TRUE(d.fullscreen());
        g.rt->world().prefs().set_int("LevelS1", 1);
    }
    EXPECT_EQ(engine::Preferences::open(dir / "data/prefs.sqlite3")->get_int("LevelS1"), 1);
    const platform::WindowSettings kept = platform::WindowSettings::load(dir / "data/window.json", 480, 270);
    EXPECT_EQ(kept.width, 800);
    EXPECT_EQ(kept.height, 450);
    EXPECT_TRUE(kept.fullscreen);
    {
        WindowedGame g(dir / "data");
        EXPECT_TRUE(g.rt->display().fullscreen());
        EXPECT_EQ(g.rt->display().windowed_width(), 800);
    }

    // A damaged settings file costs only the window's size.
    for (const char* text : {"", "{", "[1,2]", R"({"width": "wide", "height": 450, "fullscreen": false})", R"({"width": 5})"}) {
        dir.write("data/window.json", text);
        engine::LogCapture log;
        WindowedGame g(dir / "data");
        EXPECT_FALSE(g.rt->display().fullscreen()) << text;
        EXPECT_TRUE(log.contains("window.json")) << text;
        EXPECT_EQ(g.rt->world().prefs().get_int("LevelS1"), 1) << text;
    }
    // Sizes are kept within reason.
    dir.write("data/window.json", R"({"width": 10, "height": 99999, "fullscreen": false})");
    const platform::WindowSettings odd = platform::WindowSettings::load(dir / "data/window.json", 480, 270);
    EXPECT_EQ(odd.width, 480);
    EXPECT_EQ(odd.height, 16384);
}

// A real X server of our own (Xvfb), for what only a window system shows.
class Xvfb {
public:
    Xvfb() {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x800x24",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it is listening.
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 1024> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// Making the renderer recreated the X window, and the new one carried no minimum size: the window manager
// let it shrink to nothing.
TEST(WindowFocus, TheXWindowCarriesItsMinimumSize) {
#if defined(__SANITIZE_ADDRESS__)
    // SDL unloads the X and D-Bus libraries at exit, and their one-time allocations then show as leaks of
    // unknown modules; the windowed code itself runs under the sanitizers in the dummy-driver tests above.
    GTEST_SKIP() << "not in the sanitizer build";
#endif
    Xvfb x;
    if (x.display().empty() || ::access("/usr/bin/xprop", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xprop (scripts/install-deps.sh installs them)";
    setenv("DISPLAY", x.display().c_str(), 1);
    TempDir dir;
    WindowedGame g(dir / "data", "x11");
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    g.frames(2);
    const std::string hints = run("DISPLAY=" + x.display() + " xprop -name Mendery WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 480 by 270"), std::string::npos) << hints;
}

}  // namespace
