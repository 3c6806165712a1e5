// The tween step's packed records: tweens that end leave gaps the step closes as it goes, and
// the step takes the tweens that only move along in batches. These check that handles,
// setters, counts, kills and callback order stay right while records move, and that a
// callback changing a later tween of the same batch (its ease, its life, its target) is seen
// at once, as it was when every tween was stepped on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/tree/node.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace eng {
namespace {

constexpr double kFrame = 1.0 / 60;

Registry engine_registry() {
  Registry r;
  register_engine_types(r);
  return r;
}

class TweenRecordsTest : public ::testing::Test {
 protected:
  Node* node(const std::string& name) { return world.create_node(name); }
  Registry registry = engine_registry();
  World world{Services{}, registry, WorldConfig{}};
  TweenManager& tweens = world.tweens();
};

// A linear move of x from 0 to 1 over seconds: where it is after `steps` frames.
float linear_x(int steps, float seconds) { return std::min(1.0f, static_cast<float>(steps * kFrame / seconds)); }

// Three hundred moves (several batches) of which every third ends early: after every step
// each handle still reaches its own tween or reads empty, the survivors' values are right,
// and update callbacks run in the order the tweens were made.
TEST_F(TweenRecordsTest, GapsCloseWithoutLosingHandlesValuesOrOrder) {
  constexpr int kCount = 300;
  std::vector<Node*> nodes;
  std::vector<TweenHandle> handles;
  std::vector<float> seconds;
  std::vector<int> order;
  for (int i = 0; i < kCount; ++i) {
    nodes.push_back(node("N" + std::to_string(i)));
    seconds.push_back(i % 3 == 0 ? static_cast<float>((1 + i % 7) * kFrame) : 2.0f);
    Tween& t = tweens.move_local(*nodes.back(), {1, 0, 0}, seconds.back()).set_ease(Ease::Linear);
    if (i % 3 == 1) t.on_update([&order, i] { order.push_back(i); });
    handles.push_back(t);
  }
  for (int step = 1; step <= 12; ++step) {
    order.clear();
    tweens.step(kFrame);
    size_t running = 0;
    for (int i = 0; i < kCount; ++i) {
      SCOPED_TRACE(testing::Message() << "step " << step << ", tween " << i);
      const bool ended = step * kFrame >= seconds[static_cast<size_t>(i)] - 1e-5;
      EXPECT_EQ(handles[static_cast<size_t>(i)].active(), !ended);
      if (!ended) {
        ++running;
        ASSERT_NE(handles[static_cast<size_t>(i)].get(), nullptr);
        EXPECT_EQ(handles[static_cast<size_t>(i)].get()->target_id(), nodes[static_cast<size_t>(i)]->id());
      }
      EXPECT_NEAR(nodes[static_cast<size_t>(i)]->local_position().x, linear_x(step, seconds[static_cast<size_t>(i)]), 1e-5f);
    }
    EXPECT_EQ(tweens.active_count(), running);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.size(), static_cast<size_t>(kCount / 3));  // none of these ends early
  }
  // Setters reach the right record after it moved: the last tween turns linear -> in-quad.
  handles.back().get()->set_ease(Ease::InQuad);
  tweens.step(kFrame);
  const float t = linear_x(13, 2.0f);
  EXPECT_NEAR(nodes.back()->local_position().x, t * t, 1e-5f);
}

