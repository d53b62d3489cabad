// Scene files: every kind of fault is found before anything is built and named by file, object and field;
// good files build with every field set before awake; includes and prefabs resolve their own references.
#include <gtest/gtest.h>

#include "common/param_names.h"
#include "common/missing_lines.h"
#include "engine/assets/asset_store.h"
#include "engine/core/engine_types.h"
#include "engine/physics/box_collider2d.h"
#include "engine/scene/build_list.h"
#include "engine/scene/scene_file.h"
#include "platform_test_util.h"

namespace {

using platform_test::Probe;
using platform_test::TempDir;

// GoogleTest makes a new fixture object for each test, so every test starts with its own folder
// and its own world: files and objects of one test can't satisfy a reference in another.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The JSON names component types as plain strings, so the engine's types and the test type
        // Probe are registered before a test reads its first file.
        engine::register_engine_types();
        platform_test::register_test_types();
        auto tex = std::make_shared<engine::Texture>(4, 4, "test/dot");
        // The one sprite the scenes here can name. It is put straight into the asset store, so
        // "test/dot" resolves without an art file, while a name such as "nope/none" stays missing.
        world.assets().put("sprite", "test/dot", engine::Sprite::from_texture(tex, "test/dot"));
    }

    // Checks a file without building it. An empty result means the file is good; the world is
    // passed in as well because names such as "test/dot" were put in its asset store.
    engine::SceneFaults validate(const std::string& file) { return engine::SceneFile(dir.path()).validate(world, file); }

    // Root of the scene files: the names given to SceneFile, and paths such as "levels/level.json"
    // inside the files, are found under it.
    TempDir dir;
    engine::World world;
};

// One faulty scene and the single fault expected of it. The texts are held as bare pointers, so
// whatever they point at has to live until the tests have run.
struct FaultCase {
    const char* what;
    // Order matters: the test validates and builds the first entry, and the others are there only
    // to be included, placed or read as tables by it.
    std::vector<std::pair<const char*, const char*>> files;  // the first is checked
    // The file the fault is in, which need not be the one checked: a fault inside an include is
    // reported against the included file.
    const char* file;
    // Path from the scene root, as in "A/P". It runs through includes, and is empty when the fault
    // belongs to no named object.
    const char* object;
    const char* field;
    // Only a part of the expected message: it is searched for, not compared whole.
    const char* message;
};

// Objects every case can point at.
constexpr const char* kCommon = R"(
    {"name": "B", "components": [{"type": "BoxCollider2D"}]},
    {"name": "S", "components": [{"type": "SpriteRenderer", "sprite": "test/dot"}]})";

// Wraps the given fields in a Probe on object P under A, so faults in it are reported at "A/P".
// The fields follow a comma and so must not be empty. For example, "cont": 3 gives {"type":
// "Probe", "cont": 3}, and the tail then closes the component, P, A and the scene in turn.
std::string scene_with_probe(const std::string& fields) {
    return std::string(R"({"objects": [)") + kCommon + R"(,
        {"name": "A", "children": [{"name": "P", "components": [{"type": "Probe", )" + fields + "}]}]}]}";
}

class SceneFaultTest : public SceneFileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SceneFaultTest, NamesFileObjectAndField) {
    const FaultCase& c = GetParam();
    // All files are written before the check, since the first one may refer to any of the rest.
    for (auto& [name, text] : c.files) dir.write(name, text);
    const engine::SceneFaults faults = validate(c.files.front().first);
    // Exactly one fault: a mistake must not set off follow-on faults elsewhere. It is an ASSERT
    // because the lines below read faults[0], and the message itself tests for an empty list
    // before doing so.
    ASSERT_EQ(faults.size(), 1u) << c.what << ": " << (faults.empty() ? "no faults" : faults[0].to_string() + " ...");
    EXPECT_EQ(faults[0].file, c.file) << c.what;
    EXPECT_EQ(faults[0].object, c.object) << c.what;
    EXPECT_EQ(faults[0].field, c.field) << c.what;
    EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << c.what << ": " << faults[0].message;

