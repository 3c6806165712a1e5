// NamedTweens: entries read from scene files, autoplay, restart by id (rewinding to the start
// value), groups and conflicting entries, completion bindings, disabling, copying, and
// broken entries that must report where they are and never crash.
#include "engine/tween/named_tweens.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene_library.h"
#include "engine/ui/image.h"
#include "tests/support/engine_world.h"

namespace {

using eng::Color;
using eng::NamedTweens;
using eng::Node;
using eng::Vec3;

// Every test builds its nodes from scene text through build() and then steps the world by hand, so
// a duration turns into an exact number of frames at 1/60 s each.
class NamedTweensTest : public ::testing::Test {
 protected:
  // Builds the nodes of a scene text under an inactive holder, then activates it.
  Node* build(const std::string& nodes_json) {
    // The holder is inactive while the text is read, so autoplay starts only once all nodes and
    // the bindings between them exist.
    Node* holder = ew.w().create_node("Holder");
    holder->set_active(false);
    const auto errors = ew.w().scenes().build_text(ew.w(), "tweens.json", "{\"nodes\": " + nodes_json + "}", *holder);
    // ADD_FAILURE fails the test but does not leave the function, so every error is reported and
    // the holder is still activated and returned.
    for (const auto& e : errors) ADD_FAILURE() << e.to_string();
    holder->set_active(true);
    return holder;
  }
  Node* find(const char* path) { return ew.w().find(std::string("/Holder/") + path); }
  // Dereferences both lookups unchecked: the path must name a built node that carries a
  // NamedTweens.
  NamedTweens& tweens_on(const char* path) { return *find(path)->get_component<NamedTweens>(); }

  test::EngineWorld ew;
};

TEST_F(NamedTweensTest, AutoplayRunsFromTheAuthoredStartAndCompletesItsBindings) {
  // A leading slash in the text means the top level of the built text: "/Counter" finds the node
  // that the world knows as /Holder/Counter.
  build(R"([
    {"name": "Popup", "components": [
      {"type": "Image"},
      {"type": "NamedTweens", "tweens": [
        {"id": "In", "kind": "scale", "from": 0, "to": 1, "duration": 0.5, "ease": "Linear", "autoplay": true,
         "on_complete": [{"node": "/Counter", "type": "Probe", "method": "Bump"}]},
        {"id": "Out", "kind": "fade", "to": 0, "duration": 0.25}]}]},
    {"name": "Counter", "components": [{"type": "Probe"}]}])");
  Node* popup = find("Popup");
  auto* counter = find("Counter")->get_component<test::Probe>();
  // A single number for a scale drives x and y alike and leaves z at 1.
  EXPECT_EQ(popup->local_scale(), (Vec3{0, 0, 1}));  // rewound at once
  EXPECT_TRUE(tweens_on("Popup").is_playing("In"));
  EXPECT_FALSE(tweens_on("Popup").is_playing("Out"));
  // 0.5 s is 30 frames, so 15 of them bring a linear scale from 0 to 0.5 and the next 15 finish
  // it.
  ew.step(15);
  EXPECT_NEAR(popup->local_scale().x, 0.5f, 1e-5f);
  ew.step(15);
  EXPECT_EQ(popup->local_scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(counter->counter, 1);
  EXPECT_FALSE(tweens_on("Popup").is_playing("In"));
  EXPECT_EQ(popup->get_component<eng::Image>()->color.a, 1.0f);  // "Out" never autoplayed
}

TEST_F(NamedTweensTest, RestartRewindsToTheFirstStartValueWithoutAnAuthoredFrom) {
  // Without "from", the start is the position the card has when Slide is first played, here (1,
  // 0).
  build(R"([{"name": "Card", "position": [1, 0], "components": [{"type": "NamedTweens", "tweens": [
      {"id": "Slide", "kind": "local_move", "to": [5, 0], "duration": 0.5, "ease": "Linear"}]}]}])");
  Node* card = find("Card");
  NamedTweens& nt = tweens_on("Card");
  nt.restart("Slide");
  ew.step(30);
  EXPECT_EQ(card->local_position(), (Vec3{5, 0, 0}));
  // Moves the card away from both ends, so the next check can tell a remembered start from one
  // read afresh, which would give (9, 9).
  card->set_local_position({9, 9, 0});
  nt.restart("Slide");
  EXPECT_EQ(card->local_position(), (Vec3{1, 0, 0}));  // where it was when Slide first played
  // Halfway through the 30 frames: 1 + (5 - 1) * 0.5 = 3.
  ew.step(15);
  EXPECT_NEAR(card->local_position().x, 3, 1e-4f);
}

