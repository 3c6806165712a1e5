// Animator: the clip text (good and broken), triggers, the "Out" clip that hides its board,
// clip events, the rest pose put back when switched off, chains and loops.
#include "engine/ui/animator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/image.h"
#include "tests/support/ui_world.h"

namespace {

using eng::Animator;
using eng::AnimChannel;
using eng::Node;
using eng::Vec3;

// ---- clip text ------------------------------------------------------------------------------

TEST(AnimClipText, ReadsTracksMomentsAndEndings) {
  std::string error;
  auto pulse = eng::parse_anim_clip("Pulse: 1.2 loop; scale 1->1.1 -> 1 ease InOutSine", error);
  ASSERT_TRUE(pulse) << error;
  EXPECT_EQ(pulse->name, "Pulse");
  EXPECT_FLOAT_EQ(pulse->length, 1.2f);
  EXPECT_TRUE(pulse->loop);
  ASSERT_EQ(pulse->tracks.size(), 1u);
  EXPECT_EQ(pulse->tracks[0].keys.size(), 3u);
  EXPECT_FLOAT_EQ(pulse->tracks[0].end, 1.2f);  // a track without times spans the clip
  EXPECT_FLOAT_EQ(pulse->tracks[0].sample(0.6f).x, 1.1f);
  EXPECT_FLOAT_EQ(pulse->tracks[0].sample(1.2f).y, 1.0f);

  // No length: the last track end or moment sets it. Spaces around commas are fine.
  auto out = eng::parse_anim_clip("Out: position 0.2..0.5 0, 0 -> -30,10; event 0.7 1; active 0.7 false Glow; then Idle", error);
  ASSERT_TRUE(out) << error;
  EXPECT_FLOAT_EQ(out->length, 0.7f);
  EXPECT_EQ(out->next, "Idle");
  EXPECT_FLOAT_EQ(out->tracks[0].sample(0.35f).x, -15.0f);  // linear unless told otherwise
  EXPECT_FLOAT_EQ(out->tracks[0].sample(0.0f).x, 0.0f);     // holds its first value before
  ASSERT_EQ(out->moments.size(), 2u);
  EXPECT_TRUE(out->moments[0].is_event);
  EXPECT_EQ(out->moments[0].event_index, 1);
  EXPECT_FALSE(out->moments[1].active);
  EXPECT_EQ(out->moments[1].path, "Glow");
}

TEST(AnimClipText, BrokenClipsSayWhatIsWrong) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"scale 1 -> 2", "expected \"Name: ...\""},
      {": 1; scale 1 -> 2", "expected \"Name: ...\""},
      {"In: 1; wobble 1 -> 2", "unknown part \"wobble"},
      {"In: 1; scale 1 ->", "scale needs a value"},
      {"In: 1; scale", "scale needs a value"},
      {"In: 1; scale 1 -> 2 ease Wobbly", "unknown easing \"Wobbly\""},
      {"In: 1; scale 1 -> 2 ease", "ease needs a name"},
      {"In: 1; position 1 -> 2", "\"1\" is not a x,y value"},
      {"In: 1; alpha 0,1 -> 1", "\"0,1\" is not a number value"},
      {"In: 1; scale 1 -> big", "\"big\" is not a scale (s or x,y) value"},
      {"In: 1; alpha 0.5..0.2 0 -> 1", "ends before it starts"},
      {"In: 1; alpha x..0.2 0 -> 1", "\"x\" is not a time in seconds"},
      {"In: 1; scale 1 -> 2 3", "unexpected \"3\""},
      {"In: -1; scale 1", "must not be negative"},
      {"In: loop; scale 1 -> 2", "a looping clip needs a length above 0"},
      {"In: 1; loop; then Out", "either loops or names a next clip"},
      {"In: 1; event 0.5", "event TIME INDEX"},
      {"In: 1; event 0.5 -1", "index from 0"},
      {"In: 1; active 0.5 maybe", "active TIME true|false"},
      {"In: 1; then", "unknown part \"then\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(eng::parse_anim_clip(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

// ---- playback -------------------------------------------------------------------------------

class AnimatorTest : public ::testing::Test {
 protected:
  // A board that pulses while idle, pops in when shown and goes "Out" by a trigger: it calls
  // the counter's Bump and hides itself at the end.
  Node* board() {
    ew.build(R"([
      {"name": "Board", "position": [10, 20], "scale": [2, 2], "components": [
        {"type": "Image"},
        {"type": "Animator", "default_clip": "Pulse",
         "clips": ["Pulse: 1 loop; scale 1 -> 1.5 -> 1",
                   "Out: 0.5; scale 1 -> 0; rotation 0 -> 90; event 0.5 0; active 0.5 false",
                   "Wiggle: 0.5; position 0,0 -> 10,0",
                   "Pop: 0.25; alpha 0 -> 1; then Pulse"],
         "triggers": ["Hide=Out", "Show=Pop"],
         "on_event": [[{"node": "/Counter", "type": "Probe", "method": "Bump"}]]}]},
      {"name": "Counter", "components": [{"type": "Probe"}]}])");
    return ew.find("Board");
  }
  Animator& anim(Node* n) { return *n->get_component<Animator>(); }
  int bumps() { return ew.find("Counter")->get_component<test::Probe>()->counter; }

  test::UiWorld ew;
};