    // Nothing of a faulty scene is built.
    EXPECT_FALSE(engine::SceneFile(dir.path()).build(world, c.files.front().first).empty());
    // The world began empty, so a root here would mean that build had created objects before it
    // found the fault.
    EXPECT_TRUE(world.roots().empty()) << c.what;
}

// These scenes are kept as strings at namespace scope because the cases below store only their
// c_str() pointers; a temporary string would be gone by the time a test read it.
const std::string kUnknownField = scene_with_probe(R"("cont": 3)");
const std::string kWrongType = scene_with_probe(R"("count": "three")");
// A exists but has no child called Missing, so the path fails at its second step.
const std::string kDangling = scene_with_probe(R"("target": "A/Missing")");
// "B" exists and null is an allowed empty slot, so only "C" is at fault. It is the third element,
// hence "slots[2]" in the expected field.
const std::string kDanglingSlot = scene_with_probe(R"("slots": ["B", null, "C"])");
// B is there but carries only a BoxCollider2D, so the object resolves and the component does not.
const std::string kWrongComponent = scene_with_probe(R"("renderer": "B")");
// The part after "#" picks a component by type name. This field can take a B#BoxCollider2D, as the
// build test shows, so the fault is only that B has no SpriteRenderer.
const std::string kWrongNamedComponent = scene_with_probe(R"("any": "B#SpriteRenderer")");
const std::string kMissingAsset = scene_with_probe(R"("sprite": "nope/none")");
const std::string kBadEnum = scene_with_probe(R"("mode": "Medium")");
// The first row is good though it sets only an id, so leaving keys out is no fault. The second has
// the unknown key "obj", which gives "rows[1].obj".
const std::string kBadRow = scene_with_probe(R"("rows": [{"id": 1}, {"id": 2, "obj": "B"}])");
// The table t.json comes with the case that uses this scene. It marks both of its entries as last,
// so a field that needs one value can't choose.
const std::string kTwoLast = scene_with_probe(R"("label": {"for_the": "last", "in": "t.json", "place": "{name}"})");
const std::string kBadColour = scene_with_probe(R"("color": [1, 0.5])");

// Each case's "what" also becomes its test name, so no two may give the same one. In the include
// cycle, a.json puts b.json under X, and b.json's Y asks for a.json again: the fault lies in
// b.json at "X/Y". Where an entry lacks the value asked for, {"value_of": "size"} stays as it is,
// and an object where an integer belongs is then the fault.
INSTANTIATE_TEST_SUITE_P(
    Faults, SceneFaultTest,
    ::testing::Values(
        FaultCase{"unknown component", {{"s.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"}},
                  "s.json", "A", "Nope", "unknown component type"},
        FaultCase{"unknown field", {{"s.json", kUnknownField.c_str()}}, "s.json", "A/P", "Probe.cont", "unknown field \"cont\""},
        FaultCase{"wrong value type", {{"s.json", kWrongType.c_str()}}, "s.json", "A/P", "Probe.count", "expected an integer"},
        FaultCase{"dangling reference", {{"s.json", kDangling.c_str()}}, "s.json", "A/P", "Probe.target", "no object at \"A/Missing\""},
        FaultCase{"dangling slot", {{"s.json", kDanglingSlot.c_str()}}, "s.json", "A/P", "Probe.slots[2]", "no object at \"C\""},
        FaultCase{"component the field cannot take", {{"s.json", kWrongComponent.c_str()}}, "s.json", "A/P", "Probe.renderer",
                  "has no component"},
        FaultCase{"named component missing", {{"s.json", kWrongNamedComponent.c_str()}}, "s.json", "A/P", "Probe.any",
                  "has no SpriteRenderer"},
        FaultCase{"missing asset", {{"s.json", kMissingAsset.c_str()}}, "s.json", "A/P", "Probe.sprite", "missing sprite \"nope/none\""},
        FaultCase{"enum name", {{"s.json", kBadEnum.c_str()}}, "s.json", "A/P", "Probe.mode", "not one of Off, Slow, Fast"},
        FaultCase{"row key", {{"s.json", kBadRow.c_str()}}, "s.json", "A/P", "Probe.rows[1].obj", "unknown field \"obj\""},
        FaultCase{"colour", {{"s.json", kBadColour.c_str()}}, "s.json", "A/P", "Probe.color", "colour"},
        FaultCase{"object key", {{"s.json", R"({"objects": [{"name": "A", "positon": [1, 2]}]})"}}, "s.json", "A", "positon",
                  "unknown key"},
        FaultCase{"missing include", {{"s.json", R"({"objects": [{"name": "L", "include": "levels/none.json"}]})"}}, "s.json", "L",
                  "include", "include \"levels/none.json\" not found"},
        FaultCase{"include cycle",
                  {{"a.json", R"({"objects": [{"name": "X", "include": "b.json"}]})"},
                   {"b.json", R"({"objects": [{"name": "Y", "include": "a.json"}]})"}},
                  "b.json", "X/Y", "include", "includes itself"},
        FaultCase{"fault inside an included file",
                  {{"s.json", R"({"objects": [{"name": "Holder", "include": "levels/l.json"}]})"},
                   {"levels/l.json", R"({"objects": [{"name": "Obj", "components": [{"type": "Probe", "count": 1.5}]}]})"}},
                  "levels/l.json", "Holder/Obj", "Probe.count", "expected an integer"},
        FaultCase{"broken JSON", {{"s.json", R"({"objects": [)"}}, "s.json", "", "", "not valid JSON"},
        FaultCase{"a number past any double", {{"s.json", R"({"objects": [{"name": "X", "position": [26666e+66660, 0]}]})"}},
                  "s.json", "", "", "not valid JSON"},
        FaultCase{"missing name", {{"s.json", R"({"objects": [{"tag": "Player"}]})"}}, "s.json", "", "objects[0]", "needs a \"name\""},
        FaultCase{"table without entries",
                  {{"s.json", R"({"objects": [{"for_each": "t.json", "place": {"name": "X{number}"}}]})"}, {"t.json", R"({"rows": []})"}},
                  "s.json", "", "objects[0].for_each", "has no \"entries\" list"},
        FaultCase{"table not found", {{"s.json", R"({"objects": [{"for_each": "t.json", "place": {"name": "X"}}]})"}}, "s.json", "",
                  "objects[0].for_each", "\"t.json\" not found"},
        FaultCase{"two last entries",
                  {{"s.json", kTwoLast.c_str()},
                   {"t.json", R"({"entries": [{"name": "a", "last": true}, {"name": "b", "last": true}]})"}},
                  "s.json", "A/P", "Probe.label.for_the", "has 2 entries with \"last\": true; exactly one is needed"},
        FaultCase{"a value the entry lacks, left as written",
                  {{"s.json", R"({"objects": [{"for_each": "t.json", "place": {"name": "X", "components": [{"type": "Probe", "count": {"value_of": "size"}}]}}]})"},
                   {"t.json", R"({"entries": [{"name": "a"}]})"}},
                  "s.json", "X", "Probe.count", "expected an integer"}),
    [](const auto& info) { return test_support::param_name(info.param.what); });

// One scene that sets a field of nearly every kind Probe has, in the different spellings the
// format accepts, then reads each back from the built objects.
TEST_F(SceneFileTest, BuildsEveryFieldBeforeAwake) {
    // B carries two colliders with the circle first, and P carries two Probes, so that both the
    // choice among several components and the order of equal ones can be checked.
    dir.write("s.json", R"({"name": "Test", "objects": [
        {"name": "B", "tag": "Tool", "layer": 3, "position": [1, 2], "rotation": 30, "scale": 2,
         "components": [{"type": "CircleCollider2D"}, {"type": "BoxCollider2D", "size": [2, 3]},
                        {"type": "SpriteRenderer", "sprite": "test/dot"}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Probe"}]},
        {"name": "P", "components": [{"type": "Probe", "flag": true, "count": 7, "speed": 2.5, "label": "hi",
            "v2": [1, 2], "v3": {"x": 1, "y": 2, "z": 3}, "color": "#ff000080", "c32": [1, 2, 3, 4],
            "ints": [1, 2, 3], "names": ["a", "b"], "mode": "Fast", "target": "B", "slots": ["B", null, "Hidden"],
            "renderer": "B", "any": "B#BoxCollider2D", "colliders": ["B", null], "sprite": "test/dot",
            "rows": [{"id": 4, "object": "Hidden"}, {"id": 5}]},
          {"type": "Probe", "enabled": false}]}]})");
    ASSERT_TRUE(engine::SceneFile(dir.path()).build(world, "s.json").empty());

    engine::GameObject* b = world.find("B");
    engine::GameObject* p = world.find("P");
    ASSERT_TRUE(b && p);
    EXPECT_EQ(b->tag(), "Tool");
    EXPECT_EQ(b->layer(), 3);
    // A position of two numbers leaves z at 0.
    EXPECT_EQ(b->local_position(), (engine::Vec3{1, 2, 0}));
    EXPECT_FLOAT_EQ(b->local_rotation(), 30);
    // A single number for the scale goes to all three axes.
    EXPECT_EQ(b->local_scale(), (engine::Vec3{2, 2, 2}));
    EXPECT_EQ(b->get_component<engine::BoxCollider2D>()->size, (engine::Vec2{2, 3}));

    // Components of one type come back in file order: probes[0] is the one with all the fields,
    // probes[1] the disabled one.
    auto probes = p->get_components<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    Probe& pr = *probes[0];
    EXPECT_TRUE(pr.flag);
    // The values seen at awake must already be those of the file, references included. Setting
    // fields or resolving paths after waking the object would fail these three checks while the
    // later ones still passed.
    EXPECT_EQ(pr.count_at_awake, 7);
    EXPECT_TRUE(pr.target_at_awake);
    EXPECT_TRUE(pr.renderer_at_awake);
    EXPECT_FLOAT_EQ(pr.speed, 2.5f);
    EXPECT_EQ(pr.label, "hi");
    EXPECT_EQ(pr.v3, (engine::Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(pr.color.r, 1);
    // The last two digits of "#ff000080" are the alpha: hex 80 is 128, and 128 / 255 is about
    // 0.502. The tolerance allows for float rounding.
    EXPECT_NEAR(pr.color.a, 128 / 255.0f, 1e-6);
    // Here the four numbers are the bytes themselves, whereas the float colour above comes out on
    // a scale of 0 to 1.
    EXPECT_EQ(pr.c32, (engine::Color32{1, 2, 3, 4}));
    EXPECT_EQ(pr.ints, (std::vector<int>{1, 2, 3}));
    // An enum is written by name and stored as its number: of Off, Slow and Fast, Fast is 2.
    EXPECT_EQ(pr.mode, 2);
    EXPECT_EQ(pr.target.get(), b);
    ASSERT_EQ(pr.slots.size(), 3u);
    EXPECT_EQ(pr.slots[0].get(), b);
    // A null keeps its place in the list as an empty reference. Dropping it would shift Hidden
    // from slot 2 to slot 1.
    EXPECT_FALSE(pr.slots[1]);
    // A reference may point at an inactive object.
    EXPECT_EQ(pr.slots[2].get(), world.find_any("Hidden"));
    // The file says just "B": the type of the field decides which of B's components is taken.
    EXPECT_EQ(pr.renderer.get(), b->get_component<engine::SpriteRenderer>());
    // With "#BoxCollider2D" the component is named outright, so the circle that stands before it
    // on B is passed over.
    EXPECT_EQ(pr.any.get(), b->get_component<engine::BoxCollider2D>());
    ASSERT_EQ(pr.colliders.size(), 2u);
    EXPECT_EQ(pr.colliders[0].get(), b->get_component<engine::Collider2D>());  // the first that fits
    EXPECT_FALSE(pr.colliders[1]);
    EXPECT_EQ(pr.sprite, b->get_component<engine::SpriteRenderer>()->sprite());
    ASSERT_EQ(pr.rows.size(), 2u);
    EXPECT_EQ(pr.rows[0].object.get(), world.find_any("Hidden"));
    // The second row gives no object, and its id is still read.
    EXPECT_EQ(pr.rows[1].id, 5);

    EXPECT_FALSE(probes[1]->enabled());
    // An inactive object is built but not woken.
    engine::GameObject* hidden = world.find_any("Hidden");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->active_self());
    EXPECT_FALSE(hidden->get_component<Probe>()->awoken());
}

// A path is looked up among the included file's own objects first, then in the scene around it; a
// leading slash goes straight to the scene root.
TEST_F(SceneFileTest, IncludedFilesResolveTheirOwnPathsFirst) {
    // The same level is included twice, so "Body/Screw" exists once under Phone and once under
    // Watch. An include with a name becomes an object holding the file's objects; the last entry
    // has no name and adds no object of its own.
    dir.write("s.json", R"({"objects": [
        {"name": "Shared"},
        {"name": "Levels", "children": [
            {"name": "Phone", "include": "levels/level.json"},
            {"name": "Watch", "include": "levels/level.json"}]},
        {"include": "parts/spliced.json"}]})");
    // "Body" is the level's own object; "Shared" exists only in the scene; "/Levels/Phone" is absolute.
    dir.write("levels/level.json", R"({"objects": [
        {"name": "Body", "children": [{"name": "Screw"}]},
        {"name": "Ctl", "components": [{"type": "Probe", "target": "Body/Screw", "slots": ["Shared", "/Levels/Phone"]}]}]})");
    // This path leads into objects that another include brought in, so it can be resolved only
    // across the whole scene.
    dir.write("parts/spliced.json", R"({"objects": [{"name": "Top", "components": [{"type": "Probe", "target": "Levels/Watch/Body"}]}]})");
    ASSERT_TRUE(engine::SceneFile(dir.path()).build(world, "s.json").empty());

    auto* phone = world.find("Levels/Phone/Ctl")->get_component<Probe>();
    auto* watch = world.find("Levels/Watch/Ctl")->get_component<Probe>();
    // The same text, "Body/Screw", must give a different object in each copy. A search from the
    // scene root, or one that stopped at the first match, would tie both copies to one screw.
    EXPECT_EQ(phone->target.get(), world.find("Levels/Phone/Body/Screw"));
    EXPECT_EQ(watch->target.get(), world.find("Levels/Watch/Body/Screw"));
    EXPECT_EQ(watch->slots[0].get(), world.find("Shared"));
    // Read from the Watch copy, the absolute path still leads to Phone.
    EXPECT_EQ(watch->slots[1].get(), world.find("Levels/Phone"));
    // A spliced include's objects sit where the entry was, as scene roots here.
    ASSERT_TRUE(world.find("Top"));
    EXPECT_EQ(world.find("Top")->get_component<Probe>()->target.get(), world.find("Levels/Watch/Body"));
}

