// Tween manager: timing (exact completion step, leftover time after delays and loops),
// loops, snapping, kills, callbacks that change the tween list while it is stepped, targets
// that die, and the node and graphic tweens in a running world.
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/tree/node.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/ui/image.h"

namespace eng {
namespace {

constexpr double kFrame = 1.0 / 60;

// What a float tween did: its latest value and how often each callback ran.
struct Probe {
  float value = -1;
  int starts = 0, updates = 0, completes = 0;
};

class TweenTest : public ::testing::Test {
 protected:
  // A linear 0 -> 1 tween over seconds that reports into probe.
  Tween& linear(Probe& probe, float seconds, float from = 0, float to = 1) {
    return linear_of(target, probe, seconds, from, to);
  }
  Tween& linear_of(const Object& owner, Probe& probe, float seconds, float from = 0, float to = 1) {
    Probe* p = &probe;
    return tweens.value(owner, from, to, seconds, [p](float v) { p->value = v; })
        .set_ease(Ease::Linear)
        .on_start([p] { ++p->starts; })
        .on_update([p] { ++p->updates; })
        .on_complete([p] { ++p->completes; });
  }
  // Steps until probe completes; returns the step it completed on, or 0 after max_steps.
  int steps_to_complete(Probe& probe, double dt, int max_steps = 10000) {
    for (int i = 1; i <= max_steps; ++i) {
      tweens.step(dt);
      if (probe.completes > 0) return i;
    }
    return 0;
  }

