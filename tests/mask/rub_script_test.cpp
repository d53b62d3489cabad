// The headless game rubs a mask through a script until it completes, with a picture halfway that shows the
// cleared strokes over the board beneath.
#include <gtest/gtest.h>


#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/texture.h"
#include "game/game_types.h"
#include "game/mask/QuorinMasking.h"
#include "platform/sdl/asset_loaders.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/script.h"

namespace {

namespace fs = std::filesystem;
using game::QuorinMasking;

// The data files are found beside this source through the path the compiler recorded in __FILE__,
// so the source tree must still be there when the test runs.
const fs::path kHere = fs::path(__FILE__).parent_path();

// A file that can't be opened gives an empty string rather than an error.
std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // pattern isn't expanded again. The pattern must not be empty, or it would match at each
    // position and the loop would never end.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// A texel whose 5 x 5 neighbourhood is all cleared (want_clear) or all still dirty and opaque.
std::optional<std::pair<int, int>> find_texel(const QuorinMasking& m, bool want_clear) {
    const auto px = m.pixels();
    const auto clear = m.clearPixels();
    const int w = m.texWidth(), h = m.texHeight();
    auto ok = [&](int x, int y) {
        // Texels lie row by row with four bytes each, alpha last: in a mask 200 wide, texel (3, 2)
        // has its alpha at (2 * 200 + 3) * 4 + 3 = 1615.
        const std::size_t a = (std::size_t(y) * w + x) * 4 + 3;
        // Both cases demand a nearly opaque texel in clearPixels(), so a spot that is see-through
        // there can't pass for a rubbed one. Rubbed means the live alpha is 0, dirty means it
        // still equals the reference.
        return want_clear ? px[a] == 0 && clear[a] > 200 : px[a] == clear[a] && clear[a] > 200;
    };
    // Starting at 3 and stopping before size - 3 keeps the 5 x 5 window inside the image, since it
    // reaches only 2 texels out. A mask under 7 texels on a side yields nullopt.
    for (int y = 3; y < h - 3; y += 2)
        for (int x = 3; x < w - 3; x += 2) {
            bool all = true;
            for (int dy = -2; dy <= 2 && all; ++dy)
                for (int dx = -2; dx <= 2 && all; ++dx) all = ok(x + dx, y + dy);
            if (all) return std::pair{x, y};
        }
    return std::nullopt;
}

// The screen point (logical pixels) over the centre of a texel of the mask.
engine::Vec2 screen_of_texel(engine::World& world, const QuorinMasking& m, int tx, int ty) {
    const auto corners = m.object().get_component<engine::MeshFilter>()->world_corners();
    const float u = (static_cast<float>(tx) + 0.5f) / static_cast<float>(m.texWidth());
    const float v = (static_cast<float>(ty) + 0.5f) / static_cast<float>(m.texHeight());
    // Corner 0 to 1 spans the width and corner 0 to 3 the height. Only x is taken from the first
    // and y from the second, so the quad must be axis-aligned.
    const engine::Vec3 p{corners[0].x + u * (corners[1].x - corners[0].x), corners[0].y + v * (corners[3].y - corners[0].y), 0};
    return engine::Camera::main(world)->world_to_screen(p);
}

engine::Color32 picture_at(const engine::Texture& shot, const engine::World& world, engine::Vec2 screen) {
    const float sx = static_cast<float>(shot.width()) / static_cast<float>(world.screen().width);
    const float sy = static_cast<float>(shot.height()) / static_cast<float>(world.screen().height);
    // The picture may be larger or smaller than the logical screen: at 1600 against 800 pixels
    // wide, x = 100.6 scales to 201.2 and truncates to 201.
    return shot.get_pixel(static_cast<int>(screen.x * sx), static_cast<int>(screen.y * sy));
}

// Sums the channel differences and ignores alpha: (10, 20, 30) against (12, 17, 30) gives 5.
int distance(engine::Color32 a, engine::Color32 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(MaskRubScript, RubsTheMaskUntilItCompletesWithAPictureHalfway) {
    // The static initialiser registers the types once per process, even if the test is repeated.
    static const bool registered = [] {
        engine::register_engine_types();
        game::register_game_types();
        return true;
    }();
    (void)registered;
    platform::HarnessOptions options;
    options.install_build_list = false;
    options.offline = true;
    platform::Harness h(options);
    ASSERT_TRUE(h.load_file((kHere / "data" / "rub_stage.json").string()));
    h.frame();
    auto* mask = h.get("Mask").get_component<QuorinMasking>();
    ASSERT_NE(mask, nullptr);
    ASSERT_GT(mask->texWidth(), 100);

    const fs::path out = fs::path(MENDERY_BINARY_DIR) / "mask-shots";
    fs::create_directories(out);
    std::string script = read(kHere / "data" / "rub_mask.script");
    // The script's pictures must land in the folder they are loaded from below.
    replace_all(script, "{out}", out.string());
    // Run up to the halfway picture, look at the mask, then run the rest.
    const std::size_t cut = script.find('\n', script.find("screenshot")) + 1;
    // One runner and one harness serve both halves, so the second carries on from the mask state
    // the first left.
    platform::ScriptRunner runner(h);
    std::istringstream first(script.substr(0, cut)), rest(script.substr(cut));

    const auto r1 = runner.run(first, "rub_mask.script");
    ASSERT_TRUE(r1.ok) << r1.line << ": " << r1.message;
    EXPECT_FALSE(mask->completed);
    // Both texels must be picked before the rest of the script runs, because no dirty texel is
    // left afterwards.
    const auto cleared = find_texel(*mask, true);
    const auto dirty = find_texel(*mask, false);
    ASSERT_TRUE(cleared && dirty) << "halfway the mask should be partly rubbed";
    const engine::Vec2 at_cleared = screen_of_texel(h.world(), *mask, cleared->first, cleared->second);
    const engine::Vec2 at_dirty = screen_of_texel(h.world(), *mask, dirty->first, dirty->second);

    const auto r2 = runner.run(rest, "rub_mask.script");
    ASSERT_TRUE(r2.ok) << r2.line << ": " << r2.message;
    EXPECT_TRUE(mask->completed);
    EXPECT_GE(mask->TotalPainted, mask->Complete);
    // Widening before the multiplication keeps the texel count from overflowing int.
    EXPECT_EQ(game::count_transparent(mask->pixels()), std::int64_t(mask->texWidth()) * mask->texHeight());

    const auto halfway = platform::load_texture_file(out / "mask_rub_halfway.png");
    const auto done = platform::load_texture_file(out / "mask_rub_done.png");
    ASSERT_TRUE(halfway && done);
    // Where the stroke went the board already shows as it does once the mask is clean; where it did not,
    // the dirt still hides it.
    EXPECT_LE(distance(picture_at(*halfway, h.world(), at_cleared), picture_at(*done, h.world(), at_cleared)), 6);
    // The same screen point is sampled in both pictures, so this relies on the camera and mask
    // staying put between them.
    EXPECT_GT(distance(picture_at(*halfway, h.world(), at_dirty), picture_at(*done, h.world(), at_dirty)), 30);
}

}  // namespace
