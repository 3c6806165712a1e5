// ScrollView: dragging moves the content and stops at the viewport's edges, the glide after
// a fling, one-axis views, content that fits, replacing the content, normalized positions,
// clicks versus drags on items, and the viewport test for hits on content out of sight.
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "tests/support/ui_world.h"

namespace {

using eng::Node;
using eng::ScrollView;
using eng::Vec2;

// A 4 x 4 unit viewport at the origin over a 4 x 12 list whose top starts at the viewport's
// top (y = 2); the list holds a button at y = -1. Camera of orthographic size 5: 192 screen
// pixels per unit, the origin at the screen's centre (540, 960).
class ScrollViewTest : public ::testing::Test {
 protected:
  ScrollViewTest() {
    ew.add_camera();
    ew.build(R"([
      {"name": "View", "rect": {"size": [4, 4]}, "components": [
        {"type": "Image", "color": [0, 0, 0, 0]},
        {"type": "ScrollView", "content": "List"}],
       "children": [
        {"name": "List", "position": [0, 2], "rect": {"size": [4, 12], "pivot": [0.5, 1]}, "children": [
          {"name": "Item", "position": [0, -3], "rect": {"size": [3, 1]}, "components": [
            {"type": "Image"},
            {"type": "Button", "on_click": [{"node": "/Counter", "type": "Probe", "method": "Bump"}]}]}]},
        {"name": "Other", "position": [0, 1.5], "rect": {"size": [4, 3], "pivot": [0.5, 1]}}]},
      {"name": "Counter", "components": [{"type": "Probe"}]}])");
    view = ew.find("View")->get_component<ScrollView>();
    list = ew.find("View/List");
  }
  static Vec2 screen(Vec2 world) { return {540 + world.x * 192, 960 + world.y * 192}; }
  // Presses at from (world units), moves to to in equal steps, one frame each, and lets go
  // (in the frame after the last move).
  void drag(Vec2 from, Vec2 to, int moves = 4) {
    ew.w().input().pointer_down(0, screen(from));
    ew.step();
    for (int i = 1; i <= moves; ++i) {
      const float k = static_cast<float>(i) / moves;
      ew.w().input().pointer_move(0, screen(from + (to - from) * k));
      ew.step();
    }
    ew.w().input().pointer_up(0, screen(to));
    ew.step();
  }
  float list_y() const { return list->local_position().y; }
  int clicks() { return ew.find("Counter")->get_component<test::Probe>()->counter; }

  test::UiWorld ew;
  ScrollView* view = nullptr;
  Node* list = nullptr;
};

TEST_F(ScrollViewTest, DraggingMovesTheContentAndStopsAtTheEdges) {
  view->inertia = false;
  drag({0, 0}, {0, 1});
  EXPECT_NEAR(list_y(), 3.0f, 1e-4f);
  drag({0, 0}, {0, 20});  // the list's bottom (12 below its top) stops at the view's bottom
  EXPECT_NEAR(list_y(), 10.0f, 1e-4f);
  drag({0, 0}, {0, -30});  // and its top at the view's top
  EXPECT_NEAR(list_y(), 2.0f, 1e-4f);
  drag({0, 0}, {3, 0});  // not a horizontal view
  EXPECT_EQ(list->local_position().x, 0.0f);
}

TEST_F(ScrollViewTest, AFlingGlidesOnSlowingDownAndStopsAtTheEdge) {
  drag({0, -1.5f}, {0, -0.5f}, 5);  // one unit in five frames: 12 units per second
  const float released = list_y();
  EXPECT_GT(view->velocity().y, 5.0f);
  ew.step(10);
  const float later = list_y();
  EXPECT_GT(later, released);
  ew.step(10);
  EXPECT_LT(list_y() - later, later - released);  // slower
  ew.step(300);
  EXPECT_EQ(view->velocity().y, 0.0f);
  const float rest = list_y();
  ew.step(10);
  EXPECT_EQ(list_y(), rest);
  EXPECT_LT(rest, 10.0f);

  drag({0, -1.5f}, {0, 1.5f}, 3);  // a hard fling runs into the edge and stops there
  ew.step(120);
  EXPECT_NEAR(list_y(), 10.0f, 1e-4f);
  EXPECT_EQ(view->velocity().y, 0.0f);

  // A finger landing on an item of the gliding list stops it there, without pressing or
  // clicking the item that slid under it; the next tap on the list standing still clicks.
  list->set_local_position({0, 2, 0});
  drag({0, -1.5f}, {0, -0.5f}, 5);
  ew.step(2);
  ASSERT_TRUE(view->gliding());
  auto* button = ew.find("View/List/Item")->get_component<eng::Button>();
  const int clicks_before = clicks();
  const Vec2 on_item{0, list_y() - 3 + 0.2f};  // the item moves on until the press lands
  ew.w().input().pointer_down(0, screen(on_item));
  ew.step();
  EXPECT_EQ(view->velocity().y, 0.0f);
  EXPECT_EQ(button->tint(), button->normal_tint);
  const float stopped = list_y();
  ew.step(10);
  EXPECT_EQ(list_y(), stopped);
  ew.w().input().pointer_up(0, screen(on_item));
  ew.step();
  EXPECT_EQ(clicks(), clicks_before);
  const Vec2 item_now{0, list_y() - 3};
  ew.w().input().pointer_down(0, screen(item_now));
  ew.w().input().pointer_up(0, screen(item_now));
  ew.step();
  EXPECT_EQ(clicks(), clicks_before + 1);

  view->inertia = false;
  drag({0, 1.5f}, {0, -0.5f}, 5);
  const float held = list_y();
  ew.step(30);
  EXPECT_EQ(list_y(), held);
}