TEST_F(AnimatorTest, TheDefaultClipPlaysFromTheRestPoseWhenSwitchedOn) {
  Node* b = board();
  EXPECT_TRUE(anim(b).is_playing());
  EXPECT_EQ(anim(b).current_clip(), "Pulse");
  EXPECT_EQ(b->local_scale(), (Vec3{2, 2, 1}));  // scale factor 1 of the rest scale 2
  ew.step(15);                                    // a quarter of the pulse: factor 1.25
  EXPECT_NEAR(b->local_scale().x, 2.5f, 1e-4f);
  ew.step(45);  // one whole loop: back at the start, still playing
  EXPECT_NEAR(b->local_scale().x, 2.0f, 1e-4f);
  EXPECT_TRUE(anim(b).is_playing());
}

TEST_F(AnimatorTest, TriggersPlayTheClipsTheyName) {
  Node* b = board();
  anim(b).set_trigger("Show");  // listed: plays Pop
  EXPECT_EQ(anim(b).current_clip(), "Pop");
  anim(b).set_trigger("Wiggle");  // not listed, but a clip of that name
  EXPECT_EQ(anim(b).current_clip(), "Wiggle");
  anim(b).set_trigger("Nothing");  // neither: logged, Wiggle goes on
  EXPECT_EQ(anim(b).current_clip(), "Wiggle");
  EXPECT_TRUE(ew.w().log().contains("no clip \"Nothing\""));
  anim(b).set_trigger("Hide");
  EXPECT_EQ(anim(b).current_clip(), "Out");
}

TEST_F(AnimatorTest, OutCallsItsEventAndHidesTheBoardAtItsEnd) {
  Node* b = board();
  anim(b).set_trigger("Hide");
  ew.step(29);
  EXPECT_TRUE(b->active_self());
  EXPECT_EQ(bumps(), 0);
  EXPECT_NEAR(b->local_rotation(), 87.0f, 1e-3f);
  ew.step();
  EXPECT_FALSE(b->active_self());
  EXPECT_EQ(bumps(), 1);
  // Hidden means switched off: the rest pose is back for the next time it is shown.
  EXPECT_EQ(b->local_scale(), (Vec3{2, 2, 1}));
  EXPECT_EQ(b->local_rotation(), 0.0f);
  ew.step(60);
  EXPECT_EQ(bumps(), 1);
  b->set_active(true);
  EXPECT_EQ(anim(b).current_clip(), "Pulse");
}

TEST_F(AnimatorTest, SwitchingOffMidClipPutsBackTheRestPoseOfWhatItMoved) {
  Node* b = board();
  anim(b).set_trigger("Wiggle");
  ew.step(15);
  EXPECT_NEAR(b->local_position().x, 15.0f, 1e-4f);  // rest 10 plus half of 10
  ew.step(20);                                        // Wiggle ended and holds its last pose
  EXPECT_FALSE(anim(b).is_playing());
  EXPECT_EQ(anim(b).current_clip(), "Wiggle");
  EXPECT_EQ(b->local_position(), (Vec3{20, 20, 0}));
  anim(b).set_enabled(false);
  EXPECT_EQ(b->local_position(), (Vec3{10, 20, 0}));
  EXPECT_EQ(anim(b).current_clip(), "");

  // A pulse switched off half-way leaves the scale as it was, and leaves alone the position
  // that the game set meanwhile (the pulse never drove it).
  anim(b).set_enabled(true);
  ew.step(20);
  EXPECT_NE(b->local_scale().x, 2.0f);
  b->set_local_position({-5, -5, 0});
  anim(b).set_enabled(false);
  EXPECT_EQ(b->local_scale(), (Vec3{2, 2, 1}));
  EXPECT_EQ(b->local_position(), (Vec3{-5, -5, 0}));
  ew.step(10);
  EXPECT_EQ(b->local_scale(), (Vec3{2, 2, 1}));  // nothing moves while off
  anim(b).set_trigger("Wiggle");                 // and triggers wait for it to be on
  EXPECT_FALSE(anim(b).is_playing());
}

TEST_F(AnimatorTest, AClipPutsBackWhatTheLastClipMovedAndItDoesNotDrive) {
  Node* b = board();
  anim(b).set_trigger("Wiggle");
  ew.step(30);
  EXPECT_EQ(b->local_position().x, 20.0f);
  anim(b).set_trigger("Show");  // Pop drives only alpha
  EXPECT_EQ(b->local_position().x, 10.0f);
  EXPECT_EQ(b->get_component<eng::Image>()->color.a, 0.0f);
}