  TweenManager tweens;
  Object target;
};

// ---- timing ---------------------------------------------------------------------------------

TEST_F(TweenTest, CompletesOnTheExactStepWithItsExactEndValue) {
  struct Case {
    float seconds;
    double dt;
    int step;
  };
  const Case cases[] = {
      {0.5f, kFrame, 30}, {1.0f, kFrame, 60},   {0.1f, kFrame, 6}, {0.25f, kFrame, 15},
      {1 / 60.0f, kFrame, 1}, {0.0f, kFrame, 1}, {0.3f, 0.1, 3},   {0.35f, 0.1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.dt);
    Probe p;
    linear(p, c.seconds, 3.7f, 0.3f);
    EXPECT_EQ(steps_to_complete(p, c.dt), c.step);
    EXPECT_EQ(p.value, 0.3f);  // exactly the end value, not 0.29999995
    EXPECT_EQ(p.completes, 1);
    EXPECT_EQ(p.updates, c.step);
    tweens.step(c.dt);
    EXPECT_EQ(p.completes, 1);
    EXPECT_EQ(tweens.active_count(), 0u);
  }
}

// The manager's clock is the sum of every step since it was made: after days of play a new
// tween still ends on its exact step with its exact end value, and its middle is where it was.
TEST_F(TweenTest, StillExactAfterDaysOfPlay) {
  tweens.step(3 * 24 * 3600.0);
  Probe p;
  linear(p, 0.5f, 3.7f, 0.3f);
  for (int i = 0; i < 15; ++i) tweens.step(kFrame);
  EXPECT_NEAR(p.value, 2.0f, 1e-5f);
  EXPECT_EQ(steps_to_complete(p, kFrame), 15);
  EXPECT_EQ(p.value, 0.3f);
  EXPECT_EQ(p.updates, 30);
}

TEST_F(TweenTest, TimeLeftAfterTheDelayFlowsIntoTheTween) {
  Probe p;
  linear(p, 0.5f).set_delay(0.25f);
  tweens.step(0.1);
  tweens.step(0.1);
  EXPECT_EQ(p.starts, 0);
  EXPECT_EQ(p.updates, 0);
  EXPECT_EQ(p.value, -1);  // nothing applied while delayed
  tweens.step(0.1);        // 0.05 s past the delay
  EXPECT_EQ(p.starts, 1);
  EXPECT_NEAR(p.value, 0.1f, 1e-5f);
  EXPECT_EQ(steps_to_complete(p, 0.1), 5);  // 0.8 s in all >= 0.75 s
  EXPECT_EQ(p.value, 1.0f);
}

TEST_F(TweenTest, TimeLeftAtALoopEndFlowsIntoTheNextLoop) {
  Probe p;
  linear(p, 0.3f).set_loops(3);
  const float expected[] = {2 / 3.0f, 1 / 3.0f, 1.0f, 2 / 3.0f, 1.0f};  // 0.2 s steps
  for (size_t i = 0; i < std::size(expected); ++i) {
    tweens.step(0.2);
    EXPECT_NEAR(p.value, expected[i], 1e-5f) << "step " << i + 1;
    EXPECT_EQ(p.completes, i + 1 == std::size(expected) ? 1 : 0) << "step " << i + 1;
  }
}

TEST_F(TweenTest, OneLongStepRunsThroughEveryLoopAndCompletesOnce) {
  Probe restart, yoyo;
  linear(restart, 0.5f).set_loops(3);
  linear(yoyo, 0.5f).set_loops(4, LoopType::Yoyo);
  tweens.step(60.0);
  EXPECT_EQ(restart.value, 1.0f);
  EXPECT_EQ(yoyo.value, 0.0f);  // an even number of yoyo loops ends where it began
  EXPECT_EQ(restart.completes, 1);
  EXPECT_EQ(yoyo.completes, 1);
  EXPECT_EQ(restart.updates, 1);
}

// ---- loops ----------------------------------------------------------------------------------

TEST_F(TweenTest, LoopPositionsForRestartAndYoyo) {
  struct Case {
    LoopType type;
    int loops;
    std::vector<float> values;  // after each quarter-duration step
  };
  const Case cases[] = {
      {LoopType::Restart, 1, {0.5f, 1}},
      {LoopType::Restart, 2, {0.5f, 1, 0.5f, 1}},
      {LoopType::Yoyo, 2, {0.5f, 1, 0.5f, 0}},
      {LoopType::Yoyo, 3, {0.5f, 1, 0.5f, 0, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.type == LoopType::Yoyo ? "yoyo " : "restart ") << c.loops);
    Probe p;
    Tween& t = linear(p, 0.5f).set_loops(c.loops, c.type);
    const TweenHandle h = t;
    for (size_t i = 0; i < c.values.size(); ++i) {
      tweens.step(0.25);
      EXPECT_EQ(p.value, c.values[i]) << "step " << i + 1;
      EXPECT_EQ(h.active(), i + 1 < c.values.size()) << "step " << i + 1;
    }
    EXPECT_EQ(p.completes, 1);
  }
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteUntilKilled) {
  Probe restart, yoyo;
  const TweenHandle r = linear(restart, 0.5f).set_loops(-1);
  const TweenHandle y = linear(yoyo, 0.5f).set_loops(-1, LoopType::Yoyo);
  for (int i = 0; i < 6003; ++i) tweens.step(0.25);  // 3001 loops and a half
  EXPECT_EQ(restart.completes + yoyo.completes, 0);
  EXPECT_TRUE(r.active());
  EXPECT_EQ(restart.value, 0.5f);
  EXPECT_EQ(yoyo.value, 0.5f);
  tweens.step(0.25);
  EXPECT_EQ(restart.value, 1.0f);
  EXPECT_EQ(yoyo.value, 0.0f);  // the 3002nd loop runs backwards
  r.get()->kill();
  tweens.step(0.25);
  EXPECT_FALSE(r.active());
  EXPECT_TRUE(y.active());
  EXPECT_EQ(restart.value, 1.0f);
  EXPECT_EQ(restart.completes, 0);
}

// An endless yoyo keeps its direction past four billion loops (a millisecond loop left
// running for seven weeks, or one very long step).
TEST_F(TweenTest, EndlessYoyoKeepsItsDirectionPastFourBillionLoops) {
  Probe yoyo;
  const double loop = 1.0 / 1024;  // exact in binary, as are the steps below
  linear(yoyo, static_cast<float>(loop)).set_loops(-1, LoopType::Yoyo);
  tweens.step((4294967296.0 + 0.25) * loop);  // loop 2^32, a quarter in: forwards
  EXPECT_NEAR(yoyo.value, 0.25f, 1e-4f);
  tweens.step(loop);  // the next one runs backwards
  EXPECT_NEAR(yoyo.value, 0.75f, 1e-4f);
  tweens.step(loop);
  EXPECT_NEAR(yoyo.value, 0.25f, 1e-4f);
}

TEST_F(TweenTest, SnappingRoundsToWholeUnits) {
  Probe snapped, smooth;
  linear(snapped, 1.0f, 0, 10).set_snapping();
  linear(smooth, 1.0f, 0, 10);
  tweens.step(0.33);
  EXPECT_EQ(snapped.value, 3.0f);
  EXPECT_NEAR(smooth.value, 3.3f, 1e-5f);
  tweens.step(0.33);
  EXPECT_EQ(snapped.value, 7.0f);
  tweens.step(0.5);
  EXPECT_EQ(snapped.value, 10.0f);
}

// ---- kills ----------------------------------------------------------------------------------

TEST_F(TweenTest, KillTweensOfStopsThatTargetWithoutCompletingAndOthersRunOn) {
  Object other;
  Probe a1, a2, b;
  linear(a1, 1.0f);
  linear(a2, 1.0f).set_delay(0.5f);
  linear_of(other, b, 1.0f);
  tweens.step(0.25);
  EXPECT_EQ(tweens.kill_tweens_of(target), 2);
  EXPECT_FALSE(tweens.is_tweening(target));
  EXPECT_TRUE(tweens.is_tweening(other));
  EXPECT_EQ(steps_to_complete(b, 0.25), 3);
  EXPECT_EQ(a1.value, 0.25f);  // frozen where it was
  EXPECT_EQ(a2.value, -1);
  EXPECT_EQ(a1.completes + a2.completes, 0);
  EXPECT_EQ(tweens.kill_tweens_of(target), 0);
}

TEST_F(TweenTest, KillWithCompletionAppliesTheFinalValueOnce) {
  Probe running, delayed, yoyo;
  const TweenHandle r = linear(running, 1.0f, 0, 5);
  const TweenHandle d = linear(delayed, 1.0f, 2, 4).set_delay(3);
  const TweenHandle y = linear(yoyo, 1.0f).set_loops(2, LoopType::Yoyo);
  tweens.step(0.5);
  r.get()->kill(true);
  d.get()->kill(true);  // never started: starts, then jumps to its end
  TweenHandle(*y.get()).kill(true);
  EXPECT_EQ(running.value, 5.0f);
  EXPECT_EQ(delayed.value, 4.0f);
  EXPECT_EQ(delayed.starts, 1);
  EXPECT_EQ(yoyo.value, 0.0f);
  tweens.step(0.5);
  r.kill(true);  // already over: nothing more
  EXPECT_EQ(running.completes + delayed.completes + yoyo.completes, 3);
}

TEST_F(TweenTest, KillIdStopsOnlyTweensWithThatId) {
  Probe p1, p2, p3;
  linear(p1, 1.0f).set_id("pulse");
  linear(p2, 1.0f).set_id("pulse");
  linear(p3, 1.0f).set_id("pulse-slow");
  EXPECT_EQ(tweens.kill_id("pulse", true), 2);
  EXPECT_EQ(p1.completes + p2.completes, 2);
  EXPECT_EQ(tweens.active_count(), 1u);
  EXPECT_EQ(tweens.kill_id("pulse"), 0);
  tweens.kill_all();
  EXPECT_EQ(tweens.active_count(), 0u);
  EXPECT_EQ(p3.completes, 0);
}

// ---- callbacks that change the list while it is walked ---------------------------------------

TEST_F(TweenTest, CompletionStartsTheNextTweenWhichRunsFromTheNextStep) {
  Probe first, second;
  linear(first, 0.5f).on_complete([&] {
    ++first.completes;
    linear(second, 0.5f);
  });
  EXPECT_EQ(steps_to_complete(first, 0.25), 2);
  EXPECT_EQ(second.updates, 0);  // made during the step: not stepped by it
  EXPECT_EQ(steps_to_complete(second, 0.25), 2);
  EXPECT_EQ(second.value, 1.0f);
}

TEST_F(TweenTest, AnUpdateThatKillsItsOwnTweenEndsItThere) {
  Probe p;
  TweenHandle self;
  self = linear(p, 1.0f).on_update([&] {
    ++p.updates;
    self.kill();
  });
  tweens.step(0.25);
  tweens.step(0.25);
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(p.value, 0.25f);
  EXPECT_EQ(p.completes, 0);
  EXPECT_FALSE(self.active());
}

TEST_F(TweenTest, ACompletionThatKillsTweensBeforeAndAfterIt) {
  Probe before, killer, after;
  const TweenHandle b = linear(before, 1.0f);
  TweenHandle a;
  linear(killer, 0.5f).on_complete([&] {
    b.kill();
    a.kill();
  });
  a = linear(after, 1.0f);
  tweens.step(0.5);  // before has run this step, after has not yet
  EXPECT_EQ(before.value, 0.5f);
  EXPECT_EQ(after.value, -1);
  tweens.step(0.5);
  EXPECT_EQ(before.value, 0.5f);
  EXPECT_EQ(after.value, -1);
  EXPECT_EQ(before.completes + after.completes, 0);
  EXPECT_EQ(tweens.active_count(), 0u);
}

TEST_F(TweenTest, CallbacksStartingManyTweensDuringAStepAreSafe) {
  // Enough new tweens to make the list grow several times while it is being walked.
  std::vector<Probe> probes(500);
  size_t next = 0;
  Probe spawner;
  linear(spawner, 1.0f).set_loops(-1).on_update([&] {
    for (int i = 0; i < 100 && next < probes.size(); ++i) linear(probes[next++], 0.1f);
  });
  for (int i = 0; i < 8; ++i) tweens.step(0.1);
  int completed = 0;
  for (const Probe& p : probes) completed += p.completes;
  EXPECT_EQ(completed, 500);
  EXPECT_EQ(tweens.active_count(), 1u);
}

TEST_F(TweenTest, AKillWalkSkipsTweensMadeByItsOwnCompletions) {
  // A completion that restarts its id must survive the kill_id that completed it.
  Probe first, again;
  linear(first, 1.0f).set_id("open").on_complete([&] {
    ++first.completes;
    linear(again, 0.5f).set_id("open");
  });
  EXPECT_EQ(tweens.kill_id("open", true), 1);
  EXPECT_EQ(tweens.active_count(), 1u);
  EXPECT_EQ(steps_to_complete(again, 0.25), 2);
}

// ---- targets and handles --------------------------------------------------------------------

TEST_F(TweenTest, ADestroyedTargetStopsItsTweenQuietly) {
  auto owner = std::make_unique<Object>();
  Probe p;
  const TweenHandle h = linear_of(*owner, p, 1.0f);
  tweens.step(0.25);
  owner.reset();
  EXPECT_FALSE(h.active());
  EXPECT_EQ(h.get(), nullptr);
  tweens.step(0.25);
  tweens.step(1.0);
  EXPECT_EQ(p.value, 0.25f);
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(p.completes, 0);
  EXPECT_EQ(tweens.active_count(), 0u);
}

TEST(TweenHandleTest, IsSafeAfterTheTweenEndsAndAfterItsManagerDies) {
  TweenHandle empty;
  EXPECT_FALSE(empty.active());
  empty.kill(true);

  Object owner;
  auto tweens = std::make_unique<TweenManager>();
  float v = 0;
  const TweenHandle done = tweens->value(owner, 0, 1, 0.1f, [&](float x) { v = x; });
  const TweenHandle live = tweens->value(owner, 0, 1, 5.0f, [&](float x) { v = x; });
  tweens->step(0.2);
  EXPECT_FALSE(done.active());
  EXPECT_TRUE(live.active());
  done.kill(true);
  tweens.reset();
  EXPECT_FALSE(live.active());
  live.kill(true);
}

// Tweens live in reused slots: a handle names its tween, never the next one in that slot, and
// the pool grows only to the most tweens alive at once.
TEST(TweenHandleTest, NeverReachesTheNextTweenInItsSlot) {
  Object owner;
  TweenManager tweens;
  float a = 0, b = 0;
  const TweenHandle first = tweens.value(owner, 0, 1, 0.1f, [&](float x) { a = x; });
  tweens.step(0.2);  // ends, its slot is free again
  const TweenHandle second = tweens.value(owner, 0, 1, 1.0f, [&](float x) { b = x; }).set_ease(Ease::Linear);
  EXPECT_FALSE(first.active());
  EXPECT_EQ(first.get(), nullptr);
  first.kill(true);  // must not reach the second tween
  EXPECT_TRUE(second.active());
  tweens.step(0.5);
  EXPECT_FLOAT_EQ(b, 0.5f);
  EXPECT_FLOAT_EQ(a, 1.0f);

  const size_t pool = tweens.pool_size();
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 100; ++i) tweens.value(owner, 0, 1, 0.05f, [](float) {});
    for (int i = 0; i < 4; ++i) tweens.step(1.0 / 60);
  }
  EXPECT_EQ(tweens.pool_size(), pool);  // 101 alive at most: the first block holds them
}

