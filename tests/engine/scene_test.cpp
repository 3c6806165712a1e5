// Scene files: building, references, prefabs, errors, and copying subtrees.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene_library.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/support/engine_world.h"

using test::EngineWorld;
using test::Probe;

namespace {
// Loads scenes from the test data folder or from text in memory, and checks the resulting node
// trees, the reported errors and the store checkpoints. Two tables drive the refusal tests: one
// pairs faulty text with the place and reason expected, the other generates text of a given depth.
// In both, a refused scene must leave the scene root as it was. The later tests create nodes
// directly and check that copying redirects references within the copied tree, that local and
// world transforms agree, and that siblings keep their order.
eng::WorldConfig data_config() {
  eng::WorldConfig c;
  c.assets_dir = SALON_SOURCE_DIR "/tests/data";
  return c;
}
}  // namespace

TEST(SceneFile, SampleLoadsWithReferencesPrefabsAndBindings) {
  EngineWorld ew({}, data_config());
  ASSERT_TRUE(ew.w().load_scene_now("Sample"));
  eng::Node* counter = ew.w().find("/Canvas/Counter");
  ASSERT_NE(counter, nullptr);
  auto* probe = counter->get_component<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->target.get(), ew.w().find("/Canvas/Play"));
  ASSERT_EQ(probe->targets.size(), 2u);
  EXPECT_EQ(probe->targets[0].get(), ew.w().find("/Canvas/Counter/Label"));  // relative path
  // Prefab instances: renamed, placed, overridden, with their own inner references.
  eng::Node* b1 = ew.w().find("/Canvas/Badge1");
  eng::Node* b2 = ew.w().find("/Canvas/Badge2");
  ASSERT_TRUE(b1 && b2);
  EXPECT_EQ(b1->local_position(), (eng::Vec3{300, 600, 0}));
  EXPECT_FALSE(b2->active_self());
  EXPECT_EQ(b2->get_component<Probe>()->tag, "second");
  EXPECT_EQ(b2->components().size(), 2u);  // the override set a field, it added nothing
  // The prefab's inner reference must resolve inside its own instance; with two badges in the
  // scene, a lookup by name across the scene could end at the other one's star.
  EXPECT_EQ(b1->get_component<Probe>()->target.get(), b1->find("Star"));
  // The button's bindings call the probe's methods in order.
  ew.step();
  ew.w().find("/Canvas/Play")->get_component<eng::Button>()->press();
  EXPECT_EQ(probe->counter, 6);
  EXPECT_EQ(ew.w().find("/Canvas/Counter/Label")->get_component<eng::Text>()->text, "0");
  // Colour channels are held as fractions of 255, so a green byte of 0x88, which is 136, reads as
  // about 0.533.
  EXPECT_FLOAT_EQ(ew.w().find("/Canvas/Play")->get_component<eng::Image>()->color.g, 0x88 / 255.0f);
}

// The name becomes the suffix of the generated test, so it must be unique in the table and made of
// letters, digits and underscores. The pointer is a path into the JSON once the text has parsed;
// for text that cannot be parsed it is a line and column instead.
struct BadScene {
  const char* name;
  const char* text;
  const char* pointer;  // where the error must point
  const char* reason;   // a part of the reason
};

class SceneErrors : public ::testing::TestWithParam<BadScene> {};