TEST_F(ScrollViewTest, AHorizontalViewMovesOnlySideways) {
  view->horizontal = true;
  view->vertical = false;
  view->inertia = false;
  list->set_rect({{12, 4}, {0, 0.5f}});
  list->set_local_position({-2, 0, 0});
  drag({0, 0}, {-1, 1});
  EXPECT_NEAR(list->local_position().x, -3.0f, 1e-4f);
  EXPECT_EQ(list->local_position().y, 0.0f);
  drag({0, 0}, {5, 0});  // its left edge stops at the view's left
  EXPECT_NEAR(list->local_position().x, -2.0f, 1e-4f);
}

TEST_F(ScrollViewTest, ContentThatFitsSitsAgainstTheTop) {
  view->inertia = false;
  view->set_content(ew.find("View/Other"));  // 3 tall with its top at 1.5
  drag({0, 0}, {0, -1});
  EXPECT_NEAR(ew.find("View/Other")->local_position().y, 2.0f, 1e-4f);
  drag({0, 0}, {0, 1});
  EXPECT_NEAR(ew.find("View/Other")->local_position().y, 2.0f, 1e-4f);
  EXPECT_EQ(list_y(), 2.0f);  // the old content stays where it was
}

TEST_F(ScrollViewTest, NormalizedPositionsRunFromTheBottomToTheTop) {
  EXPECT_EQ(view->normalized_position(), (Vec2{0, 1}));
  view->set_normalized_position({0, 0});
  EXPECT_NEAR(list_y(), 10.0f, 1e-4f);
  view->set_normalized_position({0, 0.5f});
  EXPECT_NEAR(list_y(), 6.0f, 1e-4f);
  EXPECT_NEAR(view->normalized_position().y, 0.5f, 1e-5f);
}

TEST_F(ScrollViewTest, ATapOnAnItemClicksItAndADragFromItScrollsInstead) {
  view->inertia = false;
  const Vec2 item{0, -1};
  ew.w().input().pointer_down(0, screen(item));
  ew.w().input().pointer_up(0, screen(item));
  ew.step();
  EXPECT_EQ(clicks(), 1);
  drag(item, {0, 0});
  EXPECT_EQ(clicks(), 1);
  EXPECT_NEAR(list_y(), 3.0f, 1e-4f);
}

TEST_F(ScrollViewTest, ThePointsOutsideTheViewportBelongToNoContent) {
  const Node& item = *ew.find("View/List/Item");
  EXPECT_FALSE(eng::outside_scroll_viewport(item, {0, -1}));
  EXPECT_TRUE(eng::outside_scroll_viewport(item, {0, -3}));
  EXPECT_FALSE(eng::outside_scroll_viewport(*ew.find("View/Other"), {0, -3}));  // not the content
  view->set_enabled(false);
  EXPECT_FALSE(eng::outside_scroll_viewport(item, {0, -3}));
}

TEST_F(ScrollViewTest, WithoutContentDragsDoNothing) {
  view->content = nullptr;
  drag({0, 0}, {0, 1});
  EXPECT_EQ(list_y(), 2.0f);
  EXPECT_EQ(view->normalized_position(), (Vec2{0, 0}));
}

