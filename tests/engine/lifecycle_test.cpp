// Node and component lifecycle, routines, destroys and nodes kept across loads.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/scene/scene_library.h"
#include "tests/support/engine_world.h"

using test::EngineWorld;
using test::Probe;
using Journal = std::vector<std::string>;

TEST(Lifecycle, HooksRunInTheDocumentedOrder) {
  EngineWorld ew;
  Journal j;
  eng::Node* n = ew.w().create_node("A");
  auto& p = n->add_component<Probe>();
  p.journal = &j;  // set after awake/enable ran: record them by hand first
  EXPECT_EQ(p.own, (Journal{"awake", "enable"}));
  ew.step();
  ew.step();
  // Toggling the node replays disable and enable but not start: the journal below holds one start
  // across both spells of activity.
  n->set_active(false);
  n->set_active(true);
  ew.w().destroy(n);
  // destroy has only marked the node at this point, so its closing disable and destroy entries are
  // not in the journal yet. They arrive with the next step.
  EXPECT_EQ(j, (Journal{"start", "update", "update", "disable", "enable"}));
  ew.step();
  // Updates are filtered out, so this check fixes the order of the other hooks without saying
  // whether a dying node still gets an update in its last frame.
  EXPECT_EQ(test::without_updates(j), (Journal{"start", "disable", "enable", "disable", "destroy"}));
}

TEST(Lifecycle, AwakeRunsForDisabledComponentsButStartWaitsForEnable) {
  EngineWorld ew;
  eng::Node* n = ew.w().create_node("A");
  n->set_active(false);
  auto& p = n->add_component<Probe>();
  // Switching the component off before its node first wakes is what separates the two hooks:
  // activating the node then yields awake alone, with enable held back.
  p.set_enabled(false);
  EXPECT_TRUE(p.own.empty());  // inactive node: nothing yet
  n->set_active(true);
  EXPECT_EQ(p.own, (Journal{"awake"}));
  // Three frames pass with neither start nor update, because both wait for the first enable.
  ew.step(3);
  EXPECT_EQ(p.own, (Journal{"awake"}));
  p.set_enabled(true);
  EXPECT_EQ(p.own, (Journal{"awake", "enable"}));
  // The first frame after enabling runs start and update together, in that order.
  ew.step();
  EXPECT_EQ(p.own, (Journal{"awake", "enable", "start", "update"}));
}

TEST(Lifecycle, ChildrenFollowTheirParentsActivity) {
  EngineWorld ew;
  Journal j;
  eng::Node* parent = ew.w().create_node("P");
  eng::Node* child = parent->create_child("C");
  auto& pc = child->add_component<Probe>();
  // Both probes write to one journal and are told apart by their tags. It is attached after
  // add_component, so the first awake and enable of "c" are missing from it.
  pc.journal = &j;
  pc.tag = "c";
  eng::Node* hidden = parent->create_child("H");
  // Switched off by its own flag before the probe is added, so toggling the parent can neither
  // enable nor disable that probe and no "h." entry may appear.
  hidden->set_active(false);
  auto& ph = hidden->add_component<Probe>();
  ph.journal = &j;
  ph.tag = "h";
  parent->set_active(false);
  // active_self is the node's own switch, while active_in_hierarchy also needs every ancestor to
  // be on. Here only the parent is off, so the two differ.
  EXPECT_FALSE(child->active_in_hierarchy());
  EXPECT_TRUE(child->active_self());
  parent->set_active(true);
  EXPECT_EQ(j, (Journal{"c.disable", "c.enable"}));  // the hidden child stays asleep
  EXPECT_FALSE(hidden->active_in_hierarchy());
}

TEST(Lifecycle, RefsReadEmptyOnlyOnceTheDestroyTakesEffect) {
  EngineWorld ew;
  eng::Node* n = ew.w().create_node("A");
  eng::Node* c = n->create_child("B");
  auto& p = c->add_component<Probe>();
  // The refs cover the destroyed node, its child and a component on that child: destroying the top
  // node has to empty all three, not just its own.
  eng::Ref<eng::Node> rn(n), rc(c);
  eng::Ref<Probe> rp(&p);
  ew.w().destroy(n);
  EXPECT_TRUE(rn && rc && rp);  // still there until the end of the frame
  ew.step();
  EXPECT_FALSE(rn);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rp);
  EXPECT_EQ(ew.w().find("/A"), nullptr);
}

