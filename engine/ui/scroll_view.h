// ScrollView: a viewport (its own node's rectangle) over a larger content rectangle that the
// player drags up and down (or sideways), kept inside the viewport, gliding on with inertia
// after a fling and stopping at the edges.
//
//   {"name": "Items", "rect": {"size": [900, 600]},
//    "components": [{"type": "Image", "color": "#00000000"},
//                   {"type": "ScrollView", "content": "Items/List", "vertical": true}],
//    "children": [{"name": "List", "rect": {"size": [900, 1800], "pivot": [0.5, 1]},
//                  "position": [0, 300], "components": [...]}]}
//
// Drags reach the scroll view from anything inside it that does not take drags itself
// (buttons in the list take clicks only, so a drag that starts on one scrolls and is not a
// click). Drags over gaps need a graphic on the viewport: a transparent Image does. Once a
// drag that began on a button passes the input's drag threshold, the button lets go (its
// pressed look ends, its click will not fire); a smaller jitter is still a tap (input.h).
//
// A mouse wheel over the viewport scrolls by `scroll_sensitivity` viewport units a notch:
// turning it away from the player shows what lies above (or to the left); a list that
// scrolls only sideways takes the wheel's up and down as left and right.
//
// Limits: content taller (wider) than the viewport moves until its edge meets the viewport's
// edge; content that fits sits against the top (left). The limits apply whenever the scroll
// view moves the content, not to moves made by other code. The scroll view itself does not
// clip: put a ClipRect (clip_rect.h) on the viewport to cut the content's drawing at its
// edges. Either way the input step skips hits on content outside the viewport
// (outside_scroll_viewport below).
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"

namespace eng {

class ScrollView : public Component {
  ENG_COMPONENT(ScrollView)
 public:
  Ref<Node> content;
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float deceleration_rate = 0.135f;  // share of the speed left after gliding one second
  float scroll_sensitivity = 120;    // viewport units a wheel notch scrolls

  // Scrolls another node from now on (the old content stays where it is).
  void set_content(Node* node);
  // Stops a glide.
  void stop_movement() { velocity_ = {}; }
  // The content glides fast enough for a player to see it move: over a tenth of the
  // viewport a second. A finger that lands then only stops it (see Input).
  bool gliding() const;
  Vec2 velocity() const { return velocity_; }  // viewport units per second
  // 0..1 on each axis: x 0 = left edge shown, 1 = right edge; y 0 = bottom, 1 = top.
  // Content that fits reads 0.
  Vec2 normalized_position() const;
  void set_normalized_position(Vec2 p);  // moves the axes the view scrolls on

  unsigned pointer_events() const override { return pointer::Down | pointer::AllDrag | pointer::Scroll; }
  void on_pointer_down(const PointerEvent&) override { stop_movement(); }
  void on_begin_drag(const PointerEvent&) override;
  void on_drag(const PointerEvent& e) override;
  void on_end_drag(const PointerEvent& e) override;
  void on_scroll(const PointerEvent& e) override;
  void on_update() override;
  void on_disable() override;
  static void reflect(TypeBuilder<ScrollView>& t);

 private:
  struct Bounds {
    Vec2 view_min, view_max, content_min, content_max;  // in the viewport's space
  };
  bool bounds(Bounds& out) const;
  // Moves the content by d (viewport space) within the limits; returns the move made.
  Vec2 move_by(Vec2 d);
  Vec2 screen_delta_to_view(const PointerEvent& e) const;

  Vec2 velocity_{};
  Vec2 frame_drag_{};  // dragged this frame, for the speed of a fling
  bool dragging_ = false;
};

// True when the world point lies outside the viewport of a scroll view above node: a hit
// there belongs to content scrolled out of sight.
bool outside_scroll_viewport(const Node& node, Vec2 world_point);

}  // namespace eng
