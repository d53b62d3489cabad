// mendery: the game in a window, or headless for scripts, screenshots, dumps and scene checks.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/flags.h"
#include "engine/core/engine_types.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/build_list.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_tree.h"
#include "engine/store/preferences.h"
#include "game/app/AppLinks.h"
#include "game/app/SaveNotice.h"
#include "game/flow/level_manifest.h"
#include "game/game_types.h"
#include "game/mask/LoadImageFromDisk.h"
#include "platform/sdl/asset_loaders.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/runtime.h"
#include "platform/sdl/script.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/web_page.h"
#include "sdk/sdk.h"

#ifndef MENDERY_VERSION
// Used when the build defines no version; --version then prints "mendery 0".
#define MENDERY_VERSION "0"
#endif

namespace {

namespace fs = std::filesystem;

// The level list and the level folders: a folder takes the place of its level's files in the old places
// (sprites/<level>/, scenes/levels/<level>/, walkthroughs/<level>.txt), so one left there would be passed
// over without a word; a folder that no level of the list names is never played.
engine::SceneFaults level_faults(const platform::AssetPaths& paths) {
    engine::SceneFaults faults;
    std::error_code ec;
    const fs::path list = paths.scenes() / "levels.json";
    const std::vector<std::string> folders = paths.level_names();
    if (!fs::exists(list, ec) && folders.empty()) return faults;
    const game::LevelManifest manifest = game::LevelManifest::read(list);
    if (!manifest.error.empty()) faults.push_back({"levels.json", "", "", manifest.error});
    for (const std::string& name : folders) {
        const std::string shown = "levels/" + name + "/";
        const game::LevelEntry* level = manifest.find(name);
        if (manifest.error.empty() && !level)
            faults.push_back({shown, "", "", "no level of levels.json is named \"" + name + "\"; the folder is never played"});
        if (level && level->scene.rfind(shown, 0) != 0)
            faults.push_back({shown, "", "", "the level's scene in levels.json is \"" + level->scene + "\", outside its folder"});
        for (const fs::path& old : {paths.sprites() / name, paths.scenes() / "levels" / name, paths.root / "walkthroughs" / (name + ".txt")})
            if (fs::exists(old, ec))
                faults.push_back({shown, "", "", old.generic_string() + " is passed over now that the level has its own folder: move it in"});
    }
    return faults;
}

// Checks the named scene files, or every scene file: the build list's scenes with what they include, then
// any file that none of them reaches, on its own (the level folders' too), and the level folders themselves.
int validate(const app::Flags& flags, const platform::AssetPaths& paths) {
    platform::RuntimeOptions o;
    o.headless = true;
    o.audio = false;
    o.persistent_prefs = false;
    o.assets = paths;
    platform::Runtime rt(o);
    const engine::SceneFile& files = rt.scene_files();

    engine::SceneFaults faults;
    std::vector<std::string> todo = flags.validate_files;
    if (todo.empty()) {
        engine::BuildList list = engine::BuildList::read(paths.scenes() / "build.json", faults);
        for (auto& f : list.files())
            if (std::find(todo.begin(), todo.end(), f) == todo.end()) todo.push_back(f);
    }
    std::set<std::string> reached;
    const engine::SceneTreeReader names(paths.scenes(), paths.levels);
    auto check = [&](const std::string& file) {
        // Files this one read are checked in its context, not again alone (and not read twice).
        std::vector<fs::path> read;
        engine::SceneFaults found = files.validate(rt.world(), file, &read);
        faults.insert(faults.end(), found.begin(), found.end());
        for (auto& p : read) reached.insert(names.display_name(p));
        reached.insert(file);
    };
    // A SIGTERM ends the check between files too (the reader itself stops within a file).
    for (auto& f : todo)
        if (!files.interrupted()) check(f);
    if (flags.validate_files.empty()) {
        for (auto& f : files.all_files())
            if (!reached.count(f) && !files.interrupted()) check(f);
        const engine::SceneFaults levels = level_faults(paths);
        faults.insert(faults.end(), levels.begin(), levels.end());
    }
    // Every file read counts, the included ones with the scenes that include them.
    const std::size_t count = reached.size();
    for (auto& f : faults) std::cerr << f.to_string() << "\n";
    if (files.interrupted()) {
        std::cerr << "mendery: the check was stopped before its end (the game was asked to quit)\n";
        return 1;
    }
    if (faults.empty()) {
        std::cout << "mendery: " << count << (count == 1 ? " scene file" : " scene files") << " checked";
        const std::size_t in_levels = static_cast<std::size_t>(
            std::count_if(reached.begin(), reached.end(), [&](const std::string& f) {
                std::string rest;
                return !names.level_folder(f, rest).empty();
            }));
        if (const std::size_t folders = paths.level_names().size(); folders)
            std::cout << " (" << in_levels << " of them in " << folders << (folders == 1 ? " level folder)" : " level folders)");
        std::cout << ", no faults\n";
        return 0;
    }
    std::cerr << "mendery: " << faults.size() << (faults.size() == 1 ? " fault" : " faults") << " in the scene files\n";
    return 1;
}

// Folders and files the flags name that cannot be used at all; empty when they all can.
std::string usable_paths(const app::Flags& flags) {
    std::error_code ec;
    if (!flags.data_dir.empty()) {
        const fs::path dir(flags.data_dir);
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir, ec))
            return "--data-dir " + flags.data_dir + " is not a folder that can be used" + (ec ? " (" + ec.message() + ")" : "");
        if (engine::on_kernel_file_system(dir))
            return "--data-dir " + flags.data_dir + " is a kernel file system (like /proc or /sys), not a folder that can hold files";
    }
    if (!flags.script.empty() && !fs::is_regular_file(flags.script, ec))
        return "--script " + flags.script + (fs::is_directory(flags.script, ec) ? " is a folder" : " is not a file that can be read");
    return {};
}