// A callback that kills a tween the step has already passed, and one that kills a tween still
// ahead of it: both stop at once, neither runs its update again, and counts stay right.
TEST(TweenHandleTest, KillsFromCallbacksInTheMiddleOfAStep) {
  Object owner;
  TweenManager tweens;
  int early_updates = 0, late_updates = 0;
  TweenHandle early, late;
  early = tweens.value(owner, 0, 1, 1.0f, [](float) {}).on_update([&] { ++early_updates; });
  tweens.value(owner, 0, 1, 1.0f, [](float) {}).on_update([&] {
    early.kill();
    late.kill();
    EXPECT_EQ(tweens.active_count(), 1u);  // only this one
  });
  late = tweens.value(owner, 0, 1, 1.0f, [](float) {}).on_update([&] { ++late_updates; });
  tweens.step(0.1);
  EXPECT_EQ(early_updates, 1);
  EXPECT_EQ(late_updates, 0);
  tweens.step(0.1);
  EXPECT_EQ(early_updates, 1);
  EXPECT_EQ(tweens.active_count(), 1u);
}

// ---- node and graphic tweens in a world -----------------------------------------------------

Registry engine_registry() {
  Registry r;
  register_engine_types(r);
  return r;
}

class NodeTweenTest : public ::testing::Test {
 protected:
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  Registry registry = engine_registry();
  World world{Services{}, registry, WorldConfig{}};
  TweenManager& tweens = world.tweens();
};

