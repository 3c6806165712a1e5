// Interfaces that tell a driver of the pointer (the automation language, the demo) where a
// press really works, when that is not under the pointer itself.
#pragma once
#include "engine/core/math.h"

namespace eng {

class Node;

// Implemented by a component whose work happens away from the pointer (an erasable layer
// that works at the pointer shifted by its drag point).
class WorkArea {
 public:
  virtual ~WorkArea() = default;
  // Work point minus pointer position, in screen pixels, for the drag now under way.
  virtual Vec2 work_offset_screen() const = 0;
};

// Implemented by a component whose press shows a node that follows the pointer (a tool in
// hand). Null when nothing follows.
class DragFollower {
 public:
  virtual ~DragFollower() = default;
  virtual Node* drag_follower() const = 0;
};

}  // namespace eng