TEST_F(AnimatorTest, ThenGoesOnToTheNextClipWithTheTimeLeftOver) {
  Node* b = board();
  anim(b).set_trigger("Show");
  ew.step(15);  // 0.25 s of Pop, then 0 s of Pulse
  EXPECT_EQ(anim(b).current_clip(), "Pulse");
  EXPECT_NEAR(anim(b).clip_time(), 0.0, 1e-6);
  EXPECT_EQ(b->get_component<eng::Image>()->color.a, 1.0f);
  ew.w().frame(0.1);
  EXPECT_NEAR(anim(b).clip_time(), 0.1, 1e-6);
  ew.w().frame(1.0);  // a long frame wraps the loop
  EXPECT_NEAR(anim(b).clip_time(), 0.1, 1e-6);
  EXPECT_TRUE(anim(b).is_playing());
}

TEST_F(AnimatorTest, AnEventThatStartsAnotherClipTakesOverSafely) {
  ew.build(R"([{"name": "Tool", "components": [
    {"type": "Animator", "default_clip": "Hint",
     "clips": ["Hint: 0.5; scale 1 -> 2; event 0.25 0; event 0.25 1", "Rest: 0.5; position 0,0 -> 0,10"],
     "on_event": [[{"node": "/Tool", "type": "Animator", "method": "set_trigger", "arg": "Rest"}],
                  [{"node": "/Counter", "type": "Probe", "method": "Bump"}]]}]},
    {"name": "Counter", "components": [{"type": "Probe"}]}])");
  Node* tool = ew.find("Tool");
  ew.step(15);
  EXPECT_EQ(anim(tool).current_clip(), "Rest");
  EXPECT_EQ(bumps(), 0);  // the rest of Hint's moments never ran
  EXPECT_EQ(tool->local_scale(), (Vec3{1, 1, 1}));
  ew.step(15);
  EXPECT_NEAR(tool->local_position().y, 5.0f, 1e-4f);
}

TEST_F(AnimatorTest, AlphaFadesThePointerHitGroupWhenThereIsOne) {
  ew.build(R"([{"name": "Panel", "components": [
    {"type": "Image", "color": [1, 1, 1, 0.8]}, {"type": "PointerHitGroup"},
    {"type": "Animator", "default_clip": "Fade", "clips": ["Fade: 1; alpha 1 -> 0"]}]}])");
  Node* panel = ew.find("Panel");
  ew.step(30);
  EXPECT_NEAR(panel->get_component<eng::PointerHitGroup>()->alpha, 0.5f, 1e-4f);
  EXPECT_EQ(panel->get_component<eng::Image>()->color.a, 0.8f);
  anim(panel).set_enabled(false);
  EXPECT_EQ(panel->get_component<eng::PointerHitGroup>()->alpha, 1.0f);
}

TEST_F(AnimatorTest, BrokenClipsAreLoggedAndTheOthersStillPlay) {
  ew.build(R"([{"name": "N", "components": [
    {"type": "Animator", "default_clip": "Good",
     "clips": ["Good: 1; scale 1 -> 3; then Missing", "Bad: 1; scale 1 -> oops", "Good: 2; alpha 1"],
     "triggers": ["Broken"]}]}])");
  Node* n = ew.find("N");
  EXPECT_EQ(anim(n).current_clip(), "Good");
  EXPECT_TRUE(ew.w().log().contains("Animator on /Holder/N: clip 1"));
  EXPECT_TRUE(ew.w().log().contains("a second clip named \"Good\""));
  EXPECT_TRUE(ew.w().log().contains("goes on to \"Missing\", which is not a clip"));
  anim(n).set_trigger("Good");
  EXPECT_TRUE(ew.w().log().contains("trigger \"Broken\" is not \"Trigger=Clip\""));
  ew.step(60);
  EXPECT_FALSE(anim(n).is_playing());  // no next clip: stops on its last pose
  EXPECT_NEAR(n->local_scale().x, 3.0f, 1e-4f);
}

TEST_F(AnimatorTest, AnAnimatorMadeInCodePlaysItsDefaultClipFromItsFirstFrame) {
  Node* n = ew.w().create_node("N");
  auto& a = n->add_component<Animator>();
  a.clips = {"Spin: 1 loop; rotation 0 -> 360"};
  a.default_clip = "Spin";
  ew.step(15);
  EXPECT_EQ(a.current_clip(), "Spin");
  EXPECT_NEAR(n->local_rotation(), 90.0f, 1e-3f);
}

TEST_F(AnimatorTest, ClipTextChangedInCodeIsReadAgainBeforeItPlays) {
  Node* n = ew.w().create_node("N");
  n->set_active(false);
  auto& a = n->add_component<Animator>();
  a.clips = {"Grow: 1; scale 1 -> 2", "Turn: 1 loop; rotation 0 -> 90"};
  a.default_clip = "Turn";
  n->set_active(true);  // plays the second clip
  a.clips = {"Turn: 1 loop; rotation 0 -> 180"};
  ew.step(30);  // its first frame reads the new text and starts Turn again
  EXPECT_EQ(a.current_clip(), "Turn");
  EXPECT_NEAR(n->local_rotation(), 90.0f, 1e-3f);
}

}  // namespace
