// Reflection beyond plain fields: lists of records read from scene files, state that scenes may
// not set and copies do not carry, required references, and stored properties; plus the
// world's single components and its stand-in services.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/scene_library.h"
#include "engine/script/selector.h"
#include "engine/services/memory_store.h"
#include "tests/support/engine_world.h"

namespace {

// Builds small worlds from JSON text or direct node calls, then compares what the C++ objects hold
// with what the registry, the selectors and the error list say about them. The local record and
// component types describe themselves in reflect functions, and the World fixture registers them
// before its world is created, so scene text can name them. Most tests load text through the
// fixture's build function, fetch the component from its node and check it directly or by name.
// Tests about destruction run a frame after the destroy call before they look again. The store
// tests at the end need no world and work on a memory store alone.
struct Prize {
  int Amount = 0;
  float Chance = 1;
  std::string Label;
  eng::Ref<eng::Node> Icon;
  static void reflect(eng::RecordBuilder<Prize>& r) {
    r.field("Amount", &Prize::Amount).field("Chance", &Prize::Chance).field("Label", &Prize::Label).field("Icon", &Prize::Icon);
  }
};

class Wheel : public eng::Component {
  ENG_COMPONENT(Wheel)
 public:
  std::vector<Prize> pieces;
  eng::Ref<eng::Node> pointer;
  int spins = 0;  // state
  // Starts at a value other than zero, so a reading of 7 shows that the getter was really called.
  int stored = 7;
  int Stored() const { return stored; }
  void Stored(int v) { stored = v; }
  std::vector<std::string> plays;
  // Logs each call as the cue number, with a q added when the flag is true: 5 and true give "5q",
  // 3 and false give "3". The log lets a test see both the parsed arguments and the number of
  // calls that got through.
  void Play(int cue, bool only_when_quiet) { plays.push_back(std::to_string(cue) + (only_when_quiet ? "q" : "")); }
  // The required mark applies to the field named just before it, here pointer, so the order of
  // this chain matters. The property call names the overloaded Stored twice: the first resolves to
  // the getter and the second to the setter by their signatures. The setter can then also be
  // looked up as a method called Stored.
  static void reflect(eng::TypeBuilder<Wheel>& t) {
    t.field("pieces", &Wheel::pieces)
        .field("pointer", &Wheel::pointer)
        .required()
        .state("spins", &Wheel::spins)
        .property("Stored", &Wheel::Stored, &Wheel::Stored)
        .method("Play", &Wheel::Play);
  }
};

// A registered object that is not a component: scenes cannot put it on a node.
class Loose : public eng::Object {
 public:
  // Supplies the registered name by hand, since this class does not use the component macro. Scene
  // text and error messages refer to the type by this string.
  static constexpr std::string_view kTypeName = "Loose";
  int level = 0;
  static void reflect(eng::TypeBuilder<Loose>& t) { t.field("level", &Loose::level); }
};

class Manager : public eng::Component {
  ENG_COMPONENT(Manager)
 public:
  // Claims the single place as soon as the component wakes. A second Manager loses the claim: its
  // node is switched off at once and the component is gone after the next frame.
  void on_awake() override { world().claim_single(*this); }
  static void reflect(eng::TypeBuilder<Manager>&) {}
};

// Owns a registry and a world built on it. The registry is declared first so that it is
// constructed before the world and destroyed after it; keep that order.
struct World {
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  World() {
    eng::register_engine_types(registry);
    registry.add<Wheel>();
    registry.add<Manager>();
    registry.add<Loose>();
    world = std::make_unique<eng::World>(eng::Services{}, registry, eng::WorldConfig{});
  }
  // Builds the text under the scene root and returns the errors; an empty list means that the
  // nodes were built. The file name is only a label here, as the text comes from memory.
  std::vector<eng::LoadError> build(const std::string& text) {
    return world->scenes().build_text(*world, "wheel.json", text, world->scene_root());
  }
};

// The three pieces are a full record, one with only an amount and an empty one, so defaults are
// checked for some and for all members. Both references use a path from the root to a node that
// stands beside the wheel.
const char* kWheel = R"({"nodes": [
  {"name": "Pointer"},
  {"name": "Wheel", "components": [{"type": "Wheel", "pointer": "/Pointer", "pieces": [
    {"Amount": 50, "Chance": 2.5, "Label": "coins", "Icon": "/Pointer"},
    {"Amount": 100},
    {}
  ]}]}
]})";

}  // namespace

