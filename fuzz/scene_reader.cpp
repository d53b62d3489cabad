// libFuzzer target: any bytes as a scene file, read and checked the way the game checks a scene before
// loading it (includes and prefabs of two small files beside it, every field through the component
// registry). A crash, a hang, a leak or a sanitizer report is a finding; faults are the expected outcome.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "game/game_types.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
    fs::path dir;
    engine::World world;
    engine::SceneFile files;

    Setup() : dir(make_dir()), files(dir) {
        engine::register_engine_types();
        game::register_game_types();
        engine::Log::set_sink([](const engine::LogLine&) {});  // faults are expected by the thousand
        std::ofstream(dir / "part.json") << R"({"objects": [{"name": "Part", "components": [{"type": "Image"}]}]})";
        std::ofstream(dir / "prefab.json") << R"({"objects": [{"name": "Screw", "tag": "Screw", "scale": 0.5}]})";
    }

    static fs::path make_dir() {
        std::string templ = (fs::temp_directory_path() / "mendery-fuzz-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        return templ;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    {
        std::ofstream out(setup.dir / "input.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const auto& f : setup.files.validate(setup.world, "input.json")) (void)f.to_string();
    return 0;
}
