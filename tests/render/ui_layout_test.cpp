#include <gtest/gtest.h>

#include <variant>

#include "engine/ui/text.h"
#include "render_world.h"

namespace {

using namespace render_test;

// The tolerance is a hundredth of a pixel, enough for rounding with scales such as 2/3.
void expect_rect(Rect got, Rect want, float eps = 0.01f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.w, want.w, eps);
    EXPECT_NEAR(got.h, want.h, eps);
}

TEST(UiLayout, ScalerFactorForEachMode) {
    struct Case {
        int width, height;
        ScreenMatchMode mode;
        float match, factor;
    };
    // 1280 x 720 has the shape of the design, so width and height both give 2/3 and the match does
    // not matter. On 1024 x 768 the width gives 0.5333 and the height 0.7111: Expand takes the
    // smaller, Shrink the larger.
    const Case cases[] = {
        {1920, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},
        {1280, 720, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2.0f / 3},
        {1280, 720, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 2.0f / 3},
        {1024, 768, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1024.0f / 1920},
        {1024, 768, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 768.0f / 1080},
        // Geometric blend: sqrt(0.5333 * 0.7111).
        {1024, 768, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0.61584f},
        {1024, 768, ScreenMatchMode::Expand, 0.0f, 1024.0f / 1920},
        {1024, 768, ScreenMatchMode::Shrink, 0.0f, 768.0f / 1080},
    };
    for (const Case& c : cases) {
        // The factor is computed from the scaler's fields and the screen passed in, so no canvas
        // is needed.
        CanvasScaler scaler;
        scaler.screen_match_mode = c.mode;
        scaler.match_width_or_height = c.match;
        EXPECT_NEAR(scaler.scale_factor_for(Screen{c.width, c.height}), c.factor, 1e-4f)
            << c.width << "x" << c.height << " match " << c.match;
    }
    CanvasScaler fixed;
    fixed.scale_mode = ScaleMode::ConstantPixelSize;
    fixed.constant_scale_factor = 2;
    // In this mode the constant is returned as it is, whatever the screen size.
    EXPECT_EQ(fixed.scale_factor_for(Screen{640, 480}), 2);
}