// A finger on a button in the list: where it goes before it lifts decides between a click
// and a scroll. Past the drag threshold the button lets go at once, while the finger is
// still down; under it (a child's shaky tap) it is still a click.
TEST_F(ScrollViewTest, AButtonInTheListLetsGoOnceTheFingerScrolls) {
  view->inertia = false;
  auto* button = ew.find("View/List/Item")->get_component<eng::Button>();
  const float threshold = ew.w().input().drag_threshold;
  struct Case {
    const char* name;
    std::vector<Vec2> moves;  // screen pixels from the press, one frame each
    bool clicks;
    bool pressed_at_end;  // the pressed look just before the finger lifts
    bool scrolls;
  };
  const Case cases[] = {
      {"tap", {}, true, true, false},
      {"jitter under the threshold", {{3, 2}, {-4, 3}, {threshold * 0.6f, 0}, {1, -2}}, true, true, false},
      {"drag up past the threshold", {{0, 4}, {0, threshold + 2}, {0, 60}}, false, false, true},
      {"drag past it and back over the button", {{0, threshold + 5}, {0, 40}, {0, 0}}, false, false, false},
      {"drag sideways in a list that scrolls up and down", {{threshold + 6, 0}, {80, 0}}, false, false, false},
  };
  const Vec2 press = screen({0, -1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->set_local_position({0, 2, 0});
    const int before = clicks();
    ew.w().input().pointer_down(0, press);
    ew.step();
    EXPECT_EQ(button->tint(), button->pressed_tint);
    for (Vec2 m : c.moves) {
      ew.w().input().pointer_move(0, press + m);
      ew.step();
    }
    EXPECT_EQ(button->tint(), c.pressed_at_end ? button->pressed_tint : button->normal_tint);
    const Vec2 at = c.moves.empty() ? press : press + c.moves.back();
    ew.w().input().pointer_up(0, at);
    ew.step();
    EXPECT_EQ(clicks() - before, c.clicks ? 1 : 0);
    EXPECT_EQ(button->tint(), button->normal_tint);
    if (c.scrolls) EXPECT_GT(list_y(), 2.1f);
    else EXPECT_NEAR(list_y(), 2.0f, 1e-4f);
  }
}

// The pressed node learns that it was let go by a drag, not by a lift.
TEST_F(ScrollViewTest, TheLetGoUpIsMarkedCancelled) {
  struct UpProbe : eng::Component {
    std::string_view type_name() const override { return "UpProbe"; }
    unsigned pointer_events() const override { return eng::pointer::Down | eng::pointer::Up; }
    void on_pointer_up(const eng::PointerEvent& e) override { ups.push_back(e.cancelled); }
    std::vector<bool> ups;
  };
  auto& probe = ew.find("View/List/Item")->add_component<UpProbe>();
  view->inertia = false;
  drag({0, -1}, {0, 0});
  list->set_local_position({0, 2, 0});
  drag({0, -1}, {0, -1.01f}, 1);  // two pixels: a tap
  EXPECT_EQ(probe.ups, (std::vector<bool>{true, false}));
}

// The mouse wheel reaches the scroll view under the pointer, through whatever is on top of
// it there, and only that one.
TEST_F(ScrollViewTest, TheWheelScrollsTheViewUnderThePointer) {
  view->scroll_sensitivity = 0.5f;  // units a notch
  auto& in = ew.w().input();
  in.pointer_scroll(screen({0, -1}), {0, -2});  // over the button, towards the player: down the list
  ew.step();
  EXPECT_NEAR(list_y(), 3.0f, 1e-4f);
  in.pointer_scroll(screen({0, 1}), {0, 1});  // over the gap, away: back up
  ew.step();
  EXPECT_NEAR(list_y(), 2.5f, 1e-4f);
  in.pointer_scroll(screen({0, 1}), {0, 40});  // stops at the top
  ew.step();
  EXPECT_NEAR(list_y(), 2.0f, 1e-4f);
  in.pointer_scroll(screen({0, 0}), {0, -100});  // and at the bottom
  ew.step();
  EXPECT_NEAR(list_y(), 10.0f, 1e-4f);
  in.pointer_scroll(screen({3, 0}), {0, 5});  // beside the view: nothing
  in.pointer_scroll(screen({0, 0}), {0, 0});
  ew.step();
  EXPECT_NEAR(list_y(), 10.0f, 1e-4f);
  EXPECT_EQ(clicks(), 0);

  // A list that scrolls sideways only takes the wheel's turn as left and right.
  view->horizontal = true;
  view->vertical = false;
  list->set_rect({{12, 4}, {0, 0.5f}});
  list->set_local_position({-2, 0, 0});
  in.pointer_scroll(screen({0, 0}), {0, -2});  // towards the player: on to the right
  ew.step();
  EXPECT_NEAR(list->local_position().x, -3.0f, 1e-4f);
  in.pointer_scroll(screen({0, 0}), {1, 0});  // a sideways wheel to the right: further on
  ew.step();
  EXPECT_NEAR(list->local_position().x, -3.5f, 1e-4f);
  EXPECT_EQ(list->local_position().y, 0.0f);
}

}  // namespace
