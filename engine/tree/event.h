// Event: the scene-bound handlers of a button click, a tween completion or a hold. Each
// binding names a node, a component type, a method and its argument; code may add listeners.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/value.h"

namespace eng {

class Node;
class World;

struct Binding {
  Ref<Node> node;
  std::string type;
  std::string method;
  Arg arg;
  // The path it was written with. A run-wide manager's node ("/GameManager") named in a
  // scene resolves to that scene's own copy, which gives way to the kept one: a binding whose
  // node is gone looks the path up again.
  std::string path;
};

class Event {
 public:
  std::vector<Binding> bindings;

  void add_listener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void clear_listeners() { listeners_.clear(); }
  bool empty() const { return bindings.empty() && listeners_.empty(); }
  // Calls every binding (through the registry) and then every listener. A binding whose node
  // is gone or lacks the component is skipped with a log line.
  void invoke(World& world) const;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace eng
