// Component: a piece of behaviour on a node.
//
// Lifecycle, run by the world (never call the hooks yourself):
//   on_awake     once, when its node is first active in the hierarchy (even if disabled)
//   on_enable    each time it becomes enabled and active; on_disable each time it stops
//                being so, and before it is destroyed
//   on_start     once, before its first on_update, in the start step of the next frame
//   on_update    every frame while enabled and active
//   on_destroy   once, when the destroy takes effect at the end of the frame
// Pointer hooks run only while enabled and active, and only for the events named by
// pointer_events(). on_trigger_enter runs when one of its node's trigger shapes starts to
// overlap another.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/math.h"
#include "engine/tree/node.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

class World;
struct Services;
class Collider2D;

struct PointerEvent {
  int pointer_id = 0;
  Vec2 position;        // screen pixels, origin bottom-left
  Vec2 delta;           // movement since the previous event of this pointer
  Vec2 press_position;  // where this pointer went down
  Vec2 scroll;          // a wheel's turn (Scroll only): notches, x to the right, y away from the player
  bool cancelled = false;  // an Up sent because a drag above took the press over (no release)
};

namespace pointer {
enum : unsigned {
  Down = 1u << 0,
  Up = 1u << 1,
  Click = 1u << 2,
  BeginDrag = 1u << 3,
  Drag = 1u << 4,
  EndDrag = 1u << 5,
  AllDrag = BeginDrag | Drag | EndDrag,
  Scroll = 1u << 6,  // a mouse wheel turned over the node
};
}

// Declares the registered type name inside a component class.
#define ENG_COMPONENT(Type)                                          \
 public:                                                             \
  static constexpr std::string_view kTypeName = #Type;               \
  std::string_view type_name() const override { return kTypeName; } \
                                                                     \
 private:

class Component : public Object {
 public:
  ~Component() override = default;
  virtual std::string_view type_name() const = 0;
  // "/Path/Of/Node@Type".
  std::string describe() const override;

  Node& node() const { return *node_; }
  World& world() const;
  Services& services() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const { return enabled_ && node_ && node_->active_in_hierarchy(); }

  template <class T>
  T* get_component() const { return node_->get_component<T>(); }

  // Starts a timed sequence owned by this component; it runs at once up to its first wait.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();
  // Calls fn after delay seconds (a routine with one wait).
  RoutineId invoke(std::function<void()> fn, double delay);

  // Lifecycle and event hooks.
  virtual void on_awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_start() {}
  virtual void on_update() {}
  virtual void on_destroy() {}
  virtual unsigned pointer_events() const { return 0; }
  virtual void on_pointer_down(const PointerEvent&) {}
  virtual void on_pointer_up(const PointerEvent&) {}
  virtual void on_click(const PointerEvent&) {}
  virtual void on_begin_drag(const PointerEvent&) {}
  virtual void on_drag(const PointerEvent&) {}
  virtual void on_end_drag(const PointerEvent&) {}
  virtual void on_scroll(const PointerEvent&) {}
  virtual void on_trigger_enter(Collider2D&) {}

  // The roles the world's view gave it (engine/tree/view.h), once the world has walked it.
  uint8_t view_roles() const { return view_roles_; }

 private:
  friend class Node;
  friend class World;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_called_ = false;  // on_enable ran and on_disable has not yet
  uint8_t kinds_ = 0;           // which roles the world's walk gave it (world.cpp), once known
  uint8_t view_roles_ = 0;      // likewise, the view's (engine/tree/view.h)
  bool kinds_known_ = false;
};

}  // namespace eng

// Every component's `reflect` sees the traits of tree fields (references, events).
#include "engine/tree/reflect.h"