// An instance takes the prefab's object and lays its own name, position, tag, components and
// children over it.
TEST_F(SceneFileTest, PrefabInstancesAreRenamedMovedAndOverridden) {
    // The target is written with the prefab's own name, "Screw/Head". No instance keeps that name,
    // so the path has to follow the renaming.
    dir.write("prefabs/screw.json", R"({"objects": [{"name": "Screw", "position": [0, 0],
        "components": [{"type": "Probe", "count": 1, "target": "Screw/Head"}], "children": [{"name": "Head"}]}]})");
    dir.write("s.json", R"({"objects": [
        {"prefab": "prefabs/screw.json", "name": "Screw1", "position": [1, 0]},
        {"prefab": "prefabs/screw.json", "name": "Screw2", "position": [2, 0], "tag": "Screw",
         "components": [{"type": "Probe", "count": 5, "label": "two"}], "children": [{"name": "Extra"}]}]})");
    ASSERT_TRUE(engine::SceneFile(dir.path()).build(world, "s.json").empty());

    auto* s1 = world.find("Screw1");
    auto* s2 = world.find("Screw2");
    ASSERT_TRUE(s1 && s2);
    EXPECT_FLOAT_EQ(s2->local_position().x, 2);
    EXPECT_EQ(s2->tag(), "Screw");
    EXPECT_EQ(s1->get_component<Probe>()->count, 1);
    EXPECT_EQ(s2->get_component<Probe>()->count, 5);
    // Components are matched by type: the instance's Probe changes the prefab's instead of being
    // added as a second one.
    EXPECT_EQ(s2->get_components<Probe>().size(), 1u);
    EXPECT_EQ(s2->get_component<Probe>()->label, "two");
    // Each instance's own reference points into that instance.
    EXPECT_EQ(s1->get_component<Probe>()->target.get(), world.find("Screw1/Head"));
    EXPECT_EQ(s2->get_component<Probe>()->target.get(), world.find("Screw2/Head"));
    // Children given by the instance are added to the prefab's: Screw2 has Extra, and the check
    // above finds its Head as well.
    EXPECT_TRUE(world.find("Screw2/Extra"));
}