TEST_F(NodeTweenTest, TheWorldFrameRunsTweensToTheirExactEnd) {
  Node* n = world.create_node("Panel");
  int completed_on = 0;
  tweens.move_local(*n, {3, -2, 0}, 0.5f).on_complete([&] { completed_on = static_cast<int>(world.frame_count()); });
  frames(29);
  EXPECT_EQ(completed_on, 0);
  EXPECT_NE(n->local_position(), (Vec3{3, -2, 0}));
  frames(1);
  EXPECT_EQ(completed_on, 30);
  EXPECT_EQ(n->local_position(), (Vec3{3, -2, 0}));
}

TEST_F(NodeTweenTest, MoveReachesAWorldPositionUnderAMovedParent) {
  Node* parent = world.create_node("Parent");
  parent->set_local_position({10, 0, 0});
  parent->set_local_scale({2, 2, 1});
  Node* child = world.create_node("Child", parent);
  tweens.move(*child, {4, 6, 0}, 0.5f);
  frames(30);
  EXPECT_NEAR(child->position().x, 4, 1e-4f);
  EXPECT_NEAR(child->position().y, 6, 1e-4f);
  EXPECT_NEAR(child->local_position().x, -3, 1e-4f);
}

TEST_F(NodeTweenTest, LocalMoveAlongXKeepsYAndZ) {
  Node* n = world.create_node("Bar");
  n->set_local_position({1, 2, 3});
  tweens.move_local_x(*n, 5, 0.5f).set_ease(Ease::Linear);
  frames(15);
  n->set_local_position({n->local_position().x, 7, 3});  // someone else moves y meanwhile
  frames(15);
  EXPECT_EQ(n->local_position(), (Vec3{5, 7, 3}));
}