TEST(Lifecycle, DestroyingAComponentKeepsItsNode) {
  EngineWorld ew;
  eng::Node* n = ew.w().create_node("A");
  auto& p = n->add_component<Probe>();
  eng::Ref<Probe> rp(&p);
  ew.w().destroy(&p);
  EXPECT_EQ(n->get_component<Probe>(), nullptr);  // hidden from lookups at once
  ew.step();
  EXPECT_FALSE(rp);
  EXPECT_NE(ew.w().find("/A"), nullptr);
}

// ---- routines -------------------------------------------------------------------------------

namespace {
// Each routine notes the frame in which every stretch between two waits ran, so tests can compare
// exact frames or simply count how often a routine was resumed.
class Sequencer : public eng::Component {
  ENG_COMPONENT(Sequencer)
 public:
  std::vector<std::pair<std::string, unsigned long long>> marks;
  void mark(const std::string& s) { marks.emplace_back(s, world().frame_count()); }
  eng::Routine Waits() {
    mark("begin");
    co_await eng::Seconds(0.1);
    mark("after 0.1");
    co_await eng::NextFrame();
    mark("next frame");
    // Resumes within the frame that reached this wait, not a later one: "next frame" and "end of
    // frame" are both marked in frame 7.
    co_await eng::EndOfFrame();
    mark("end of frame");
    co_await eng::Seconds(0.001);
    mark("after 0.001");
  }
  // Leaves one mark when started and one per frame after that, so the size of marks tells how many
  // frames it has been alive.
  eng::Routine Forever() {
    for (;;) {
      mark("tick");
      co_await eng::NextFrame();
    }
  }
  eng::Routine HideSelfThenGoOn() {
    // Deactivating the node does not unwind the running body. It goes on to the next co_await and
    // is dropped there, so the mark below is made and the last one is not.
    node().set_active(false);
    mark("still running until the wait");
    co_await eng::NextFrame();
    mark("never");
  }
  static void reflect(eng::TypeBuilder<Sequencer>&) {}
};
}  // namespace

TEST(Routines, WaitsResumeAtTheRightFrames) {
  EngineWorld ew;
  ew.registry.add<Sequencer>();
  auto& s = ew.w().create_node("S")->add_component<Sequencer>();
  s.start_routine(s.Waits());
  ASSERT_EQ(s.marks.size(), 1u);  // ran at once up to its first wait
  EXPECT_EQ(s.marks[0].second, 0u);
  // Ten frames reach past the last expected mark, in frame 8, so a surplus or late mark would show
  // up too.
  ew.step(10);
  using M = std::vector<std::pair<std::string, unsigned long long>>;
  // 0.1 s at 1/60 s is six frames; a wait of 0.001 s still lasts one frame.
  EXPECT_EQ(s.marks, (M{{"begin", 0}, {"after 0.1", 6}, {"next frame", 7}, {"end of frame", 7}, {"after 0.001", 8}}));
}

TEST(Routines, StopWithTheirNodeButNotWithTheComponentSwitch) {
  EngineWorld ew;
  ew.registry.add<Sequencer>();
  eng::Node* n = ew.w().create_node("S");
  auto& s = n->add_component<Sequencer>();
  s.start_routine(s.Forever());
  // One mark at the start and one in each of these two frames make 3; the two frames with the
  // component switched off bring the count to 5.
  ew.step(2);
  s.set_enabled(false);
  ew.step(2);
  EXPECT_EQ(s.marks.size(), 5u);  // a switched-off component's routine goes on
  n->set_active(false);
  n->set_active(true);
  // The node is active again for three frames, yet the count must stay at 5: reactivation does not
  // revive a routine that deactivation ended.
  ew.step(3);
  EXPECT_EQ(s.marks.size(), 5u);  // deactivation ended it for good
  // Starts a fresh routine so that one is pending when the node dies. marks cannot be read
  // afterwards, as it goes with the component, so the check is that stepping on works and the node
  // is gone.
  s.start_routine(s.Forever());
  ew.w().destroy(n);
  ew.step(2);  // destroyed with its node: nothing runs on a dead component
  EXPECT_FALSE(ew.w().find("/S"));
}

