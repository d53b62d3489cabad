/*
 * Checks that instantiating an object tree carries plain values over, points references within the
 * source tree at their counterparts in the copy, and leaves references leading out of it as they
 * were.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

struct Linked : Component {
    int n = 0;
    std::string label;
    Ref<GameObject> target;
    Ref<Linked> peer;
    std::vector<Ref<GameObject>> slots;
    void reflect(Reflector& r) override {
        r.field("n", n);
        r.field("label", label);
        r.field("target", target);
        r.field("peer", peer);
        r.field("slots", slots);
    }
};

TEST(Instantiate, CopiesFieldsAndRemapsInnerReferences) {
    TypeRegistry::get().add<Linked>("LinkedForCloneTest");
    World w;
    auto& outside = w.create_object("Outside");
    auto& root = w.create_object("Root");
    auto& child = w.create_object("Child", &root);
    auto& a = root.add_component<Linked>();
    auto& b = child.add_component<Linked>();
    a.n = 5;
    a.label = "hello";
    a.target = child.ref();
    a.peer = b.ref_as<Linked>();
    // One list covers three cases: an object outside root's tree, one inside it and an empty
    // reference, which must come out kept, remapped and still empty, in that order.
    a.slots = {outside.ref(), child.ref(), nullptr};
    // Not the default, so the y of 3 checked below has to come from the source child.
    child.set_local_position({2, 3, 0});

    GameObject& copy = w.instantiate(root);
    auto* ca = copy.get_component<Linked>();
    ASSERT_NE(ca, nullptr);
    GameObject* cchild = copy.find_child("Child");
    ASSERT_NE(cchild, nullptr);
    EXPECT_EQ(ca->n, 5);
    EXPECT_EQ(ca->label, "hello");
    EXPECT_EQ(ca->target.get(), cchild);
    EXPECT_EQ(ca->peer.get(), cchild->get_component<Linked>());
    ASSERT_EQ(ca->slots.size(), 3u);
    EXPECT_EQ(ca->slots[0].get(), &outside);  // outside the copied tree: unchanged
    EXPECT_EQ(ca->slots[1].get(), cchild);
    EXPECT_FALSE(ca->slots[2]);
    EXPECT_FLOAT_EQ(cchild->local_position().y, 3);
    // No step() has run, so the copy was already awoken when instantiate returned.
    EXPECT_TRUE(ca->awoken());
}

}  // namespace