// Each reported error must name the file, but only one of them has to match the expected place and
// reason, as a single fault may lead to several errors. The child count is taken before the build,
// so the last check shows that nothing was added.
TEST_P(SceneErrors, NameFileLocationAndReasonAndBuildNothing) {
  const BadScene& c = GetParam();
  EngineWorld ew({}, data_config());
  const size_t before = ew.w().scene_root().child_count();
  auto errors = ew.w().scenes().build_text(ew.w(), "bad.json", c.text, ew.w().scene_root());
  ASSERT_FALSE(errors.empty());
  bool found = false;
  for (auto& e : errors) {
    EXPECT_EQ(e.file, "bad.json");
    if (e.pointer == c.pointer && e.reason.find(c.reason) != std::string::npos) found = true;
  }
  EXPECT_TRUE(found) << errors[0].to_string() << " (" << errors.size() << " errors)";
  EXPECT_EQ(ew.w().scene_root().child_count(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneErrors,
    ::testing::Values(
        BadScene{"syntax", "{\n  \"nodes\": [\n    {\"name\": \"A\",}\n  ]\n}", "line 3, column 18", "not valid JSON"},
        BadScene{"empty", "", "line 1, column 1", "not valid JSON"},
        BadScene{"not_object", "[1, 2]", "", "expected a scene object"},
        BadScene{"nodes_not_array", R"({"nodes": 3})", "/nodes", "expected an array"},
        BadScene{"no_name", R"({"nodes": [{"active": true}]})", "/nodes/0/name", "needs a name"},
        BadScene{"unknown_key", R"({"nodes": [{"name": "A", "colour": 1}]})", "/nodes/0/colour", "unknown node key"},
        BadScene{"unknown_type", R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "/nodes/0/components/0/type", "unknown component type"},
        BadScene{"unknown_field", R"({"nodes": [{"name": "A", "components": [{"type": "Image", "size": 3}]}]})",
                 "/nodes/0/components/0/size", "no field \"size\""},
        BadScene{"wrong_field_type", R"({"nodes": [{"name": "A", "components": [{"type": "Text", "text": 5}]}]})",
                 "/nodes/0/components/0/text", "expected a string"},
        BadScene{"bad_colour", R"({"nodes": [{"name": "A", "components": [{"type": "Image", "color": "#12"}]}]})",
                 "/nodes/0/components/0/color", "expected a colour"},
        BadScene{"missing_node", R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "target": "/Nope"}]}]})",
                 "/nodes/0/components/0/target", "no node at path \"/Nope\""},
        BadScene{"missing_in_list",
                 R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "targets": ["/A", "Gone"]}]}]})",
                 "/nodes/0/components/0/targets/1", "no node at path \"Gone\""},
        BadScene{"bad_binding", R"({"nodes": [{"name": "A", "components": [{"type": "Button", "on_click": [{"node": "/A"}]}]}]})",
                 "/nodes/0/components/0/on_click/0", "needs \"node\", \"type\" and \"method\""},
        BadScene{"children_not_array", R"({"nodes": [{"name": "A", "children": {}}]})", "/nodes/0/children",
                 "expected an array of nodes"},
        BadScene{"int_out_of_range", R"({"nodes": [{"name": "A", "components": [{"type": "Probe", "counter": 9999999999}]}]})",
                 "/nodes/0/components/0/counter", "out of range"},
        BadScene{"missing_prefab", R"({"nodes": [{"prefab": "NoSuchPrefab"}]})", "/nodes/0/prefab", "no prefab"},
        BadScene{"escaping_prefab", R"({"nodes": [{"prefab": "../scenes/Other"}]})", "/nodes/0/prefab", "bad prefab name"},
        BadScene{"number_too_large_for_a_double",
                 "{\"nodes\": [{\"name\": \"C\",\n  \"components\": [{\"type\": \"Camera\", \"orthographic_size\": 1e400}]}]}",
                 "line 2, column 58", "a number too large for a double"},
        BadScene{"number_too_large_for_a_float",
                 R"({"nodes": [{"name": "C", "components": [{"type": "Camera", "orthographic_size": 1e300}]}]})",
                 "/nodes/0/components/0/orthographic_size", "out of range"},
        BadScene{"scale_too_large_for_a_float", R"({"nodes": [{"name": "A", "scale": -1e39}]})", "/nodes/0/scale",
                 "out of range"},
        BadScene{"binding_arg_too_large",
                 R"({"nodes": [{"name": "A", "components": [{"type": "Button", "on_click": [{"node": "/A", "type": "Probe", "method": "Add", "arg": 1e200}]}]}]})",
                 "/nodes/0/components/0/on_click/0", "out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneFile, APrefabThatContainsItselfIsRefused) {
  EngineWorld ew({}, data_config());
  auto errors = ew.w().scenes().build_text(ew.w(), "loop.json", R"({"nodes": [{"prefab": "Loop"}]})", ew.w().scene_root());
  ASSERT_FALSE(errors.empty());
  // Looks at the last error, where the depth limit is reported. That limit is what ends the
  // expansion of a prefab that would otherwise go on without end.
  EXPECT_NE(errors.back().reason.find("nested too deeply"), std::string::npos);
}