// A prefab whose one object is itself an instance (a level's kind of a shared screw, or a level's screw over
// its controller): the base's values, then the variant's, then the instance's, merged component by
// component; a base named beside the variant is found there, and each file's references stay its own.
TEST_F(SceneFileTest, PrefabVariantsLieBetweenTheirBaseAndTheInstance) {
    // The bottom layer. The values of this Probe are spread so that some are replaced by the
    // variant, some by an instance, and some reach the scene untouched.
    dir.write("kit/screw.json", R"({"objects": [{"name": "Screw", "tag": "kit", "components": [
        {"type": "Probe", "count": 1, "label": "kit", "speed": 0.5, "target": "Screw/Head"}], "children": [{"name": "Head"}]}]})");
    // Box/Lid is not in this file, so the reference has to be found in the scene that finally
    // places the object.
    dir.write("levels/box/ctl.json", R"({"objects": [{"name": "Ctl", "components": [{"type": "Probe", "label": "ctl", "target": "Box/Lid"}]}]})");
    // The base is named from the root folder here, since there is no kit folder beside this file.
    // The variant changes the Probe's count and adds a SpriteRenderer that the base lacks.
    dir.write("levels/box/new_screw.json", R"({"objects": [{"prefab": "kit/screw.json", "name": "NewScrew", "tag": "nut",
        "components": [{"type": "Probe", "count": 2}, {"type": "SpriteRenderer", "sprite": "test/dot"}]}]})");
    // This base is named beside the variant: "ctl.json" is found in levels/box, not in the root
    // folder.
    dir.write("levels/box/old_screw.json", R"({"objects": [{"prefab": "ctl.json", "name": "OldScrew", "components": [{"type": "Probe", "count": 7}]}]})");
    dir.write("levels/box.json", R"({"objects": [{"name": "Box", "children": [
        {"name": "Lid"},
        {"prefab": "box/new_screw.json", "name": "New1", "position": [1, 0], "components": [{"type": "Probe", "label": "one"}]},
        {"prefab": "box/new_screw.json", "name": "New2", "position": [2, 0]},
        {"prefab": "box/old_screw.json", "name": "Old1", "components": [{"type": "Probe", "speed": 3}]}]}]})");
    // Validated first so that a failure prints the fault. The front() call is safe on a good scene
    // because GoogleTest evaluates the streamed message only when the assertion fails.
    const engine::SceneFaults faults = validate("levels/box.json");
    ASSERT_TRUE(faults.empty()) << faults.front().to_string();
    ASSERT_TRUE(engine::SceneFile(dir.path()).build(world, "levels/box.json").empty());

    auto* new1 = world.find("Box/New1");
    auto* new2 = world.find("Box/New2");
    auto* old1 = world.find("Box/Old1");
    ASSERT_TRUE(new1 && new2 && old1);
    // Both instances share the variant's layer: the tag "nut" and count 2 replace the kit's "kit"
    // and 1, while the speed of 0.5, which the variant never mentions, comes through from the kit.
    for (auto* screw : {new1, new2}) {
        EXPECT_EQ(screw->tag(), "nut");
        ASSERT_EQ(screw->get_components<Probe>().size(), 1u) << screw->name();
        EXPECT_EQ(screw->get_component<Probe>()->count, 2) << screw->name();
        EXPECT_FLOAT_EQ(screw->get_component<Probe>()->speed, 0.5f) << screw->name();
        EXPECT_TRUE(screw->get_component<engine::SpriteRenderer>()) << screw->name();
        // The kit's own reference points into each instance.
        EXPECT_EQ(screw->get_component<Probe>()->target.get(), world.find(std::string("Box/") + screw->name() + "/Head"));
    }
    // The instance's label wins over the kit's. New2 sets none and neither does the variant, so it
    // shows "kit" from two layers down.
    EXPECT_EQ(new1->get_component<Probe>()->label, "one");
    EXPECT_EQ(new2->get_component<Probe>()->label, "kit");
    EXPECT_FLOAT_EQ(new2->local_position().x, 2);

    // One value from each layer: count 7 from the variant, speed 3 from the instance and label
    // "ctl" from the base.
    const Probe& old = *old1->get_component<Probe>();
    EXPECT_EQ(old.count, 7);
    EXPECT_FLOAT_EQ(old.speed, 3);
    EXPECT_EQ(old.label, "ctl");
    EXPECT_EQ(old.target.get(), world.find("Box/Lid"));
}