// The skip button and popup layout: a top-right button 40 in from both edges, and a centred popup with a
// label spanning 0.1..0.9 across and 0.45..0.9 up.
TEST(UiLayout, AnchorsFollowTheScreenAtThreeSizes) {
    struct Case {
        int width, height;
        float factor;  // match width (0)
    };
    const Case cases[] = {{1920, 1080, 1.0f}, {1280, 720, 2.0f / 3}, {1024, 768, 1024.0f / 1920}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RenderWorld w(c.width, c.height);
        Canvas& canvas = w.canvas("Canvas");
        // Matching the width keeps cw at 1920 on each screen, while ch follows the shape: 1080 for
        // the first two and 768 / 0.5333 = 1440 for the third.
        const float s = c.factor, cw = c.width / s, ch = c.height / s;  // canvas size in units

        // Anchors and pivot are all the top-right corner, so the left edge lies 40 + 220 = 260
        // units from the right and the bottom edge 40 + 120 = 160 from the top.
        GameObject& button = w.element("Skip", canvas.object(), {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {220, 120});
        expect_rect(button.get_component<RectTransform>()->screen_rect(),
                    {(cw - 260) * s, (ch - 160) * s, 220 * s, 120 * s});

        GameObject& popup = w.box("Popup", canvas.object(), {0, 0}, {700, 480});
        const Rect popup_units{cw / 2 - 350, ch / 2 - 240, 700, 480};
        // A zero size leaves the rect to the anchors: 0.1 x 700 = 70 and 0.45 x 480 = 216 for the
        // offset, 0.8 x 700 = 560 and 0.45 x 480 = 216 for the size.
        GameObject& label = w.element("Label", popup, {0.1f, 0.45f}, {0.9f, 0.9f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        expect_rect(label.get_component<RectTransform>()->screen_rect(),
                    {(popup_units.x + 70) * s, (popup_units.y + 216) * s, 560 * s, 216 * s});
        // rect_size is in canvas units, so it stays 560 while the screen rect changes with the
        // scale.
        EXPECT_NEAR(label.get_component<RectTransform>()->rect_size().x, 560, 0.01f);

        // A full-screen stretch covers the screen exactly.
        GameObject& blocker = w.element("Blocker", canvas.object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        expect_rect(blocker.get_component<RectTransform>()->screen_rect(),
                    {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
    }
}

TEST(UiLayout, ScaleAndPositionOfParentsCarryToChildren) {
    RenderWorld w;
    Canvas& canvas = w.canvas("Canvas");
    GameObject& panel = w.box("Panel", canvas.object(), {100, 50}, {400, 200});
    GameObject& child = w.element("Child", panel, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {40, 20});
    auto* rt = child.get_component<RectTransform>();
    // Panel: centre (1060, 590), so its bottom-left is (860, 490).
    expect_rect(rt->screen_rect(), {870, 500, 40, 20});

    // Half scale about the panel's pivot pulls the child halfway towards it.
    panel.set_local_scale({0.5f, 0.5f, 1});
    // The child's corner was 190 left of the pivot and 90 below it. Half scale makes that 95 and
    // 45, and halves the size too.
    expect_rect(rt->screen_rect(), {1060 - 95, 590 - 45, 20, 10});

    // A collapsed panel (vertical scale 0, as a panel opening with a scale tween starts) has no height.
    panel.set_local_scale({1, 0, 0});
    EXPECT_NEAR(rt->screen_rect().h, 0, 1e-4f);

    // Moving the object moves the anchored position.
    panel.set_local_scale({1, 1, 1});
    panel.set_local_position({0, 0, 0});
    EXPECT_EQ(panel.get_component<RectTransform>()->anchored_position(), (Vec2{0, 0}));
    // The panel is now centred on the canvas with its bottom-left at (760, 440), and the child
    // keeps its offset of 10 on both axes.
    expect_rect(rt->screen_rect(), {770, 450, 40, 20});
}

TEST(UiLayout, TextItemsCarryTheirRectFromTheTopAndAScaledSize) {
    RenderWorld w(1280, 720);
    Canvas& canvas = w.canvas("Canvas");
    // Built without an image, so that the text is the only item.
    GameObject& o = w.element("Label", canvas.object(), {0, 1}, {0, 1}, {0, 1}, {30, -30}, {300, 60}, false);
    auto& text = o.add_component<Text>();
    text.set_text("Skip");
    text.set_font_size(48);
    text.set_alignment(TextAlignment::MiddleCenter);
    text.set_bold(true);

    RenderList list = w.render();
    ASSERT_EQ(list.items.size(), 1u);
    const auto& t = std::get<TextItem>(list.items[0]);
    EXPECT_EQ(t.text, "Skip");
    // No font was set, so this is the default.
    EXPECT_EQ(t.font, "DejaVuSans");
    EXPECT_EQ(t.pixel_size, 32);  // 48 * 2/3
    EXPECT_EQ(t.alignment, TextAlignment::MiddleCenter);
    EXPECT_TRUE(t.bold);
    // The offset of 30 units from the top-left corner becomes 20 pixels at scale 2/3, and 300 x 60
    // becomes 200 x 40.
    expect_rect(t.rect, {20, 20, 200, 40});
}

// Whatever code sets, a label's picture is bounded by the screen: glyphs no taller than it, and no more
// lines or characters than it could show at that size (the rest would be off it).
TEST(UiLayout, TextItemsAreBoundedByTheScreen) {
    struct Case {
        const char* name;
        int font_size;
        std::string text;
        int pixel_size;         // expected
        std::size_t most_bytes;  // of the text passed on
    };
    const Case cases[] = {
        {"HugeFont", 30000, "Skip", 720, 4},
        {"AMillionNewlines", 14, std::string(1000000, '\n'), 9, 720 / 9 + 2},
        {"AMillionLetters", 14, std::string(1000000, 'x'), 9, (720 / 9 + 2) * (1280 * 5 / 9 + 2)},
        {"ShortLabelKeptWhole", 48, "Play the level", 32, 14},
    };
    for (const Case& c : cases) {
        RenderWorld w(1280, 720);
        Canvas& canvas = w.canvas("Canvas");
        GameObject& o = w.element("Label", canvas.object(), {0, 1}, {0, 1}, {0, 1}, {30, -30}, {300, 60}, false);
        auto& text = o.add_component<Text>();
        text.set_text(c.text);
        text.set_font_size(c.font_size);
        RenderList list = w.render();
        ASSERT_EQ(list.items.size(), 1u) << c.name;
        const auto& t = std::get<TextItem>(list.items[0]);
        EXPECT_EQ(t.pixel_size, c.pixel_size) << c.name;
        EXPECT_LE(t.text.size(), c.most_bytes) << c.name;
        EXPECT_EQ(t.text, c.text.substr(0, t.text.size())) << c.name;
        EXPECT_FALSE(t.text.empty()) << c.name;
    }
}

}  // namespace