// Deep files: each is refused with a clear error at the place it goes too deep, in memory
// that grows with the file, not with the square of its depth, and without deep recursion.
struct DeepScene {
  // Used as the test's suffix, under the same naming rule as in the table above.
  const char* name;
  int levels;          // of nested nodes, or of bare arrays when nodes is false
  bool nodes;
  // Null means that the scene is within the limit and must build without errors.
  const char* reason;  // a part of the reason
};

class DeepScenes : public ::testing::TestWithParam<DeepScene> {};

TEST_P(DeepScenes, AreRefusedWithAClearError) {
  const DeepScene& c = GetParam();
  // Opens all levels and then closes them in reverse, so depth is the only possible fault. Two
  // node levels give a node whose children list holds one node with an empty children list; two
  // bare levels give an array within an array inside nodes.
  std::string text = R"({"nodes": [)";
  for (int i = 0; i < c.levels; ++i) text += c.nodes ? R"({"name": "n", "children": [)" : "[";
  for (int i = 0; i < c.levels; ++i) text += c.nodes ? "]}" : "]";
  text += "]}";
  EngineWorld ew({}, data_config());
  auto errors = ew.w().scenes().build_text(ew.w(), "deep.json", text, ew.w().scene_root());
  if (!c.reason) {
    // The message reads errors[0] although the list should be empty. That works because the
    // streamed part is evaluated only when the expectation fails, and then there is at least one
    // error.
    EXPECT_TRUE(errors.empty()) << errors[0].to_string();
    return;
  }
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].to_string();
  // Even for the deepest texts the error has to say where it happened.
  EXPECT_FALSE(errors[0].pointer.empty());
  EXPECT_EQ(ew.w().scene_root().child_count(), 0u);
}