TEST(Records, AListOfRecordsReadsFromTheSceneWithDefaultsForWhatIsLeftOut) {
  World w;
  ASSERT_TRUE(w.build(kWheel).empty());
  auto* wheel = w.world->find("/Wheel")->get_component<Wheel>();
  ASSERT_EQ(wheel->pieces.size(), 3u);
  EXPECT_EQ(wheel->pieces[0].Amount, 50);
  EXPECT_FLOAT_EQ(wheel->pieces[0].Chance, 2.5f);
  EXPECT_EQ(wheel->pieces[0].Icon.get(), w.world->find("/Pointer"));
  EXPECT_EQ(wheel->pieces[1].Amount, 100);
  EXPECT_FLOAT_EQ(wheel->pieces[1].Chance, 1);
  EXPECT_EQ(wheel->pieces[2].Amount, 0);
  // Scripts read into the records by field name.
  EXPECT_EQ(eng::resolve_selector(*w.world, "@Wheel.pieces[1].Amount").to_string(), "100");
  EXPECT_EQ(eng::resolve_selector(*w.world, "@Wheel.pieces[0].Label").to_string(), "coins");
  // A reference prints as the path of its node, which is how scripts see it.
  EXPECT_EQ(eng::resolve_selector(*w.world, "@Wheel.pieces[0].Icon").to_string(), "/Pointer");
  // An unknown member name throws; it does not read as an empty value.
  EXPECT_THROW(eng::resolve_selector(*w.world, "@Wheel.pieces[0].Nope"), std::exception);
}

struct BadRecord {
  const char* piece;    // the JSON of pieces[1]
  const char* pointer;  // where the error must point
  const char* reason;
};

class RecordErrors : public ::testing::TestWithParam<BadRecord> {};

// Puts the bad record second, after a valid empty one, so the expected pointer must carry index 1
// and a reader that reports the list or the first entry fails. Any error in the list may be the
// match.
TEST_P(RecordErrors, PointAtTheMemberAndBuildNothing) {
  World w;
  std::string text = std::string(R"({"nodes": [{"name": "Wheel", "components": [{"type": "Wheel", "pieces": [{}, )") +
                     GetParam().piece + "]}]}]}";
  auto errors = w.build(text);
  ASSERT_FALSE(errors.empty());
  bool found = false;
  for (auto& e : errors)
    if (e.pointer == GetParam().pointer && e.reason.find(GetParam().reason) != std::string::npos) found = true;
  EXPECT_TRUE(found) << errors[0].to_string();
  // The wheel node itself was well formed, yet it must not be left behind: one bad member stops
  // the whole build.
  EXPECT_EQ(w.world->scene_root().child_count(), 0u);
}

// Covers a wrong type, a misspelt member, a value that is no record and an overflow: 99999999999
// is above 2147483647, the largest 32-bit int. For the bare 5 the pointer ends at the record,
// since there is no member to name.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordErrors,
    ::testing::Values(BadRecord{R"({"Amount": "lots"})", "/nodes/0/components/0/pieces/1/Amount", "expected"},
                      BadRecord{R"({"Amout": 5})", "/nodes/0/components/0/pieces/1/Amout", "no field \"Amout\""},
                      BadRecord{R"(5)", "/nodes/0/components/0/pieces/1", "expected an object"},
                      BadRecord{R"({"Amount": 99999999999})", "/nodes/0/components/0/pieces/1/Amount", "out of range"}));

TEST(StateFields, AreRefusedInScenesAndNotCarriedByCopies) {
  World w;
  auto errors = w.build(R"({"nodes": [{"name": "Wheel", "components": [{"type": "Wheel", "spins": 3}]}]})");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].pointer, "/nodes/0/components/0/spins");
  EXPECT_NE(errors[0].reason.find("may not set"), std::string::npos);

  World ok;
  ASSERT_TRUE(ok.build(kWheel).empty());
  eng::Node* original = ok.world->find("/Wheel");
  original->get_component<Wheel>()->spins = 5;
  eng::Node* copy = ok.world->instantiate(*original);
  EXPECT_EQ(copy->get_component<Wheel>()->spins, 0) << "state starts afresh in a copy";
  EXPECT_EQ(copy->get_component<Wheel>()->pieces.size(), 3u) << "configuration is carried";
  // Selectors may read state even though scenes may not set it. Reading 5 and not 0 also shows
  // that the original was reached and that copying left it alone.
  EXPECT_EQ(eng::resolve_selector(*ok.world, "/Wheel@Wheel.spins").to_string(), "5");
}

