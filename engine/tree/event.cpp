// Event: calls scene bindings through the registry, then code listeners.
#include "engine/tree/event.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"

namespace eng {

void Event::invoke(World& world) const {
  // Copies: a handler may change or destroy the object holding this event.
  const std::vector<Binding> bindings_now = bindings;
  const auto listeners_now = listeners_;
  for (const Binding& b : bindings_now) {
    Node* node = b.node.get();
    if (!node && !b.path.empty() && b.path.front() == '/') node = world.find(b.path);
    if (!node) {
      world.log().warn(fmt::format("event binding {}.{}: its node is gone", b.type, b.method));
      continue;
    }
    Component* c = node->get_component(b.type);
    const TypeInfo* info = world.registry().find(b.type);
    const MethodInfo* m = info ? info->find_method(b.method) : nullptr;
    if (!c || !m) {
      world.log().warn(fmt::format("event binding {}@{}.{}: no such component or method", node->path(), b.type, b.method));
      continue;
    }
    m->invoke(*c, b.arg);
  }
  for (auto& fn : listeners_now) fn();
}

}  // namespace eng