// The first two cases sit on either side of the limit: the full depth builds and one level more is
// refused. The number 64 is written out in the expected reason, so it has to change together with
// kMaxTreeDepth. The huge cases match a shorter phrase that leaves open which check refuses them.
INSTANTIATE_TEST_SUITE_P(
    Table, DeepScenes,
    ::testing::Values(DeepScene{"deepest_allowed_tree", eng::kMaxTreeDepth, true, nullptr},
                      DeepScene{"one_level_too_many", eng::kMaxTreeDepth + 1, true, "nodes nested more than 64 levels"},
                      DeepScene{"twenty_thousand_levels", 20000, true, "nested more than"},
                      DeepScene{"bare_arrays", 100000, false, "nested more than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneFile, ADeepTreeErrorPointsAtTheNodeThatIsTooDeep) {
  std::string text = R"({"nodes": [)";
  std::string expected = "/nodes/0";
  for (int i = 0; i < eng::kMaxTreeDepth + 1; ++i) text += R"({"name": "n", "children": [)";
  // The first node is /nodes/0 and each further level adds one /children/0. With a limit of 64 the
  // text holds 65 nodes, and the 65th, the first one too deep, has 64 such steps in its path;
  // hence one step fewer than there are nodes.
  for (int i = 0; i < eng::kMaxTreeDepth; ++i) expected += "/children/0";
  for (int i = 0; i < eng::kMaxTreeDepth + 1; ++i) text += "]}";
  text += "]}";
  EngineWorld ew({}, data_config());
  auto errors = ew.w().scenes().build_text(ew.w(), "deep.json", text, ew.w().scene_root());
  // Exactly one error is allowed, so the levels above must not each add their own.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].pointer, expected);
}

// The progress store folds its journal at each scene change, after the old scene is gone
// (its last writes are in) and before the new one starts; never on a failed load. Between
// scene changes, at the end of a frame when the store's journal has grown too long.
TEST(SceneFile, EachSceneChangeCheckpointsTheStoreOnce) {
  // Stores nothing and answers each read as empty; it only counts checkpoints. A checkpoint clears
  // the due flag, as a real store would no longer ask once its journal is folded.
  struct CountingStore final : eng::ProgressStore {
    int checkpoints = 0;
    int32_t get_int(std::string_view) override { return 0; }
    void set_int(std::string_view, int32_t) override {}
    std::string get_string(std::string_view) override { return {}; }
    void set_string(std::string_view, std::string_view) override {}
    void remove(std::string_view) override {}
    bool has(std::string_view) override { return false; }
    std::vector<std::string> keys() override { return {}; }
    void checkpoint() override {
      ++checkpoints;
      due = false;
    }
    // Set by the test to ask for a checkpoint at the next frame.
    bool due = false;
    bool checkpoint_due() override { return due; }
  } store;
  eng::Services services;
  // The world gets a pointer to this local store. The store is declared before the world, so it is
  // still alive while the world is being destroyed.
  services.store = &store;
  EngineWorld ew(services, data_config());
  ASSERT_TRUE(ew.w().load_scene_now("Sample"));
  // The first load counts as a scene change although no earlier scene had to go.
  EXPECT_EQ(store.checkpoints, 1);
  ASSERT_TRUE(ew.w().load_scene_now("Sample"));
  // Loading the scene that is already shown counts as a change too.
  EXPECT_EQ(store.checkpoints, 2);
  EXPECT_FALSE(ew.w().load_scene_now("NotInTheIndex"));
  EXPECT_EQ(store.checkpoints, 2);
  // Between scene changes, a frame folds the journal only when the store asks for it.
  ew.w().frame(1.0 / 60);
  EXPECT_EQ(store.checkpoints, 2);
  store.due = true;
  // One frame must both notice the request and serve it, which takes the count from 2 to 3 and
  // clears the flag.
  ew.w().frame(1.0 / 60);
  EXPECT_EQ(store.checkpoints, 3);
  EXPECT_FALSE(store.due);
}

// ---- copying --------------------------------------------------------------------------------

TEST(Copy, ReferencesInsideTheCopyPointToTheCopies) {
  EngineWorld ew;
  // Has two parts to play: the target of a reference that leaves the copied tree, and later the
  // parent of the copy.
  eng::Node* outside = ew.w().create_node("Outside");
  eng::Node* root = ew.w().create_node("Nail");
  eng::Node* sticker = root->create_child("Sticker");
  eng::Node* handle = sticker->create_child("Handle");
  auto& p = sticker->add_component<Probe>();
  p.tag = "sticker";
  p.target = eng::Ref<eng::Node>(handle);
  // One entry for each case: the root of the copied tree, a node outside it, and an empty
  // reference that must stay empty.
  p.targets = {eng::Ref<eng::Node>(root), eng::Ref<eng::Node>(outside), {}};
  auto& button = root->add_component<eng::Button>();
  // The binding holds a node reference inside the event, not in a plain field, so copying has to
  // redirect this one as well.
  button.on_click_event.bindings.push_back({eng::Ref<eng::Node>(sticker), "Probe", "Bump", {}});
  // Switches off and moves a node deep in the tree, to show that the nodes' own state is copied
  // along with their components.
  handle->set_active(false);
  handle->set_local_position({3, 4, 0});

  eng::Node* copy = ew.w().instantiate(*root, outside);
  ASSERT_EQ(copy->parent(), outside);
  eng::Node* csticker = copy->find("Sticker");
  auto* cp = csticker->get_component<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->tag, "sticker");
  EXPECT_EQ(cp->target.get(), copy->find("Sticker/Handle"));
  EXPECT_NE(cp->target.get(), handle);
  EXPECT_EQ(cp->targets[0].get(), copy);
  EXPECT_EQ(cp->targets[1].get(), outside);  // outside the copied tree: unchanged
  EXPECT_FALSE(cp->targets[2]);
  EXPECT_FALSE(copy->find("Sticker/Handle")->active_self());
  EXPECT_EQ(copy->find("Sticker/Handle")->local_position(), (eng::Vec3{3, 4, 0}));
  // The copy's button calls the copy's probe.
  copy->get_component<eng::Button>()->press();
  EXPECT_EQ(cp->counter, 1);
  // The original's count stays at 0, so the copied button did not keep its binding to the original
  // sticker.
  EXPECT_EQ(p.counter, 0);
  // Hooks ran for the copy as for any new active node.
  EXPECT_EQ(cp->own, (std::vector<std::string>{"sticker.awake", "sticker.enable"}));
}

// ---- transforms -----------------------------------------------------------------------------

TEST(Transform, WorldAndLocalRoundTrip) {
  EngineWorld ew;
  eng::Node* a = ew.w().create_node("A");
  a->set_local_position({10, 0, 0});
  a->set_local_rotation(90);
  a->set_local_scale({2, 2, 1});
  eng::Node* b = a->create_child("B");
  b->set_local_position({1, 0, 0});
  // The parent's scale applies first, then its rotation, then its position: (1, 0) becomes (2, 0),
  // a turn of 90 degrees makes it (0, 2), and adding (10, 0) gives (10, 2). The checks allow a
  // small tolerance because the rotation goes through floating-point arithmetic.
  const eng::Vec3 wb = b->position();
  EXPECT_NEAR(wb.x, 10, 1e-4);
  EXPECT_NEAR(wb.y, 2, 1e-4);
  // Setting a world position runs the same steps backwards. From (0, 0), taking off (10, 0) gives
  // (-10, 0), turning back gives (0, 10), and halving gives a local position of (0, 5).
  b->set_position({0, 0, 0});
  EXPECT_NEAR(b->position().x, 0, 1e-4);
  EXPECT_NEAR(b->position().y, 0, 1e-4);
  // B has no rotation of its own; the 90 degrees come from its parent.
  EXPECT_NEAR(b->rotation(), 90, 1e-4);
  // Re-parenting with keep_world keeps the world position.
  eng::Node* c = ew.w().create_node("C");
  c->set_local_position({-5, 5, 0});
  // The new parent stands at (-5, 5) with no turn or scale, so staying at the world origin means
  // that the local position must become (5, -5).
  b->set_parent(c, true);
  EXPECT_NEAR(b->position().x, 0, 1e-4);
  EXPECT_NEAR(b->position().y, 0, 1e-4);
}

TEST(Transform, SiblingOrder) {
  EngineWorld ew;
  eng::Node* p = ew.w().create_node("P");
  for (const char* n : {"a", "b", "c"}) p->create_child(n);
  // The order a, b, c becomes b, c, a: the others move up to fill the gap.
  p->find("a")->set_as_last_sibling();
  EXPECT_EQ(p->child(0)->name(), "b");
  EXPECT_EQ(p->child(2)->name(), "a");
  // Moving a back to the front restores a, b, c, so c ends at index 2 without having been moved
  // itself.
  p->find("a")->set_sibling_index(0);
  EXPECT_EQ(p->child(0)->name(), "a");
  EXPECT_EQ(p->find("c")->sibling_index(), 2);
}
