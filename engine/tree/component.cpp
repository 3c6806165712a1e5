// Component: enable switch and routine helpers; the lifecycle itself is run by the world.
#include "engine/tree/component.h"

#include "engine/tree/world.h"

namespace eng {

// Flips a component's enabled flag while keeping on_enable and on_disable in pairs, and starts
// routines that the world runs with this component as owner, reaching the world through node_.
World& Component::world() const { return node_->world(); }
Services& Component::services() const { return node_->world().services(); }

std::string Component::describe() const { return (node_ ? node_->path() : std::string()) + "@" + std::string(type_name()); }

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (node_) node_->structure_changed();
  if (!node_ || !node_->active_in_hierarchy() || destroy_pending()) return;
  if (enabled && !enable_called_) {
    // Set before on_enable, so a set_enabled(false) made inside that hook finds the flag and runs
    // on_disable.
    enable_called_ = true;
    on_enable();
    world().on_component_enabled(*this);
  } else if (!enabled && enable_called_) {
    enable_called_ = false;
    on_disable();
  }
}

RoutineId Component::start_routine(Routine routine) { return world().start_routine(*this, std::move(routine)); }
void Component::stop_routine(RoutineId id) { world().stop_routine(id); }
void Component::stop_all_routines() { world().stop_routines_of(*this); }

namespace {
// fn is taken by value, so the coroutine's own copy outlives the wait.
Routine delayed_call(std::function<void()> fn, double delay) {
  co_await Seconds(delay);
  fn();
}
}  // namespace

RoutineId Component::invoke(std::function<void()> fn, double delay) {
  return start_routine(delayed_call(std::move(fn), delay));
}

}  // namespace eng