// A callback in the middle of a batch changes tweens after it in the same batch: a new
// curve, a kill, a completing kill and a node that goes away all take effect in this step.
TEST_F(TweenRecordsTest, ACallbackChangesLaterTweensOfItsBatchAtOnce) {
  Node* eased = node("Eased");
  Node* killed = node("Killed");
  Node* completed = node("Completed");
  Node* parent = node("Parent");
  Node* doomed = world.create_node("Doomed", parent);
  Node* after = node("After");
  std::vector<Node*> before;
  for (int i = 0; i < 10; ++i) before.push_back(node("Before"));

  for (Node* n : before) tweens.move_local(*n, {1, 0, 0}, 1.0f).set_ease(Ease::Linear);
  TweenHandle eased_h, killed_h, completed_h;
  int steps = 0;
  Object owner;
  tweens.value(owner, 0, 1, 1.0f, [](float) {}).on_update([&] {
    if (++steps != 3) return;
    eased_h.get()->set_ease(Ease::InCubic);
    killed_h.kill();
    completed_h.kill(true);
    parent->detach_child(doomed).reset();  // gone at once, not at the end of the frame
  });
  eased_h = tweens.move_local(*eased, {1, 0, 0}, 1.0f).set_ease(Ease::Linear);
  killed_h = tweens.move_local(*killed, {1, 0, 0}, 1.0f).set_ease(Ease::Linear);
  completed_h = tweens.move_local(*completed, {1, 0, 0}, 1.0f).set_ease(Ease::Linear);
  const TweenHandle doomed_h = tweens.move_local(*doomed, {1, 0, 0}, 1.0f).set_ease(Ease::Linear);
  tweens.move_local(*after, {1, 0, 0}, 1.0f).set_ease(Ease::Linear);

  for (int i = 0; i < 3; ++i) tweens.step(kFrame);
  const float t = static_cast<float>(3 * kFrame);
  EXPECT_NEAR(eased->local_position().x, t * t * t, 1e-6f);  // the new curve, in this step
  EXPECT_NEAR(killed->local_position().x, static_cast<float>(2 * kFrame), 1e-6f);  // not moved again
  EXPECT_EQ(completed->local_position().x, 1.0f);
  EXPECT_FALSE(killed_h.active());
  EXPECT_FALSE(completed_h.active());
  EXPECT_FALSE(doomed_h.active());
  EXPECT_NEAR(after->local_position().x, t, 1e-6f);
  for (Node* n : before) EXPECT_NEAR(n->local_position().x, t, 1e-6f);
  EXPECT_EQ(tweens.active_count(), 13u);  // ten before, the callback's own, eased, after
}

// Tweens made in callbacks while the step closes gaps: they keep their setters and handles,
// start with the next step, and follow the older tweens in the order they were made.
TEST_F(TweenRecordsTest, TweensMadeInCallbacksWhileGapsCloseJoinInOrder) {
  Object owner;
  std::vector<std::string> updates;
  std::vector<TweenHandle> made;
  auto probe = [&](const std::string& name, float seconds) -> Tween& {
    return tweens.value(owner, 0, 1, seconds, [](float) {}).on_update([&updates, name] { updates.push_back(name); });
  };
  probe("short", 0.5f * static_cast<float>(kFrame));  // ends on the first step: a gap at the front
  probe("maker", 1.0f).on_start([&] {
    made.push_back(probe("made1", 1.0f).set_id("made"));
    made.push_back(probe("made2", 1.0f).set_id("made"));
  });
  probe("last", 1.0f);
  tweens.step(kFrame);
  EXPECT_EQ(updates, (std::vector<std::string>{"short", "maker", "last"}));
  ASSERT_EQ(made.size(), 2u);
  EXPECT_TRUE(made[0].active() && made[1].active());
  EXPECT_EQ(made[1].get()->id(), "made");
  updates.clear();
  tweens.step(kFrame);
  EXPECT_EQ(updates, (std::vector<std::string>{"maker", "last", "made1", "made2"}));
  EXPECT_EQ(tweens.kill_id("made"), 2);
  EXPECT_EQ(tweens.active_count(), 2u);
}

// Counting and kill walks from a callback in the middle of a step, after the step has moved
// records over a gap: every tween is seen once, none twice, none missed.
TEST_F(TweenRecordsTest, CountsAndKillsFromACallbackSeeEveryTweenOnce) {
  Object owner;
  size_t counted = 0;
  int killed = 0, x_updates = 0;
  tweens.value(owner, 0, 1, 0.5f * static_cast<float>(kFrame), [](float) {});  // ends: a gap
  tweens.value(owner, 0, 1, 1.0f, [](float) {}).set_id("x").on_update([&] { ++x_updates; });
  tweens.value(owner, 0, 1, 0.5f * static_cast<float>(kFrame), [](float) {});  // another gap
  tweens.value(owner, 0, 1, 1.0f, [](float) {}).on_update([&] {
    counted = tweens.active_count();
    killed = tweens.kill_id("x");
  });
  tweens.value(owner, 0, 1, 1.0f, [](float) {}).set_id("x").on_update([&] { ++x_updates; });
  tweens.step(kFrame);
  EXPECT_EQ(counted, 3u);  // the two that ended are no longer counted, the rest once each
  EXPECT_EQ(killed, 2);
  EXPECT_EQ(x_updates, 1);  // the first "x" ran before the kill, the second never did
  EXPECT_EQ(tweens.active_count(), 1u);
  tweens.step(kFrame);
  EXPECT_EQ(x_updates, 1);
}

