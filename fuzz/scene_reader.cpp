// libFuzzer target: any bytes as a scene file, read and checked the way the game checks a scene before
// loading it (includes and prefabs of two small files beside it, every field through the component
// registry, sprites measured as the game measures them before decoding), and the same bytes as an image
// header. A crash, a hang, a leak or a sanitizer report is a finding; faults are the expected outcome.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/assets/asset_store.h"
#include "engine/core/engine_types.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/game_types.h"
#include "platform/sdl/image_size.h"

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
        // Art whose real size is not what a name or a quick look says; a scene names it by "sprite": "big".
        fs::create_directories(dir / "sprites");
        std::ofstream(dir / "sprites/big.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30000 30000"></svg>)";
        std::ofstream(dir / "sprites/inches.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300in" height="1in"></svg>)";
        std::ofstream(dir / "sprites/small.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1cm" height="1cm"></svg>)";
        std::ofstream(dir / "sprites/pnm.png") << "P6\n30000 30000\n255\n<svg width=\"10\" height=\"10\"></svg>";
        // Sprites are measured as the game's loader measures them, and stand in as one pixel.
        const fs::path sprites = dir / "sprites";
        world.assets().set_loader("sprite", [sprites](const std::string& name) -> std::shared_ptr<void> {
            for (const char* ext : {".svg", ".png"}) {
                std::string why;
                const auto bytes = engine::read_regular_file(sprites / (name + ext), platform::kMaxImageFileBytes, why);
                if (!bytes) continue;
                const auto header = platform::read_header(*bytes, why);
                if (!header || !platform::decoded_size(*header, 1.0f, why)) return nullptr;
                return engine::Sprite::from_texture(std::make_shared<engine::Texture>(1, 1), name);
            }
            return nullptr;
        });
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
    std::string why;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto header = platform::read_header(bytes, why)) (void)platform::decoded_size(*header, 1.5f, why);
    return 0;
}