TEST_F(NamedTweensTest, RestartMidwayPlaysAgainFromTheStartAndCompletesOnce) {
  // The node is authored at 30 degrees but the entry starts from 10, so a reading of 10 can only
  // come from the rewind. The delay takes 15 frames and the turn 30.
  build(R"([{"name": "Dial", "rotation": 30, "components": [
      {"type": "Probe"},
      {"type": "NamedTweens", "tweens": [
        {"id": "Spin", "kind": "rotate", "from": 10, "to": 90, "duration": 0.5, "delay": 0.25, "ease": "Linear",
         "on_complete": [{"node": "/Dial", "type": "Probe", "method": "Add", "arg": 5}]}]}]}])");
  Node* dial = find("Dial");
  NamedTweens& nt = tweens_on("Dial");
  nt.restart("Spin");
  EXPECT_EQ(dial->local_rotation(), 10);  // rewound before the delay, held through it
  ew.step(15);
  EXPECT_EQ(dial->local_rotation(), 10);
  EXPECT_TRUE(nt.is_playing("Spin"));
  ew.step(15);  // half of the tween after the delay
  EXPECT_NEAR(dial->local_rotation(), 10 + 80 * 0.5f, 1e-3f);
  nt.restart("Spin");
  EXPECT_EQ(dial->local_rotation(), 10);
  // A whole play is 45 frames, delay included. After 44 it must still be running, and the 45th
  // completes it, which shows that restart also begins the delay again.
  ew.step(44);
  EXPECT_TRUE(nt.is_playing("Spin"));
  ew.step(1);
  EXPECT_EQ(dial->local_rotation(), 90);
  // Add is bound with 5, so 5 means one completion; 10 would mean that the interrupted play had
  // completed as well.
  EXPECT_EQ(dial->get_component<test::Probe>()->counter, 5);  // the first play never completed
}

TEST_F(NamedTweensTest, AGroupPlaysTogetherAndAnOutStopsTheSameValueOnly) {
  // Two entries share the id "Open", which makes them a group started by one restart. "Close"
  // drives the whole colour and so overlaps only with the fade, whose alpha is part of it.
  build(R"([{"name": "Panel", "components": [
      {"type": "Image", "color": [1, 1, 1, 0]},
      {"type": "NamedTweens", "tweens": [
        {"id": "Open", "kind": "scale", "from": [0.5, 0.5], "to": [1, 1], "duration": 1, "ease": "Linear"},
        {"id": "Open", "kind": "fade", "from": 0, "to": 1, "duration": 1, "ease": "Linear"},
        {"id": "Close", "kind": "colour", "to": "#FF000000", "duration": 0.25, "ease": "Linear"}]}]}])");
  Node* panel = find("Panel");
  auto* img = panel->get_component<eng::Image>();
  NamedTweens& nt = tweens_on("Panel");
  nt.restart("Open");
  // Half of Open's 60 frames: the scale is 0.5 + 0.5 * 0.5 = 0.75 and the alpha 0.5.
  ew.step(30);
  EXPECT_NEAR(panel->local_scale().x, 0.75f, 1e-5f);
  EXPECT_NEAR(img->color.a, 0.5f, 1e-5f);
  nt.restart("Close");  // drives the colour: stops Open's fade, not its scale
  ew.step(15);
  // Red with zero alpha. Open is at frame 45 here, so a fade still running would have put the
  // alpha near 0.75.
  EXPECT_EQ(img->color, (Color{1, 0, 0, 0}));
  // Takes Open to its 60th frame: the scale arrives at 1, and the colour must not move again
  // although the fade's full time is now up.
  ew.step(15);
  EXPECT_EQ(panel->local_scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(img->color, (Color{1, 0, 0, 0}));
}

TEST_F(NamedTweensTest, ScenesBindRestartPlayAllAndKillAll) {
  // The binding on "In" calls restart on the same component with "Out" as its argument, so one
  // tween sets off the next from data alone.
  build(R"([{"name": "Badge", "components": [
      {"type": "Image"},
      {"type": "NamedTweens", "tweens": [
        {"id": "In", "kind": "fill", "from": 0, "to": 1, "duration": 0.25,
         "on_complete": [{"node": "/Badge", "type": "NamedTweens", "method": "restart", "arg": "Out"}]},
        {"id": "Out", "kind": "local_move", "to": [0, 3], "duration": 0.25, "loops": 2, "loop_type": "yoyo"}]}]}])");
  Node* badge = find("Badge");
  NamedTweens& nt = tweens_on("Badge");
  // The methods are looked up by name and invoked through the type information, which checks that
  // they are registered under the names scene files use.
  const eng::TypeInfo* info = ew.registry.find("NamedTweens");
  ASSERT_NE(info, nullptr);
  info->find_method("restart")->invoke(nt, std::string("In"));
  ew.step(15);
  EXPECT_EQ(badge->get_component<eng::Image>()->fill_amount(), 1.0f);
  EXPECT_TRUE(nt.is_playing("Out"));  // chained by the completion binding
  // Two yoyo loops of 15 frames each: up to (0, 3) and back to the start.
  ew.step(30);
  EXPECT_EQ(badge->local_position(), (Vec3{0, 0, 0}));  // there and back
  EXPECT_FALSE(nt.is_playing("Out"));

  // Neither entry has autoplay, so both playing shows that play_all does not depend on that flag.
  info->find_method("play_all")->invoke(nt, {});
  EXPECT_TRUE(nt.is_playing("In") && nt.is_playing("Out"));
  info->find_method("kill_all")->invoke(nt, {});
  EXPECT_FALSE(nt.is_playing("In") || nt.is_playing("Out"));
}