// Text that is an integer to its last character is a build index; anything else is a scene name.
// "3" loads index 3, "3a" the scene of that name, and a number too large for int is also tried as
// a name.
bool load_start_scene(engine::World& world, const std::string& scene) {
    if (scene.empty()) return world.load_scene_now(0);
    int index = 0;
    auto [p, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (ec == std::errc() && p == scene.data() + scene.size()) return world.load_scene_now(index);
    return world.load_scene_now(scene);
}

// The flag's choice (already checked), else the MENDERY_RENDERER setting, else auto.
platform::RendererChoice renderer_choice(const std::string& flag) {
    if (auto c = platform::parse_renderer_choice(flag)) return *c;
    const char* setting = std::getenv("MENDERY_RENDERER");
    if (!setting || !*setting) return platform::RendererChoice::Auto;
    if (auto c = platform::parse_renderer_choice(setting)) return *c;
    std::cerr << "mendery: MENDERY_RENDERER=" << setting << " is none of auto, compose, software, accelerated; using auto\n";
    return platform::RendererChoice::Auto;
}

int run(const app::Flags& flags, const platform::AssetPaths& paths) {
    platform::RuntimeOptions o;
    o.headless = flags.headless;
    o.assets = paths;
    o.data_dir = flags.data_dir.empty() ? engine::default_data_dir() : fs::path(flags.data_dir);
    o.cache_dir = flags.cache_dir;
    o.offline = flags.offline;
    o.seed = flags.seed;
    o.renderer = renderer_choice(flags.renderer);
    // On the heap: in the browser the page's frames run it on after main has returned.
    auto runtime = std::make_unique<platform::Runtime>(o);
    platform::Runtime& rt = *runtime;
    platform::connect_web_page(rt);
    engine::World& world = rt.world();

    sdk::install(world, {o.data_dir, paths.root / "config"});
    game::SaveNotice::install(world);
    // Images loaded from the data folder at run time decode through the same loader as the sprites.
    game::LoadImageFromDisk::set_disk_access(
        {o.data_dir, [](const fs::path& file, std::string&) { return platform::load_texture_file(file); }});
    game::install_links_loader(world.assets(), paths.root);
    rt.set_dump_section("analytics", [&world] { return sdk::analytics_log(world); });
    rt.set_dump_section("ads", [&world] { return sdk::ads_log(world); });

    if (!rt.install_build_list() || world.scene_count() == 0) {
        std::cerr << "mendery: the build list " << (paths.scenes() / "build.json").string() << " is unusable\n";
        return 1;
    }
    if (!load_start_scene(world, flags.scene)) {
        std::cerr << "mendery: scene " << (flags.scene.empty() ? "0" : flags.scene) << " could not be loaded\n";
        return 1;
    }

    if (!flags.record.empty()) {
        // The replay needs the same start: the scene, the seed and the network as this run had them.
        std::string header = "# mendery recording; replay with: mendery --headless --script FILE";
        if (!flags.scene.empty()) header += " --scene " + flags.scene;
        if (flags.seed) header += " --seed " + std::to_string(*flags.seed);
        if (flags.offline) header += " --offline";
        header += " (and a data folder in the state this run started from)";
        if (std::string error; !rt.record_to(flags.record, header, error)) {
            std::cerr << "mendery: " << error << "\n";
            return 1;
        }
    }

    int code = 0;
    if (!flags.script.empty()) {
        platform::Harness harness(rt, true);
        platform::ScriptRunner runner(harness);
        const platform::ScriptResult r = runner.run_file(flags.script);
        if (!r.ok) {
            std::cerr << "mendery: " << r.message << "\n";
            code = 1;
        }
    }
    if (code == 0 && !rt.quit_requested()) {
        // Headless with nothing to do draws one frame; a window stays until it is closed.
        const long frames = flags.frames ? *flags.frames : !flags.script.empty() ? 0 : flags.headless ? 1 : -1;
        if (frames < 0) platform::run_in_page(runtime);
        rt.run(frames);
    }
    if (flags.frame_times) {
        const auto& t = rt.frame_times();
        std::cout << "Frames: " << t.frames << "; slowest:";
        for (const auto& f : t.slowest) std::cout << " #" << f.frame << " " << std::fixed << std::setprecision(1) << f.ms << " ms (" << f.scene << ")";
        std::cout << "\n";
    }
    if (!flags.screenshot.empty() && !rt.screenshot(flags.screenshot) && code == 0) code = 1;
    if (!flags.dump.empty() && !rt.write_dump(flags.dump) && code == 0) code = 1;
    if (!rt.stop_recording() && code == 0) code = 1;
    // Progress that could not be saved is a failed run, whatever else went well: the game kept trying
    // and told the player; the caller is told too.
    engine::Preferences& prefs = world.prefs();
    if (!prefs.save()) {
        const std::string why = !prefs.can_save() ? prefs.problem() : prefs.save_error();
        std::cerr << "mendery: progress of this session was not saved to " << prefs.path().string() << " ("
                  << (why.empty() ? std::string("unknown error") : why) << ")\n";
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    app::Flags flags;
    const app::ParseResult parsed = app::parse_flags(std::vector<std::string>(argv + 1, argv + argc), flags);
    if (!parsed.ok) {
        std::cerr << "mendery: " << parsed.error << "\n";
        app::print_usage(std::cerr);
        return 2;
    }
    if (flags.help) {
        app::print_usage(std::cout);
        return 0;
    }
    if (flags.version) {
        std::cout << "mendery " << MENDERY_VERSION << "\n";
        return 0;
    }
    if (flags.analytics_dump) {
        const fs::path data = flags.data_dir.empty() ? engine::default_data_dir() : fs::path(flags.data_dir);
        return sdk::print_analytics_queue(data, std::cout, std::cerr);
    }
    if (std::string problem = usable_paths(flags); !problem.empty()) {
        std::cerr << "mendery: " << problem << "\n";
        return 2;
    }
    engine::Log::set_stderr_level(flags.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    engine::register_engine_types();
    game::register_game_types();
    const platform::AssetPaths paths = flags.assets.empty() ? platform::AssetPaths::built_in() : platform::AssetPaths::at(flags.assets);
    try {
        return flags.validate ? validate(flags, paths) : run(flags, paths);
    } catch (const platform::NoDisplay& e) {
        std::cerr << "mendery: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "mendery: " << e.what() << "\n";
        return 1;
    }
}
