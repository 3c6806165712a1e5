// Pointer input: the backend queues raw pointer events (mouse and touch alike, screen pixels
// with the origin at the bottom-left); the world dispatches them in the input step.
//
// A press goes to the topmost graphic that takes hits (pointer-hit groups may block a node
// and its children) and from there to the nearest node at or above it whose components
// handle that event. Drag and up events go to the nodes chosen at the press, even when the
// pointer has left them. A drag starts once the pointer has moved beyond the threshold;
// a tap is down, up and click.
//
// The drag hand-over: when a drag starts and the node that takes it is not the one that took
// the press (a finger pressed a button in a list, then moved to scroll the list), the pressed
// node lets go at once: it gets its Up (with `cancelled` set) and no click follows the
// release. A move that stays under the threshold is still a tap.
//
// A mouse wheel turned with the pointer at a screen point goes to the nearest node at or
// above the topmost hit that takes Scroll (a scroll view).
#pragma once
#include <map>
#include <vector>

#include "engine/tree/component.h"
#include "engine/core/math.h"

namespace eng {

class World;

class Input {
 public:
  explicit Input(World& world) : world_(world) {}

  // Queued by the backend (or tests and scripts); dispatched in the next input step.
  void pointer_down(int pointer_id, Vec2 screen);
  void pointer_move(int pointer_id, Vec2 screen);
  void pointer_up(int pointer_id, Vec2 screen);
  // A wheel turned by `notches` (x to the right, y away from the player) over the screen point.
  void pointer_scroll(Vec2 screen, Vec2 notches);

  // The device's primary pointer (the first touch still down, else the last one seen).
  Vec2 primary_position() const { return primary_position_; }
  bool pointer_held(int pointer_id) const { return presses_.count(pointer_id) != 0; }
  bool any_pointer_down() const { return !presses_.empty(); }
  float drag_threshold = 10;  // screen pixels: moves shorter than this are still a tap

  void dispatch();  // the world's input step

  // Topmost node hit at the screen point, or null.
  Node* hit_node(Vec2 screen);
  // The node that takes this kind of event for a hit on node: itself or the nearest parent.
  static Node* handler_node(Node* node, unsigned event);

 private:
  enum class Kind { Down, Move, Up, Scroll };
  struct Raw {
    Kind kind;
    int id;
    Vec2 pos;
    Vec2 scroll{};
  };
  struct Press {
    Ref<Node> down_target;
    Ref<Node> drag_target;
    Ref<Node> click_target;
    Vec2 press_pos;
    Vec2 last_pos;
    bool dragging = false;
  };
  void handle(const Raw& raw);
  void update_primary();
  static void send(Node* node, unsigned event, const PointerEvent& e);

  World& world_;
  std::vector<Raw> queue_;
  std::vector<Raw> working_;
  std::map<int, Press> presses_;
  std::vector<int> order_;  // pointer ids still down, oldest first
  Vec2 primary_position_{};
};

}  // namespace eng