TEST_F(NamedTweensTest, DisablingStopsWithoutCompletingAndEnablingAutoplaysAgain) {
  // Pulse loops for ever and must still be running at the end, while Once ends after 30 frames and
  // counts its completion, so the two cover both kinds of restart on enabling.
  build(R"([{"name": "Glow", "components": [
      {"type": "Probe"},
      {"type": "NamedTweens", "tweens": [
        {"id": "Pulse", "kind": "scale", "from": 1, "to": 2, "duration": 0.5, "loops": -1, "loop_type": "yoyo",
         "autoplay": true, "ease": "Linear"},
        {"id": "Once", "kind": "local_move", "to": [4, 0], "duration": 0.5, "autoplay": true,
         "on_complete": [{"node": "/Glow", "type": "Probe", "method": "Bump"}]}]}]}])");
  Node* glow = find("Glow");
  NamedTweens& nt = tweens_on("Glow");
  ew.step(15);
  nt.set_enabled(false);
  EXPECT_FALSE(nt.is_playing("Pulse") || nt.is_playing("Once"));
  // Taken in mid-pulse. An equal value after 60 more frames shows that the tween really stopped,
  // neither running on nor jumping to an end.
  const Vec3 held = glow->local_scale();
  ew.step(60);
  EXPECT_EQ(glow->local_scale(), held);
  EXPECT_EQ(glow->get_component<test::Probe>()->counter, 0);
  nt.set_enabled(true);
  EXPECT_EQ(glow->local_scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(glow->local_position(), (Vec3{0, 0, 0}));  // Once's first start value
  // A full 30 frames from the new start. The counter ends at 1 because the play cut off by
  // disabling never added its own.
  ew.step(30);
  EXPECT_EQ(glow->get_component<test::Probe>()->counter, 1);
  EXPECT_TRUE(nt.is_playing("Pulse"));
}

TEST_F(NamedTweensTest, MissingTargetsGraphicsAndIdsLeaveALogLineAndNothingElse) {
  // Plain has no graphic component, so its fade has nothing to drive. Push names another node as
  // its target, which is destroyed later on.
  build(R"([
    {"name": "Plain", "components": [{"type": "NamedTweens", "tweens": [
      {"id": "FadeOut", "kind": "fade", "to": 0},
      {"id": "Push", "kind": "local_move", "target": "/Other", "to": [3, 0]}]}]},
    {"name": "Other"}])");
  NamedTweens& nt = tweens_on("Plain");
  nt.restart("FadeOut");
  EXPECT_TRUE(ew.w().log().contains("tween \"FadeOut\" (fade) not played"));
  nt.restart("Nope");
  EXPECT_TRUE(ew.w().log().contains("no tween \"Nope\""));
  ew.w().destroy(find("Other"));
  // The destroy takes effect at the end of this frame, so the target is only gone for the restart
  // that follows.
  ew.step();
  nt.restart("Push");
  EXPECT_TRUE(ew.w().log().contains("its target node is gone"));
  ew.step(60);
  EXPECT_EQ(find("Plain")->local_position(), (Vec3{0, 0, 0}));  // never falls back to its own node
}

