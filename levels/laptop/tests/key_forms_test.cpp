// The second way of fitting new keys, which the laptop's scene does not use: sockets tagged "brokebuttons"
// take any key tagged "newbutton", and the count decides where it lands and which socket opens next. On a
// small world with a leptopscene on one socket.
#include <gtest/gtest.h>

#include "common/registries.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/flow/LevelState.h"
#include "game/flow/counter.h"
#include "levels/laptop/leptopscene.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"

using engine::GameObject;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class KeysByCount : public ::testing::Test {
protected:
    void SetUp() override {
        world.set_build_list({{"Stage", [this](engine::World& w) { build(w); }, {}}});
        world.load_scene_now(0);
        frames(1);  // the counter's first frame makes it the live one
    }
    GameObject& box_object(engine::World& w, const char* name, bool on) {
        GameObject& o = w.create_object(name);
        o.add_component<engine::BoxCollider2D>().set_enabled(on);
        return o;
    }
    void build(engine::World& w) {
        registry = &w.create_object("Counter").add_component<game::counter>();
        test_support::add_registries(w, {"sharpblast", "clean", "itemplaceintray", "allfixingitembacksound"});
        camera = &w.create_object("Camera").add_component<engine::Camera>();
        camera->set_orthographic_size(4);
        registry->cameraToZoom = camera->ref_as<engine::Camera>();
        for (int k = 0; k < 10; ++k) {
            empty.push_back(box_object(w, "Empty", false).ref());
            change.push_back(box_object(w, "Change", false).ref());
        }
        for (const char* name : {"Tool0", "Tool1", "Holder", "Screwdriver"}) tools.push_back(w.create_object(name).ref());
        for (const char* name : {"View0", "View1", "View2"}) views.push_back(w.create_object(name).ref());
        views[2]->set_active(false);
        // The laptop's own state, on the level root the socket lies in.
        GameObject& laptop = w.create_object("Laptop");
        level = &laptop.add_component<game::LevelState>();
        socket = &box_object(w, "Socket", true);
        socket->set_parent(&laptop, false);
        socket->set_tag("brokebuttons");
        socket->set_position({0, 0, 0});
        auto& c = socket->add_component<game::leptopscene>();
        c.Tools = tools;
        c.Leptops = views;
        c.EmptyButtons = empty;
        c.ChangeButtons = change;
        key = &box_object(w, "Key", true);
        key->set_tag("newbutton");
        key->set_position({5, 0, 0});
        key->add_component<engine::SpriteRenderer>();
        key->add_component<game::Itemdrag>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    // The key, held, is brought onto the socket.
    void drop_key() {
        key->get_component<game::DragTool>()->isColide = true;
        key->set_position({0.05f, 0.02f, 0});
        frames(1);
    }
    bool on(const engine::Ref<GameObject>& o) { return o->get_component<engine::BoxCollider2D>()->enabled(); }

    engine::World world;
    game::counter* registry = nullptr;
    game::LevelState* level = nullptr;
    engine::Camera* camera = nullptr;
    std::vector<engine::Ref<GameObject>> empty, change, tools, views;
    GameObject* socket = nullptr;
    GameObject* key = nullptr;
};

TEST_F(KeysByCount, TheFirstKeyLandsInItsSocketAndOpensTheNext) {
    engine::LogCapture log;
    level->count("steps") = 17;
    drop_key();
    EXPECT_EQ(level->count("steps"), 18);
    EXPECT_FALSE(socket->get_component<engine::BoxCollider2D>()->enabled()) << "the socket takes one key";
    EXPECT_FALSE(key->get_component<engine::BoxCollider2D>()->enabled()) << "consumed";
    EXPECT_EQ(key->parent(), socket);
    EXPECT_FALSE(on(empty[1]));
    seconds(0.55);
    EXPECT_NEAR(key->local_position().x, 0, 1e-4);
    EXPECT_NEAR(key->local_position().y, 0.002f, 1e-4);
    EXPECT_TRUE(on(empty[1]));
    EXPECT_TRUE(on(change[1]));
    EXPECT_FALSE(on(empty[2]));
}

// The tenth changes the view like the first form, but leaves the camera where it is.
TEST_F(KeysByCount, TheTenthTurnsTheLaptopOverWithoutAZoom) {
    engine::LogCapture log;
    level->count("steps") = 26;
    drop_key();
    EXPECT_EQ(level->count("steps"), 27);
    seconds(0.55 + 2.05);
    EXPECT_FALSE(views[1]->active_self());
    EXPECT_TRUE(views[2]->active_self());
    seconds(2.05);
    EXPECT_NEAR(tools[3]->local_position().x, -5.58f, 1e-3);
    seconds(2.5);
    EXPECT_FLOAT_EQ(camera->orthographic_size(), 4);
    EXPECT_FALSE(log.contains("Camera zoom complete!"));
}

// Outside the key steps a socket takes nothing: the count stays, the socket stays open and the key is
// not consumed (it goes back when let go), so a late key cannot push the count past a later step.
TEST_F(KeysByCount, AtAnotherCountTheKeyIsRefused) {
    engine::LogCapture log;
    for (int at : {16, 27, 40}) {
        SCOPED_TRACE(at);
        level->count("steps") = at;
        drop_key();
        EXPECT_EQ(level->count("steps"), at);
        EXPECT_TRUE(socket->get_component<engine::BoxCollider2D>()->enabled());
        EXPECT_TRUE(key->get_component<game::DragTool>()->isColide) << "still held";
        EXPECT_EQ(key->parent(), nullptr);
        key->set_position({5, 0, 0});  // out of the socket again
        frames(1);
    }
}

// A broken key's tool kind is not the new key's: a held tray piece with the right tag is left alone.
TEST_F(KeysByCount, OnlyTheNamedToolKindIsTaken) {
    world.destroy(*key->get_component<game::Itemdrag>());
    frames(1);
    key->add_component<game::itemdrag2>();
    frames(1);
    level->count("steps") = 17;
    drop_key();
    EXPECT_EQ(level->count("steps"), 17);
    EXPECT_TRUE(key->get_component<game::DragTool>()->isColide);
}

}  // namespace