// A table file places one object per entry, with the entry's values in the object, in the files it places
// and in field lists; the one "last" entry fills a single field.
TEST_F(SceneFileTest, TableEntriesPlaceOneObjectPerRow) {
    // Entries keep their order, which sets both {index} and the order of the objects and slots
    // made from them.
    dir.write("t.json", R"({"entries": [{"name": "phone", "size": 2}, {"name": "oven", "size": 5, "last": true}]})");
    // Braces put an entry's value into text, while {"value_of": "size"} gives the value itself, so
    // count receives the integer it needs. The values reach this file although the table is named
    // only in the scene that places it.
    dir.write("parts/tile.json", R"({"objects": [{"name": "Tile{number}", "components": [
        {"type": "Probe", "label": "{name} #{index}", "count": {"value_of": "size"}}]}]})");
    // The name "T_{name}" given where the prefab is placed replaces the prefab's own
    // "Tile{number}". In List, a for_each inside the slots adds one reference per entry after the
    // fixed one.
    dir.write("s.json", R"({"objects": [
        {"name": "Tiles", "children": [{"for_each": "t.json", "place": {"prefab": "parts/tile.json", "name": "T_{name}"}}]},
        {"name": "List", "components": [{"type": "Probe",
            "slots": ["Tiles/T_phone", {"for_each": "t.json", "place": "Tiles/T_{name}"}],
            "target": {"for_the": "last", "in": "t.json", "place": "Tiles/T_{name}"}}]}]})");
    const engine::SceneFaults faults = validate("s.json");
    ASSERT_TRUE(faults.empty()) << faults.front().to_string();
    ASSERT_TRUE(engine::SceneFile(dir.path()).build(world, "s.json").empty());

    auto* phone = world.find("Tiles/T_phone");
    auto* oven = world.find("Tiles/T_oven");
    ASSERT_TRUE(phone && oven);
    // {index} counts from 0, so the first entry reads "phone #0".
    EXPECT_EQ(phone->get_component<Probe>()->label, "phone #0");
    EXPECT_EQ(oven->get_component<Probe>()->label, "oven #1");
    EXPECT_EQ(oven->get_component<Probe>()->count, 5);
    const Probe& list = *world.find("List")->get_component<Probe>();
    // One fixed slot and two from the table make three: T_phone, T_phone again, then T_oven.
    ASSERT_EQ(list.slots.size(), 3u);
    EXPECT_EQ(list.slots[1].get(), phone);
    EXPECT_EQ(list.slots[2].get(), oven);
    // Oven is the entry marked "last": true, so the single field gets T_oven.
    EXPECT_EQ(list.target.get(), oven);
}