TEST(Properties, ReadThroughTheGetterAndWriteThroughTheBoundSetter) {
  World w;
  ASSERT_TRUE(w.build(kWheel).empty());
  auto* wheel = w.world->find("/Wheel")->get_component<Wheel>();
  EXPECT_EQ(eng::resolve_selector(*w.world, "@Wheel.Stored").to_string(), "7");
  // The bound setter is found under the property's own name, among the methods.
  const eng::MethodInfo* set = w.registry.find("Wheel")->find_method("Stored");
  ASSERT_NE(set, nullptr);
  set->invoke(*wheel, eng::Arg(12));
  EXPECT_EQ(wheel->stored, 12);
}

TEST(Methods, TwoParametersAreBoundWithOneTextArgumentSplitAtItsComma) {
  World w;
  ASSERT_TRUE(w.build(kWheel).empty());
  auto* wheel = w.world->find("/Wheel")->get_component<Wheel>();
  const eng::MethodInfo* play = w.registry.find("Wheel")->find_method("Play");
  ASSERT_NE(play, nullptr);
  // A method with two parameters reports a single string argument, so callers pass both values in
  // one text.
  EXPECT_EQ(play->arg, eng::ArgKind::String);
  for (const char* arg : {"5, true", "3,false", " 7 , 1 "}) play->invoke(*wheel, eng::Arg(std::string(arg)));
  // Wrong counts and wrong kinds do nothing.
  for (const char* arg : {"5", "5, true, 1", "five, true", "5, maybe", ""}) play->invoke(*wheel, eng::Arg(std::string(arg)));
  // Only the first three calls left an entry. Blanks around each part are ignored and 1 counts as
  // true, so " 7 , 1 " gives "7q"; the five malformed texts added nothing.
  EXPECT_EQ(wheel->plays, (std::vector<std::string>{"5q", "3", "7q"}));
}

TEST(RequiredFields, AnEmptyReferenceIsUnsetAndAFilledOneIsNot) {
  World w;
  // A has no pointer and the build still reports no error. The required mark is information to be
  // queried through the field, not a rule that the scene builder enforces.
  ASSERT_TRUE(w.build(R"({"nodes": [{"name": "A", "components": [{"type": "Wheel"}]}, {"name": "P"},
    {"name": "B", "components": [{"type": "Wheel", "pointer": "/P"}]}]})")
                  .empty());
  const eng::FieldInfo* f = w.registry.find("Wheel")->find_field("pointer");
  ASSERT_TRUE(f && f->required);
  EXPECT_TRUE(eng::is_unset(f->get(*w.world->find("/A")->get_component<Wheel>())));
  EXPECT_FALSE(eng::is_unset(f->get(*w.world->find("/B")->get_component<Wheel>())));
  EXPECT_TRUE(eng::is_unset(eng::Value(eng::ValueList{})));
  // A list that holds only an empty reference counts as unset, just like a list with no entries.
  EXPECT_TRUE(eng::is_unset(eng::Value(eng::ValueList{eng::Value(eng::Ref<eng::Node>())})));
}

TEST(ObjectText, ReferencesNameTheirNodeAndTypeAndReadNullOnceGone) {
  World w;
  eng::Node* shelf = w.world->create_node("Shelf");
  // The wheel sits under the shelf, so destroying the shelf must also empty the reference to the
  // component below it.
  Wheel& wheel = w.world->create_node("Wheel", shelf)->add_component<Wheel>();
  const eng::Value node{eng::Ref<eng::Node>(shelf)};
  const eng::Value comp{eng::Ref<eng::Component>(&wheel)};
  EXPECT_EQ(node.to_string(), "/Shelf");
  EXPECT_EQ(comp.to_string(), "/Shelf/Wheel@Wheel");
  EXPECT_FALSE(eng::is_unset(comp));
  w.world->destroy(shelf);
  w.world->frame(1.0 / 60);
  EXPECT_EQ(node.to_string(), "null");
  EXPECT_EQ(comp.to_string(), "null");
  EXPECT_TRUE(eng::is_unset(node));
  EXPECT_TRUE(eng::is_unset(comp));
}

