/*
 * Checks how a partly filled UI image turns into draw items: a linear fill must give a cropped
 * quad, a radial fill a triangle fan. A rendering test sets method, origin and amount on the image
 * of a FillWorld, renders a list and reads positions and texture coordinates from it. Expected
 * positions are screen pixels with y growing downward. The last test steps the world instead of
 * rendering, to watch the amount move over time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "render_world.h"

namespace {

using namespace render_test;

void expect_near(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// A 200 x 100 bar centred on the design screen: top-left corner (860, 490) from the top.
struct FillWorld : RenderWorld {
    Image* image = nullptr;
    // Kept so that tests can compare the texture of a drawn item with the one assigned here.
    std::shared_ptr<Sprite> fill;
    FillWorld() {
        Canvas& canvas = this->canvas("Canvas");
        // The bar is centred at (960, 540), so half its size on each side gives x 860 to 1060 and
        // y 490 to 590. The expected corners in the tests come from these numbers.
        GameObject& bar = box("Bar", canvas.object(), {0, 0}, {200, 100});
        image = bar.get_component<Image>();
        fill = sprite(64, 32, "bar_fill");
        image->set_sprite(fill);
        image->set_type(ImageType::Filled);
    }
};

TEST(ImageFill, HorizontalAndVerticalCropTheQuadAndItsTextureCoordinates) {
    struct Case {
        FillMethod method;
        int origin;
        Vec2 pos_tl, pos_br, uv_tl, uv_br;
    };
    // With an amount of 0.5 the cut falls at x = 960 or y = 540, and the texture coordinate on the
    // cut edge is 0.5 on that axis.
    const Case cases[] = {
        // From the left: the left half.
        {FillMethod::Horizontal, 0, {860, 490}, {960, 590}, {0, 0}, {0.5f, 1}},
        // From the right: the right half.
        {FillMethod::Horizontal, 1, {960, 490}, {1060, 590}, {0.5f, 0}, {1, 1}},
        // From the bottom: the lower half, which is the lower half of the image too.
        {FillMethod::Vertical, 0, {860, 540}, {1060, 590}, {0, 0.5f}, {1, 1}},
        {FillMethod::Vertical, 1, {860, 490}, {1060, 540}, {0, 0}, {1, 0.5f}},
    };
    for (const Case& c : cases) {
        FillWorld w;
        w.image->set_fill_method(c.method);
        w.image->set_fill_origin(c.origin);
        w.image->set_fill_amount(0.5f);
        RenderList list = w.render();
        ASSERT_EQ(list.items.size(), 1u);
        // std::get throws when the item is of another kind, so this also checks that a linear fill
        // stays a quad.
        const auto& q = std::get<QuadItem>(list.items[0]);
        EXPECT_EQ(q.texture, w.fill->texture().get());
        expect_near(q.pos[0], c.pos_tl);
        expect_near(q.pos[2], c.pos_br);
        expect_near(q.uv[0], c.uv_tl);
        expect_near(q.uv[2], c.uv_br);
    }
}

TEST(ImageFill, EmptyDrawsNothingAndAmountsAreClamped) {
    FillWorld w;
    w.image->set_fill_method(FillMethod::Horizontal);
    // Zero must leave no item at all, not a quad without width.
    w.image->set_fill_amount(0);
    EXPECT_TRUE(w.render().items.empty());
    w.image->set_fill_amount(3);
    EXPECT_EQ(w.image->fill_amount(), 1);
    const RenderList list = w.render();
    expect_near(std::get<QuadItem>(list.items[0]).pos[2], {1060, 590});
}

// Adds up the triangles of a fan: the first point is the shared centre, and each neighbouring pair
// of rim points closes one triangle of half the absolute cross product. The absolute value makes
// the result independent of winding. Fewer than three points give 0.
float fan_area(const RenderList& list, const FanItem& fan) {
    float area = 0;
    const Vec2 c = list.fan_positions[fan.first];
    // A fan is a slice of an array shared by the whole list, so the bound is first + count. Four
    // points give two triangles.
    for (std::uint32_t i = fan.first + 1; i + 1 < fan.first + fan.count; ++i) {
        const Vec2 a = list.fan_positions[i] - c, b = list.fan_positions[i + 1] - c;
        area += 0.5f * std::fabs(a.x * b.y - a.y * b.x);
    }
    return area;
}

TEST(ImageFill, RadialFanCoversTheFilledShareFromItsOrigin) {
    // These amounts are whole eighths. Eight triangles of centre, corner and edge middle make up
    // the bar, each 100 x 50 / 2 = 2500 square pixels, so 0.625 expects 5 x 2500 = 12500.
    for (float f : {0.125f, 0.25f, 0.5f, 0.625f, 1.0f}) {
        SCOPED_TRACE(f);
        FillWorld w;
        w.image->set_fill_method(FillMethod::Radial360);
        w.image->set_fill_amount(f);
        RenderList list = w.render();
        ASSERT_EQ(list.items.size(), 1u);
        const auto& fan = std::get<FanItem>(list.items[0]);
        EXPECT_EQ(fan.texture, w.fill->texture().get());
        EXPECT_NEAR(fan_area(list, fan), f * 200 * 100, 1.0f);
        // Centre, then the start point at the bottom middle.
        expect_near(list.fan_positions[fan.first], {960, 540});
        expect_near(list.fan_positions[fan.first + 1], {960, 590});
        expect_near(list.fan_uvs[fan.first], {0.5f, 0.5f});
        expect_near(list.fan_uvs[fan.first + 1], {0.5f, 1});
    }
}

TEST(ImageFill, RadialClockwiseFromTheBottomGoesLeftFirst) {
    FillWorld w;
    w.image->set_fill_method(FillMethod::Radial360);
    w.image->set_fill_amount(0.25f);
    RenderList list = w.render();
    const auto& fan = std::get<FanItem>(list.items[0]);
    ASSERT_EQ(fan.count, 4u);  // centre, bottom middle, bottom-left corner, left middle
    // The corner needs a point of its own: a straight edge from bottom middle to left middle would
    // cut it off and cover less than a quarter.
    expect_near(list.fan_positions[fan.first + 2], {860, 590});
    expect_near(list.fan_positions[fan.first + 3], {860, 540});
    expect_near(list.fan_uvs[fan.first + 3], {0, 0.5f});

    w.image->set_fill_clockwise(false);
    // The assignment replaces the items, so the earlier fan reference must not be used after it.
    list = w.render();
    const auto& ccw = std::get<FanItem>(list.items[0]);
    expect_near(list.fan_positions[ccw.first + 3], {1060, 540});

    w.image->set_fill_origin(2);  // from the top, counter-clockwise: towards the left
    list = w.render();
    const auto& top = std::get<FanItem>(list.items[0]);
    expect_near(list.fan_positions[top.first + 1], {960, 490});
    expect_near(list.fan_positions[top.first + 3], {860, 540});
}

}  // namespace

namespace {

TEST(ImageFill, FillTweenRunsOnGameTime) {
    FillWorld w;
    w.image->set_fill_method(FillMethod::Horizontal);
    w.image->set_fill_amount(0);
    bool done = false;
    w.image->tween_fill(1, 1.0f).set_ease(Ease::Linear).on_complete([&] { done = true; });
    // Linear easing makes the amount equal to the elapsed share of one second: 30 frames of 1/60 s
    // give 0.5, with about one frame of tolerance.
    for (int i = 0; i < 30; ++i) w.world.step();
    EXPECT_NEAR(w.image->fill_amount(), 0.5f, 0.02f);
    // This makes 61 frames, one more than the tween needs, so rounding in the summed frame times
    // does not matter.
    for (int i = 0; i < 31; ++i) w.world.step();
    EXPECT_TRUE(done);
    EXPECT_EQ(w.image->fill_amount(), 1);
}

}  // namespace