// The scene is checked before the current one is given up, so a failed load leaves the world as it
// was.
TEST_F(SceneFileTest, AFaultySceneLeavesTheCurrentSceneLoaded) {
    dir.write("good.json", R"({"objects": [{"name": "Keep"}]})");
    dir.write("bad.json", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "target": "Nowhere"}]}]})");
    engine::SceneFile files(dir.path());
    // The position in this list is the index to load by: 0 is the good scene, 1 the faulty one.
    world.set_build_list({files.scene_def("Good", "good.json"), files.scene_def("Bad", "bad.json")});
    ASSERT_TRUE(world.load_scene_now(0));

    // Set up before the failing load, whose report is read from it below.
    engine::LogCapture log;
    missing_lines::Expected missing;
    EXPECT_FALSE(world.load_scene_now(1));
    EXPECT_EQ(world.active_scene_name(), "Good");
    EXPECT_TRUE(world.find("Keep"));
    // The whole line as logged: file, object, field and message joined in that order.
    EXPECT_TRUE(log.contains("bad.json: object \"X\": field \"Probe.target\": no object at \"Nowhere\""));
    EXPECT_TRUE(missing.contains("no object at \"Nowhere\""));

    // The deferred load keeps it too.
    world.load_scene(1);
    // load_scene only asks for the change; the step is where it would take place, so the name is
    // checked after it.
    world.step();
    EXPECT_EQ(world.active_scene_name(), "Good");
}