// Null is the answer both for a registered type that is no component and for a name that is not
// registered at all.
TEST(ObjectTypes, OnlyComponentsAreMadeForNodes) {
  World w;
  EXPECT_NE(eng::create_component(w.registry, "Wheel"), nullptr);
  EXPECT_EQ(eng::create_component(w.registry, "Loose"), nullptr);
  EXPECT_EQ(eng::create_component(w.registry, "Nothing"), nullptr);
  const auto errors = w.build(R"({"nodes": [{"name": "A", "components": [{"type": "Loose", "level": 2}]}]})");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].to_string().find("\"Loose\" is not a component type"), std::string::npos) << errors[0].to_string();
  EXPECT_EQ(w.world->find("/A"), nullptr) << "a broken file builds nothing";
}

TEST(SingleComponents, FirstClaimIsKeptLaterCopiesGoAndSetSingleFollowsTheLatest) {
  World w;
  ASSERT_EQ(w.world->single<Manager>(), nullptr);
  Manager& first = w.world->create_node("M1")->add_component<Manager>();
  // The node is active, so the component wakes inside add_component and its claim has already
  // failed here. The reference may be used only until the frame below, which removes the
  // component.
  Manager& second = w.world->create_node("M2")->add_component<Manager>();
  EXPECT_EQ(w.world->single<Manager>(), &first);
  EXPECT_FALSE(second.node().active_self());
  w.world->frame(1.0 / 60);
  EXPECT_EQ(w.world->find_all<Manager>().size(), 1u);
  EXPECT_NE(w.world->kept_root().find_child("M1"), nullptr) << "the kept one survives scene loads";

  Wheel& a = w.world->create_node("A")->add_component<Wheel>();
  w.world->set_single(a);
  Wheel& b = w.world->create_node("B")->add_component<Wheel>();
  // Unlike a claim, set_single replaces the present holder, and the earlier wheel is not removed
  // by it.
  w.world->set_single(b);
  EXPECT_EQ(w.world->single<Wheel>(), &b);
  w.world->destroy(&b.node());
  w.world->frame(1.0 / 60);
  EXPECT_EQ(w.world->single<Wheel>(), nullptr) << "a destroyed single reads empty";
}

TEST(Services, AWorldGivenNoneStillHasEveryServiceButTheRenderer) {
  World w;
  eng::Services& s = w.world->services();
  ASSERT_TRUE(s.store && s.clock && s.culture && s.random && s.audio && s.ads && s.net && s.gallery && s.permissions);
  EXPECT_EQ(s.renderer, nullptr);
  s.store->set_int("Coins", 5);
  EXPECT_EQ(s.store->get_int("Coins"), 5);
  EXPECT_FALSE(s.ads->rewarded_ready());
  EXPECT_FALSE(s.ads->interstitial_ready());
  EXPECT_FALSE(s.net->reachable());
  EXPECT_EQ(s.audio->play(s.audio->load_clip("click"), false, 1, false), 0);
  bool called = false;
  s.gallery->pick_picture([&](std::string path) { called = path.empty(); });
  EXPECT_TRUE(called) << "a pick with no gallery answers as cancelled";
}

TEST(StoreTransaction, CommitKeepsEveryWriteAndAScopeLeftEarlyKeepsNone) {
  eng::MemoryStore store;
  store.set_int("CoinCounter", 100);
  {
    // Writes still go through the store itself; the transaction object only marks the scope in
    // which they stay provisional.
    eng::StoreTransaction tx(store);
    store.set_int("CoinCounter", 40);
    store.set_int("Unlock_Item3", 1);
    EXPECT_EQ(store.get_int("CoinCounter"), 40) << "reads inside see the transaction's writes";
  }  // no commit
  EXPECT_EQ(store.get_int("CoinCounter"), 100);
  EXPECT_FALSE(store.has("Unlock_Item3"));
  {
    // With nested scopes both levels commit here, and the write made in each of them is there
    // afterwards.
    eng::StoreTransaction outer(store);
    store.set_int("CoinCounter", 40);
    {
      eng::StoreTransaction inner(store);
      store.set_int("Unlock_Item3", 1);
      EXPECT_TRUE(inner.commit());
    }
    EXPECT_TRUE(outer.commit());
  }
  EXPECT_EQ(store.get_int("CoinCounter"), 40);
  EXPECT_EQ(store.get_int("Unlock_Item3"), 1);
}
