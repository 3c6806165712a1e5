// Pointer gestures that automation scripts play through the world's real input dispatch:
// taps, holds, drags, scrubs that sweep an area and rubs across a target. Every gesture
// presses, moves one step per frame and releases, so pointer-hit groups, interactable flags,
// the drag threshold and press capture all apply as for a player.
#pragma once
#include <functional>

#include "engine/core/math.h"

namespace eng {

class World;
class Node;
class Camera;

// An axis-aligned box in screen pixels (origin bottom-left).
struct ScreenBox {
  Vec2 min{}, max{};
  bool empty = true;
  void add(Vec2 p);
  Vec2 centre() const { return (min + max) * 0.5f; }
};

// The node's rectangle, else its image's box, on screen; with_shapes adds its trigger shapes.
ScreenBox screen_box(const Camera& camera, const Node& node, bool with_shapes);

// Where a press on the node lands: the centre of its rectangle, else of its image's box,
// else its position.
Vec2 screen_point(const Camera& camera, const Node& node);

// Whole frames that a wait of `seconds` lasts: at least one for any positive wait.
int frames_for(double seconds, double frame_time);

class Gestures {
 public:
  // step_frame runs one frame of frame_time seconds.
  Gestures(World& world, std::function<void()> step_frame, double frame_time);

  Vec2 screen_point(const Node& node) { return eng::screen_point(camera(), node); }
  void tap(const Node& node);
  // Turns the mouse wheel by `notches` (y away from the player) over the node's centre.
  void wheel(const Node& node, Vec2 notches);
  void hold(const Node& node, double seconds);
  void drag(const Node& from, Vec2 to_screen, double seconds);
  // Presses `pressed` and sweeps so that the work point covers `area`: one pass, or pass
  // after pass until `until` holds. False when until was given and never held in time.
  bool scrub(const Node& pressed, const Node& area, const std::function<bool()>& until, double timeout);
  // Presses `pressed` and moves so that its drag follower crosses `target` `times` times,
  // each crossing from fully outside to fully outside.
  void rub(const Node& pressed, const Node& target, int times);

  static constexpr int kPointer = 0;
  static constexpr float kScrubStep = 32;  // screen px per frame, and between rows
  static constexpr float kRubStep = 40;
  static constexpr float kClearance = 8;   // px kept between follower and target when outside

 private:
  Camera& camera();
  void need_active(const Node& node) const;
  void press(Vec2 p);
  void move(Vec2 p);
  void release();
  // Moves beyond the drag threshold from the press, towards `towards`.
  void start_drag(Vec2 towards);

  World& world_;
  std::function<void()> step_;
  double dt_;
  Vec2 pointer_{};
};

}  // namespace eng