// Scenes under "build" can be loaded by index or by name; those under "scenes" only by name, and
// they don't add to the count.
TEST_F(SceneFileTest, BuildListMapsIndicesAndNames) {
    dir.write("a.json", R"({"objects": [{"name": "InA"}]})");
    dir.write("b.json", R"({"objects": [{"name": "InB"}]})");
    // Two of the "scenes" entries are faulty on purpose: "1.B" is already taken by the build part,
    // and the last has no name.
    const auto list_file = dir.write("build.json", R"({"build": [{"name": "0.A", "file": "a.json"}, {"name": "1.B", "file": "b.json"}],
        "scenes": [{"name": "0.LoadingScene", "file": "a.json"}, {"name": "1.B", "file": "a.json"}, {"file": "b.json"}]})");
    engine::SceneFaults faults;
    // Faults are added to the list passed in, and the sound entries are still returned, so the
    // rest of the test can install and load them.
    const engine::BuildList list = engine::BuildList::read(list_file, faults);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].field, "scenes[1]");  // a name used twice
    EXPECT_EQ(faults[1].field, "scenes[2]");  // no name
    list.install(world, engine::SceneFile(dir.path()));
    // Only the two "build" entries have an index.
    EXPECT_EQ(world.scene_count(), 2);
    ASSERT_TRUE(world.load_scene_now(1));
    EXPECT_EQ(world.active_scene_name(), "1.B");
    // InB shows that "1.B" still means b.json: the later entry of that name, which points at
    // a.json, did not replace it.
    EXPECT_TRUE(world.find("InB"));
    ASSERT_TRUE(world.load_scene_now("0.LoadingScene"));
    EXPECT_TRUE(world.find("InA"));
    // A scene loaded by name from outside the build part has no index, which reads as -1.
    EXPECT_EQ(world.active_scene_index(), -1);
}

}  // namespace
