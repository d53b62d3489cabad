/*
 * Builds small scenes of sprites, mesh quads, images and labels and checks the draw list made from
 * them: the order of its items, the corners and texture coordinates of its quads, and the reuse of
 * its memory. Later items draw over earlier ones. Objects are recognised by texture pointer, which
 * is why each gets a texture of its own. World positions map to the screen at 100 pixels per unit
 * around the centre (960, 540), with world y up and screen y down.
 */
#include <gtest/gtest.h>

#include <map>
#include <variant>
#include <vector>

#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "render_world.h"

namespace {

using namespace render_test;

// Reduces a list to the textures of its quads in draw order, so that a whole order can be compared
// at once. Items of other kinds are skipped. The pointers are borrowed and serve only as
// identities.
std::vector<const Texture*> quad_textures(const RenderList& list) {
    std::vector<const Texture*> out;
    for (const auto& item : list.items)
        if (auto* q = std::get_if<QuadItem>(&item)) out.push_back(q->texture);
    return out;
}

void expect_near(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps) << "y: " << a.y << " vs " << b.y;
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(SpriteOrder, LayerThenOrderThenHierarchy) {
    RenderWorld w;
    w.camera();
    struct Placed {
        const char* name;
        // Null for a root object. Otherwise it must name an object from an earlier row, because
        // the parent is looked up while the table is still being worked through.
        const char* parent;
        const char* layer;
        int order;
    };
    // Created in this order; "a/child" sits between a and b in the hierarchy.
    const Placed sprites[] = {
        {"drag_low", nullptr, "Drag", -100}, {"a", nullptr, "Default", 0},  {"b", nullptr, "Default", 0},
        {"child", "a", "Default", 0},        {"front", nullptr, "Default", 5}, {"back", nullptr, "Default", -1},
    };
    std::map<std::string, const Texture*> tex;
    for (const Placed& s : sprites) {
        GameObject* parent = s.parent ? w.world.find(s.parent) : nullptr;
        GameObject& o = w.world.create_object(s.name, parent);
        auto& sr = o.add_component<SpriteRenderer>();
        sr.set_sprite(w.sprite(10, 10, s.name));
        sr.set_sorting_layer_name(s.layer);
        sr.set_sorting_order(s.order);
        tex[s.name] = sr.sprite()->texture().get();
    }
    // The layer decides first, so drag_low comes last in spite of its order of -100. Within
    // Default the orders -1, 0 and 5 follow, and the tie at 0 is settled by hierarchy: child was
    // created after b but sits under a, so it precedes b.
    const std::vector<const Texture*> expected = {tex["back"], tex["a"], tex["child"], tex["b"], tex["front"],
                                                  tex["drag_low"]};
    EXPECT_EQ(quad_textures(w.render()), expected);

    // Moving a sprite to the drag layer lifts it over everything on "Default", whatever its order.
    w.world.find("back")->get_component<SpriteRenderer>()->set_sorting_layer_name("Drag");
    // Within Drag the order still counts, and -1 beats the -100 of drag_low.
    EXPECT_EQ(quad_textures(w.render()).back(), tex["back"]);

    // Hidden objects and disabled renderers draw nothing.
    w.world.find("a")->set_active(false);
    w.world.find("b")->get_component<SpriteRenderer>()->set_enabled(false);
    EXPECT_EQ(quad_textures(w.render()), (std::vector<const Texture*>{tex["front"], tex["drag_low"], tex["back"]}));
}

TEST(SpriteOrder, QuadCornersAndTextureCoordinatesUseTopLeftOrigins) {
    RenderWorld w;
    w.camera();
    auto texture = w.texture(100, 50, "atlas");
    // The bottom-left quarter of the atlas, 50 x 25 pixels = 0.5 x 0.25 units.
    auto sprite = std::make_shared<Sprite>(texture, Rect{0, 0, 50, 25});
    GameObject& o = w.world.create_object("s");
    // The position is 100 pixels right of the screen centre and 50 above it. Half the sprite size,
    // 25 by 12.5 pixels, then gives the corners on either side.
    o.set_position({1, 0.5f, 0});
    auto& sr = o.add_component<SpriteRenderer>();
    sr.set_sprite(sprite);
    sr.set_color({1, 0, 0, 0.5f});

    RenderList list = w.render();
    ASSERT_EQ(list.items.size(), 1u);
    const auto& q = std::get<QuadItem>(list.items[0]);
    EXPECT_EQ(q.texture, texture.get());
    EXPECT_EQ(q.texture_version, texture->version());
    EXPECT_EQ(q.color, (Color{1, 0, 0, 0.5f}));
    // Centre (1060, 490) from the top-left; 50 x 25 pixels.
    expect_near(q.pos[0], {1035, 477.5f});
    expect_near(q.pos[1], {1085, 477.5f});
    expect_near(q.pos[2], {1085, 502.5f});
    expect_near(q.pos[3], {1035, 502.5f});
    // Engine rows 0..24 are the image's bottom half: v from 0.5 (top edge of the sprite) to 1.
    expect_near(q.uv[0], {0, 0.5f});
    expect_near(q.uv[2], {0.5f, 1});

    sr.set_flip_x(true);
    // The new list replaces the old items, so q must not be read from here on.
    list = w.render();
    const auto& flipped = std::get<QuadItem>(list.items[0]);
    // The flip shows in u alone: the left corner now takes 0.5 and the right one 0, while v stays
    // at 0.5.
    expect_near(flipped.uv[0], {0.5f, 0.5f});
    expect_near(flipped.uv[1], {0, 0.5f});

    // A rotated parent turns the quad: 90 degrees maps the sprite's top-left corner to the bottom-left.
    o.set_position({0, 0, 0});
    sr.set_flip_x(false);
    o.set_rotation(90);
    list = w.render();
    const auto& turned = std::get<QuadItem>(list.items[0]);
    // The top-left corner starts at (-0.25, 0.125) units from the centre. A counter-clockwise
    // quarter turn maps (x, y) to (-y, x), giving (-0.125, -0.25), which is 12.5 pixels left and
    // 25 down.
    expect_near(turned.pos[0], {960 - 12.5f, 540 + 25});
}

TEST(SpriteOrder, ApplyIsSeenThroughTheTextureVersion) {
    RenderWorld w;
    w.camera();
    GameObject& o = w.world.create_object("s");
    auto& sr = o.add_component<SpriteRenderer>();
    sr.set_sprite(w.sprite(4, 4, "dot"));
    // This is the very texture the renderer draws, so edits show without assigning a new sprite.
    Texture& t = *sr.sprite()->texture();
    // The number is copied out while the temporary list still exists.
    const std::uint64_t before = std::get<QuadItem>(w.render().items[0]).texture_version;
    const std::uint64_t uploads = t.upload_count();
    // Changes the stored pixels only. The version in the draw list stays put until apply, so a
    // series of edits can be published as one change.
    t.set_pixel(1, 1, {0, 0, 0, 0});
    EXPECT_EQ(std::get<QuadItem>(w.render().items[0]).texture_version, before);  // not applied yet
    t.apply();
    EXPECT_EQ(std::get<QuadItem>(w.render().items[0]).texture_version, before + 1);
    EXPECT_EQ(t.upload_count(), uploads + 1);
    EXPECT_EQ(t.get_pixel(1, 1), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(t.get_pixel(2, 1), (Color32{255, 255, 255, 255}));
    // The texture is 4 x 4, and a read beyond it gives the default colour instead of failing.
    EXPECT_EQ(t.get_pixel(9, 9), Color32{});  // outside
}

TEST(SpriteOrder, MeshQuadsDrawTheirMaterialTextureAmongSprites) {
    RenderWorld w;
    w.camera();
    GameObject& sprite_obj = w.world.create_object("sprite");
    auto& sr = sprite_obj.add_component<SpriteRenderer>();
    sr.set_sprite(w.sprite(10, 10, "front"));
    // The sprite comes first in the hierarchy, so with equal orders it would be drawn first. The 1
    // is what puts the mesh beneath it.
    sr.set_sorting_order(1);

    GameObject& mask = w.world.create_object("mask");
    mask.set_local_scale({2, 1, 1});
    auto& filter = mask.add_component<MeshFilter>();
    // Size times object scale is 6 x 2 units, or 600 x 200 pixels, hence 300 and 100 on each side
    // of the centre.
    filter.mesh().size = {3, 2};
    auto& mr = mask.add_component<MeshRenderer>();
    auto tex = w.texture(8, 8, "dust");
    mr.material().set_texture("_MainTex", tex);
    mr.material().set_color({0.5f, 0.5f, 0.5f, 1});
    EXPECT_TRUE(mr.material().has_texture("_MainTex"));
    EXPECT_FALSE(mr.material().has_property("_BumpMap"));

    RenderList list = w.render();
    ASSERT_EQ(list.items.size(), 2u);
    const auto& q = std::get<QuadItem>(list.items[0]);  // order 0 below the sprite's 1
    EXPECT_EQ(q.texture, tex.get());
    EXPECT_EQ(q.color, (Color{0.5f, 0.5f, 0.5f, 1}));
    expect_near(q.pos[0], {960 - 300, 540 - 100});
    expect_near(q.pos[2], {960 + 300, 540 + 100});
    expect_near(q.uv[0], {0, 0});
    expect_near(q.uv[2], {1, 1});
}

TEST(SpriteOrder, WorldFirstThenCanvasesBySortingOrder) {
    RenderWorld w;
    w.camera();
    // Top is created before Bottom, so creation order would give the opposite of the expected
    // result.
    Canvas& top = w.canvas("Top", 10);
    Canvas& bottom = w.canvas("Bottom", -3);
    GameObject& a = w.box("A", top.object(), {0, 0}, {10, 10});
    GameObject& b = w.box("B", bottom.object(), {0, 0}, {10, 10});
    auto ta = w.sprite(2, 2, "ta"), tb = w.sprite(2, 2, "tb");
    a.get_component<Image>()->set_sprite(ta);
    b.get_component<Image>()->set_sprite(tb);
    auto& label = w.world.create_object("Label", &top.object()).add_component<Text>();
    label.set_text("hi");
    GameObject& world_sprite = w.world.create_object("World");
    world_sprite.add_component<SpriteRenderer>().set_sprite(w.sprite(2, 2, "tw"));
    // Drag wins among the world sprites in these tests, yet it must not lift one over a canvas,
    // not even over one with order -3.
    world_sprite.get_component<SpriteRenderer>()->set_sorting_layer_name("Drag");

    RenderList list = w.render();
    ASSERT_EQ(list.items.size(), 4u);
    // The count also marks the split: items before this index come from the world, the rest from
    // canvases.
    EXPECT_EQ(list.world_items, 1u);
    EXPECT_EQ(std::get<QuadItem>(list.items[0]).texture, world_sprite.get_component<SpriteRenderer>()->sprite()->texture().get());
    EXPECT_EQ(std::get<QuadItem>(list.items[1]).texture, tb->texture().get());
    EXPECT_EQ(std::get<QuadItem>(list.items[2]).texture, ta->texture().get());
    EXPECT_EQ(std::get<TextItem>(list.items[3]).text, "hi");
}

TEST(SpriteOrder, RebuildingASteadySceneReusesTheList) {
    RenderWorld w;
    w.camera();
    for (int i = 0; i < 30; ++i) {
        auto& sr = w.world.create_object("s" + std::to_string(i)).add_component<SpriteRenderer>();
        sr.set_sprite(w.sprite(4, 4, "s" + std::to_string(i)));
    }
    Canvas& c = w.canvas("C");
    // A short string would be stored inside the string object itself, and its address would then
    // say nothing about a heap buffer being kept.
    w.world.create_object("L", &c.object()).add_component<Text>().set_text("a label long enough to leave the small buffer");
    RenderList list;
    // This overload fills the caller's list in place, so the second build can use the memory of
    // the first.
    build_render_list(w.world, list);
    // Equal addresses after the second build show that neither the item array nor the label's text
    // moved to new memory.
    const auto* items = list.items.data();
    const auto* text = std::get<TextItem>(list.items.back()).text.data();
    build_render_list(w.world, list);
    EXPECT_EQ(list.items.data(), items);
    EXPECT_EQ(std::get<TextItem>(list.items.back()).text.data(), text);
    // Thirty sprites and one label, so the second build replaced the items and did not append to
    // them.
    EXPECT_EQ(list.items.size(), 31u);
}

}  // namespace