TEST(Routines, ARoutineThatHidesItsOwnNodeEndsAtItsNextWait) {
  EngineWorld ew;
  ew.registry.add<Sequencer>();
  auto& s = ew.w().create_node("S")->add_component<Sequencer>();
  s.start_routine(s.HideSelfThenGoOn());
  ew.step(3);
  ASSERT_EQ(s.marks.size(), 1u);
  EXPECT_EQ(s.marks[0].first, "still running until the wait");
}

TEST(Routines, DelayedCallAndStartOnInactiveNode) {
  EngineWorld ew;
  ew.registry.add<Sequencer>();
  eng::Node* n = ew.w().create_node("S");
  auto& s = n->add_component<Sequencer>();
  int calls = 0;
  s.invoke([&] { ++calls; }, 0.5);
  // 0.5 s at 1/60 s is 30 frames: nothing may happen through frame 29, and the call comes in the
  // 30th.
  ew.step(29);
  EXPECT_EQ(calls, 0);
  ew.step(1);
  EXPECT_EQ(calls, 1);
  n->set_active(false);
  EXPECT_FALSE(s.start_routine(s.Forever()));  // refused, with a log line
  EXPECT_TRUE(ew.w().log().contains("routine not started"));
}

// ---- nodes kept across loads ----------------------------------------------------------------

TEST(Scenes, KeptNodesSurviveALoadAndSceneNodesDie) {
  eng::WorldConfig config;
  config.assets_dir = SALON_SOURCE_DIR "/tests/data";
  EngineWorld ew({}, config);
  // Switches scenes at once, unlike load_scene further down, which only asks for the change.
  ASSERT_TRUE(ew.w().load_scene_now("Sample"));
  eng::Node* keep = ew.w().create_node("Manager");
  // The child is never marked itself. Finding /Manager/Popup after the load shows that keeping a
  // node keeps its subtree.
  keep->create_child("Popup");
  ew.w().keep_across_loads(keep);
  eng::Ref<eng::Node> rk(keep), rl(ew.w().find("/Canvas/Play"));
  // Makes sure the scene node existed before the load; otherwise the empty ref at the end would
  // prove nothing.
  ASSERT_TRUE(rl);
  ew.w().load_scene("Other");
  EXPECT_EQ(ew.w().active_scene_name(), "Sample");  // the load waits for the end of the frame
  ew.step();
  EXPECT_EQ(ew.w().active_scene_name(), "Other");
  EXPECT_TRUE(rk);
  EXPECT_FALSE(rl);
  EXPECT_NE(ew.w().find("/Manager/Popup"), nullptr);
  EXPECT_NE(ew.w().find("/Fresh"), nullptr);
}

TEST(Scenes, ABrokenOrUnknownSceneLeavesTheCurrentOneInPlace) {
  eng::WorldConfig config;
  config.assets_dir = SALON_SOURCE_DIR "/tests/data";
  EngineWorld ew({}, config);
  ASSERT_TRUE(ew.w().load_scene_now("Other"));
  // Both requests fall in the same frame, and the log must name each failure, so the second may
  // not hide the first.
  ew.w().load_scene("Broken");
  ew.w().load_scene("Nowhere");
  ew.step();
  EXPECT_EQ(ew.w().active_scene_name(), "Other");
  // The scene's name alone would not show a half-done switch; its node still being there shows
  // that a failed load tears nothing down.
  EXPECT_NE(ew.w().find("/Fresh"), nullptr);
  EXPECT_TRUE(ew.w().log().contains("unknown component type \"NoSuchType\""));
  EXPECT_TRUE(ew.w().log().contains("\"Nowhere\": not a scene of the index"));
}