// A running step reads nothing of its targets but what it writes to, until a watched object
// goes. A node destroyed between steps or in the middle of one (before or after its tween's
// place in the walk), in any batch, stops its tween quietly: a node made in the freed memory
// (the allocator hands the same block straight back) is never written by the old tween, and
// the next node to go is noticed as well as the first.
TEST_F(TweenRecordsTest, TargetsThatGoStopTheirTweensBeforeTheirMemoryIsWritten) {
  constexpr int kCount = 260;  // five batches
  Node* parent = node("Parent");
  std::vector<Node*> nodes;
  std::vector<TweenHandle> handles;
  std::vector<Node*> replacements;
  // Destroys node i now and makes a node in its place, parked at (7, 7, 7).
  auto replace = [&](int i) {
    parent->detach_child(nodes[static_cast<size_t>(i)]).reset();
    nodes[static_cast<size_t>(i)] = nullptr;
    replacements.push_back(world.create_node("Replacement", parent));
    replacements.back()->set_local_position({7, 7, 7});
  };
  // A callback between the tweens of nodes 129 and 130 takes a node already stepped and one
  // still ahead.
  int step = 0;
  Object owner;
  for (int i = 0; i < kCount; ++i) {
    if (i == 130)
      tweens.value(owner, 0, 1, 100.0f, [](float) {}).on_update([&] {
        if (step != 4) return;
        replace(10);   // stepped before the callback in this step
        replace(200);  // after it, in a later batch
      });
    nodes.push_back(world.create_node("N" + std::to_string(i), parent));
    handles.push_back(tweens.move_local(*nodes.back(), {1, 0, 0}, 1.0f).set_ease(Ease::Linear).set_loops(-1));
  }
  std::vector<int> gone;
  auto check = [&] {
    for (int i = 0; i < kCount; ++i) {
      SCOPED_TRACE(testing::Message() << "step " << step << ", tween " << i);
      const bool is_gone = std::find(gone.begin(), gone.end(), i) != gone.end();
      EXPECT_EQ(handles[static_cast<size_t>(i)].active(), !is_gone);
      if (!is_gone) EXPECT_NEAR(nodes[static_cast<size_t>(i)]->local_position().x, static_cast<float>(step * kFrame), 1e-5f);
    }
    for (Node* r : replacements) EXPECT_EQ(r->local_position(), (Vec3{7, 7, 7}));
    EXPECT_EQ(tweens.active_count(), static_cast<size_t>(kCount - static_cast<int>(gone.size()) + 1));
  };
  for (step = 1; step <= 9; ++step) {
    if (step == 2) {
      for (int i : {0, 70, kCount - 1}) replace(i);  // between steps: the first, second and last batch
      gone.insert(gone.end(), {0, 70, kCount - 1});
    }
    if (step == 6) {  // one more, after steps that had nothing to look at
      replace(150);
      gone.push_back(150);
    }
    tweens.step(kFrame);
    if (step == 4) gone.insert(gone.end(), {10, 200});
    check();
  }
}

// A fade's target is the graphic: removing the component from a node that stays stops the
// fade, and nothing more is written to the node's other graphic.
TEST_F(TweenRecordsTest, AGraphicThatGoesStopsItsFadeWhileItsNodeStays) {
  Node* n = node("Icon");
  Image& going = n->add_component<Image>();
  Image& staying = n->add_component<Image>();
  const TweenHandle fade = tweens.fade(going, 0, 1.0f);
  const TweenHandle other = tweens.fade(staying, 0, 1.0f).set_ease(Ease::Linear);
  tweens.step(0.25);
  world.destroy(&going);
  world.frame(0);  // the component goes at the end of the frame
  EXPECT_FALSE(fade.active());
  tweens.step(0.25);
  EXPECT_TRUE(other.active());
  EXPECT_NEAR(staying.get_color().a, 0.5f, 1e-5f);
  EXPECT_EQ(tweens.active_count(), 1u);
}

}  // namespace
}  // namespace eng
