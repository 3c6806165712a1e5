// ScrollView: dragging moves the content and stops at the viewport's edges, the glide after
// a fling, one-axis views, content that fits, replacing the content, normalized positions,
// clicks versus drags on items, and the viewport test for hits on content out of sight.
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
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

}  // namespace