TEST_F(NodeTweenTest, ScaleAndSnappedMove) {
  Node* n = world.create_node("Icon");
  tweens.scale(*n, {2, 3, 1}, 0.5f).set_ease(Ease::Linear);
  tweens.move_local(*n, {10, 10, 0}, 1.0f).set_ease(Ease::Linear).set_snapping();
  frames(15);
  EXPECT_NEAR(n->local_scale().x, 1.5f, 1e-5f);
  EXPECT_NEAR(n->local_scale().y, 2.0f, 1e-5f);
  EXPECT_EQ(n->local_position(), (Vec3{3, 3, 0}));  // 2.5 rounds away from zero
  frames(45);
  EXPECT_EQ(n->local_scale(), (Vec3{2, 3, 1}));
  EXPECT_EQ(n->local_position(), (Vec3{10, 10, 0}));
}

TEST_F(NodeTweenTest, FastRotationTakesTheShortestWayRound) {
  struct Case {
    float from, to, halfway;
  };
  const Case cases[] = {
      {350, 10, 360},   {10, 350, 0},    {0, 180, 90},  {0, -180, 90},  // half a turn: positive way
      {-170, 170, -180}, {170, -170, 180}, {45, 45, 45}, {720, 30, 735},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Node* n = world.create_node("Dial");
    n->set_local_rotation(c.from);
    tweens.rotate(*n, c.to, 1.0f).set_ease(Ease::Linear);
    frames(30);
    EXPECT_NEAR(n->local_rotation(), c.halfway, 1e-3f);
    frames(30);
    EXPECT_EQ(n->local_rotation(), c.to);
  }
}