TEST_F(NamedTweensTest, ACopyTweensItsOwnNodesAndRunsApart) {
  // The target and the binding name "Petal" without a slash, so they are found below the node that
  // holds the component. In a copy they must lead to the copy's own petal.
  build(R"([{"name": "Flower", "components": [
      {"type": "NamedTweens", "tweens": [
        {"id": "Spin", "kind": "rotate", "target": "Petal", "to": 90, "duration": 0.5, "ease": "Linear",
         "on_complete": [{"node": "Petal", "type": "Probe", "method": "Bump"}]}]}],
      "children": [{"name": "Petal", "components": [{"type": "Probe"}]}]}])");
  Node* original = find("Flower");
  tweens_on("Flower").restart("Spin");
  ew.step(15);
  // Copied in mid-play, with the original's petal at 45 degrees after 15 of 30 frames, so running
  // state would be there to leak into the copy.
  Node* copy = ew.w().instantiate(*original);
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->get_component<NamedTweens>();
  EXPECT_FALSE(copied->is_playing("Spin"));  // running state is not copied
  copied->restart("Spin");
  // Killing the original's tween holds its petal at 45 degrees without completing it, and must not
  // stop the copy's tween started just before.
  tweens_on("Flower").kill_all();
  ew.step(30);
  EXPECT_EQ(copy->find("Petal")->local_rotation(), 90);
  // The copy's petal counts the completion and the original's stays at 0, so the binding was
  // redirected along with the target.
  EXPECT_EQ(copy->find("Petal")->get_component<test::Probe>()->counter, 1);
  EXPECT_NEAR(original->find("Petal")->local_rotation(), 45, 1e-3f);
  EXPECT_EQ(original->find("Petal")->get_component<test::Probe>()->counter, 0);
}

// One row of the table below. The entry is pasted raw between the brackets of a tweens list, so it
// may be something other than an object, or several entries parted by commas.
struct BadEntry {
  const char* entry;
  const char* pointer;  // below the tweens field
  // Looked for anywhere inside the reported reason, so a row needs only the telling part of the
  // message.
  const char* reason;
};

class NamedTweensErrors : public NamedTweensTest, public ::testing::WithParamInterface<BadEntry> {};

TEST_P(NamedTweensErrors, PointAtTheEntryAndBuildNothing) {
  const BadEntry& c = GetParam();
  const std::string text = std::string(R"({"nodes": [{"name": "N", "components": [{"type": "NamedTweens", "tweens": [)") +
                           c.entry + "]}]}]}";
  const auto errors = ew.w().scenes().build_text(ew.w(), "bad.json", text, ew.w().scene_root());
  // Must stop the test when it fails, since errors[0] is read further down.
  ASSERT_FALSE(errors.empty());
  bool found = false;
  // One error with both the right pointer and the right reason is enough; others may be reported
  // beside it.
  for (const auto& e : errors)
    if (e.pointer == std::string("/nodes/0/components/0/tweens") + c.pointer &&
        e.reason.find(c.reason) != std::string::npos)
      found = true;
  EXPECT_TRUE(found) << errors[0].to_string();
  // The node itself is well formed, yet it must not be left under the root: one bad entry rejects
  // the whole text.
  EXPECT_EQ(ew.w().scene_root().child_count(), 0u);
}

// A missing key is reported at the entry, as in "/0", and a bad value at its key, as in "/0/ease".
// The last row puts a good entry first, so its pointer shows that the index counts entries from 0.
INSTANTIATE_TEST_SUITE_P(
    Table, NamedTweensErrors,
    ::testing::Values(
        BadEntry{R"("FadeIn")", "/0", "expected a tween entry"},
        BadEntry{R"({"id": "A", "kind": "wobble", "to": 1})", "/0/kind", "unknown kind \"wobble\""},
        BadEntry{R"({"id": "A", "kind": "fade"})", "/0", "needs \"to\""},
        BadEntry{R"({"kind": "fade", "to": 1})", "/0", "needs \"id\""},
        BadEntry{R"({"id": "A", "kind": "fade", "to": 1, "ease": "OutQuadd"})", "/0/ease", "unknown ease \"OutQuadd\""},
        BadEntry{R"({"id": "A", "kind": "fade", "to": [1, 2]})", "/0/to", "expected"},
        BadEntry{R"({"id": "A", "kind": "move", "to": 1})", "/0/to", "expected"},
        BadEntry{R"({"id": "A", "kind": "colour", "to": "#12"})", "/0/to", "colour"},
        BadEntry{R"({"id": "A", "kind": "fade", "to": 1, "loops": 0})", "/0/loops", "-1 for ever"},
        BadEntry{R"({"id": "A", "kind": "fade", "to": 1, "duration": -1})", "/0/duration", "negative"},
        BadEntry{R"({"id": "A", "kind": "fade", "to": 1, "loop_type": "pingpong"})", "/0/loop_type", "restart, yoyo"},
        BadEntry{R"({"id": "A", "kind": "fade", "to": 1, "target": "/Missing"})", "/0/target", "no node at path"},
        BadEntry{R"({"id": "A", "kind": "fade", "to": 1}, {"id": "B", "kind": "fade", "to": 1, "speed": 2})",
                 "/1/speed", "unknown key \"speed\""}));

}  // namespace
