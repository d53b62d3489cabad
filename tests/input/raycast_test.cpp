/*
 * Casts rays from the test camera through screen points onto flat quads and checks the object,
 * texture coordinate, point and distance of the hit. The expected distances put the camera at z =
 * -10 looking along +z: a quad at z = 0 is 10 away, one at z = -2 is 8 away, and one at z = -11 is
 * behind it.
 */
#include <gtest/gtest.h>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"
#include "input_world.h"

using namespace engine;
using input_test::InputWorld;

namespace {

// The collider gets no mesh of its own here, so shape and texture coordinates come from the
// MeshFilter. The world owns the object that the reference names.
GameObject& quad(InputWorld& t, const std::string& name, Vec3 pos, Vec2 size, Rect uv = {0, 0, 1, 1}) {
    auto& o = t.w.create_object(name);
    o.set_position(pos);
    o.add_component<MeshFilter>().set_mesh(Mesh{size, uv});
    o.add_component<MeshCollider>();
    return o;
}

// Aims at the screen point where the world point appears, so a quad in front of that point is hit
// first. The result is empty on a miss. The default mask 1 has only bit 0 set, the layer of a new
// object.
std::optional<RaycastHit> cast(InputWorld& t, Vec3 at, int mask = 1) {
    return t.w.physics().raycast(*t.camera, t.screen_of(at), mask);
}

// A 2 x 1 quad turned by 90 degrees and stretched twice along its own x: it covers 1 unit across (world x)
// and 4 units up (world y). Local +x points up the screen, local +y to the left.
TEST(Raycast, TextureCoordinatesOnARotatedScaledQuad) {
    struct Case {
        Vec3 at;
        Vec2 uv;
    };
    // Last row: from the centre (1, 1) the point is 0.4 right and 1.8 down. Undoing turn and
    // stretch gives local x = -1.8 / 2 = -0.9 and local y = -0.4, so u = (-0.9 + 1) / 2 = 0.05 and
    // v = -0.4 + 0.5 = 0.1.
    const Case cases[] = {
        {{1, 1, 0}, {0.5f, 0.5f}},        // centre
        {{1, 2, 0}, {0.75f, 0.5f}},       // 1 unit up = half of the local half-width
        {{0.75f, 1, 0}, {0.5f, 0.75f}},   // left is local +y
        {{1.4f, -0.8f, 0}, {0.05f, 0.1f}},
    };
    // The second rect shows that the result is mapped into the mesh's uv area: u = 0.05 becomes
    // 0.5 + 0.05 * 0.5 = 0.525.
    for (Rect uv_rect : {Rect{0, 0, 1, 1}, Rect{0.5f, 0.25f, 0.5f, 0.5f}}) {
        InputWorld t;
        auto& q = quad(t, "Quad", {1, 1, 0}, {2, 1}, uv_rect);
        q.set_local_rotation(90);
        q.set_local_scale({2, 1, 1});
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.y << " uv rect x " << uv_rect.x);
            auto hit = cast(t, c.at);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->object, &q);
            EXPECT_NEAR(hit->texture_coord.x, uv_rect.x + c.uv.x * uv_rect.w, 1e-4f);
            EXPECT_NEAR(hit->texture_coord.y, uv_rect.y + c.uv.y * uv_rect.h, 1e-4f);
            EXPECT_NEAR(hit->point.x, c.at.x, 1e-4f);
            EXPECT_NEAR(hit->point.y, c.at.y, 1e-4f);
            EXPECT_NEAR(hit->distance, 10, 1e-4f);
        }
        EXPECT_FALSE(cast(t, {2, 1, 0})) << "unrotated it would reach x = 3; turned it ends at x = 1.5";
        EXPECT_FALSE(cast(t, {1, 3.1f, 0}));
    }
}

TEST(Raycast, NearestQuadWinsAndQuadsBehindTheCameraAreMissed) {
    InputWorld t;
    auto& back = quad(t, "Back", {0, 0, 0}, {4, 4});
    auto& front = quad(t, "Front", {0, 0, -2}, {1, 1});
    auto hit = cast(t, {0.2f, 0.2f, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &front);
    EXPECT_NEAR(hit->distance, 8, 1e-4f);
    EXPECT_NEAR(hit->point.z, -2, 1e-4f);

    hit = cast(t, {1.5f, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &back) << "outside the front quad";

    // One unit behind the camera, so Front drops out although it still lines up with the ray.
    front.set_position({0, 0, -11});
    hit = cast(t, {0.2f, 0.2f, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &back);

    back.get_component<MeshCollider>()->set_enabled(false);
    EXPECT_FALSE(cast(t, {0.2f, 0.2f, 0}));
}

TEST(Raycast, LayerMaskPicksWhichQuadsCount) {
    InputWorld t;
    auto& low = quad(t, "Low", {0, 0, 0}, {2, 2});
    auto& high = quad(t, "High", {0, 0, -1}, {2, 2});
    // High is nearer, yet mask 1 must find Low: the mask sorts out quads before the nearest one is
    // chosen.
    high.set_layer(8);
    EXPECT_EQ(cast(t, {0, 0, 0}, 1)->object, &low);
    EXPECT_EQ(cast(t, {0, 0, 0}, 1 << 8)->object, &high);
    EXPECT_EQ(cast(t, {0, 0, 0}, 1 | (1 << 8))->object, &high);
    EXPECT_FALSE(cast(t, {0, 0, 0}, 0));
    EXPECT_FALSE(cast(t, {0, 0, 0}, 1 << 3));
}

TEST(Raycast, ColliderWithoutMeshFilterUsesItsOwnQuad) {
    InputWorld t;
    auto& o = t.w.create_object("Bare");
    o.set_position({-3, 0, 0});
    auto& mc = o.add_component<MeshCollider>();
    // The quad covers x -4..-2 and y -1..1, so the point (-2.5, -0.5) gives u = 1.5 / 2 = 0.75 and
    // v = 0.5 / 2 = 0.25.
    mc.own_mesh = Mesh{{2, 2}, {0, 0, 1, 1}};
    auto hit = cast(t, {-2.5f, -0.5f, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->texture_coord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit->texture_coord.y, 0.25f, 1e-4f);
    o.set_active(false);
    EXPECT_FALSE(cast(t, {-2.5f, -0.5f, 0}));
}

}  // namespace