TEST_F(NodeTweenTest, BeyondRotationTurnsByPlainNumbers) {
  Node* n = world.create_node("Wheel");
  n->set_local_rotation(350);
  tweens.rotate(*n, 10, 1.0f, RotateMode::Beyond).set_ease(Ease::Linear);
  frames(30);
  EXPECT_NEAR(n->local_rotation(), 180, 1e-3f);  // the long way, through 180
  Node* w = world.create_node("Spinner");
  tweens.rotate(*w, 720, 1.0f, RotateMode::Beyond).set_ease(Ease::Linear);
  frames(45);
  EXPECT_NEAR(w->local_rotation(), 540, 1e-3f);
  frames(15);
  EXPECT_EQ(w->local_rotation(), 720);
}

TEST_F(NodeTweenTest, StartValuesAreReadWhenTheDelayEnds) {
  Node* n = world.create_node("Card");
  tweens.move_local(*n, {10, 0, 0}, 0.5f).set_delay(0.5f).set_ease(Ease::Linear);
  frames(10);
  n->set_local_position({6, 0, 0});  // moved by something else while the tween waits
  frames(20);                        // the delay ends on this frame: start read here
  EXPECT_EQ(n->local_position(), (Vec3{6, 0, 0}));
  frames(15);
  EXPECT_NEAR(n->local_position().x, 8, 1e-4f);
}

TEST_F(NodeTweenTest, FadeColourAndFill) {
  Node* n = world.create_node("Picture");
  Image& img = n->add_component<Image>();
  img.set_color({0.2f, 0.4f, 0.6f, 1});
  img.set_fill_amount(0);
  tweens.fade(img, 0, 0.5f).set_ease(Ease::Linear).set_snapping();  // snapping means nothing for alpha
  tweens.fill(img, 1, 0.5f).set_ease(Ease::Linear).set_snapping();
  frames(15);
  EXPECT_NEAR(img.get_color().a, 0.5f, 1e-5f);
  EXPECT_NEAR(img.fill_amount(), 0.5f, 1e-5f);
  img.set_color({1, 0, 0, img.get_color().a});  // a tint change during a fade is kept
  frames(15);
  EXPECT_EQ(img.get_color(), (Color{1, 0, 0, 0}));
  EXPECT_EQ(img.fill_amount(), 1.0f);

  tweens.colour(img, {0, 1, 0, 1}, 0.5f).set_ease(Ease::Linear);
  frames(15);
  EXPECT_NEAR(img.get_color().r, 0.5f, 1e-5f);
  EXPECT_NEAR(img.get_color().g, 0.5f, 1e-5f);
  frames(15);
  EXPECT_EQ(img.get_color(), (Color{0, 1, 0, 1}));
}

TEST_F(NodeTweenTest, ADestroyedNodeStopsItsTweensQuietly) {
  Node* gone = world.create_node("Gone");
  Node* stays = world.create_node("Stays");
  Image& img = gone->add_component<Image>();
  int completions = 0;
  const TweenHandle move = tweens.move_local(*gone, {5, 0, 0}, 0.5f).on_complete([&] { ++completions; });
  tweens.fade(img, 0, 0.5f).on_complete([&] { ++completions; });
  tweens.scale(*stays, {2, 2, 1}, 0.5f).on_complete([&] { ++completions; });
  frames(5);
  world.destroy(gone);
  frames(1);  // the destroy takes effect at the end of this frame
  EXPECT_FALSE(move.active());
  frames(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(stays->local_scale(), (Vec3{2, 2, 1}));
  EXPECT_EQ(tweens.active_count(), 0u);
}

}  // namespace
}  // namespace eng
