// Selectors of the automation language: how a script names a node, a component or a field
// value in the running world (docs/automation.md has the grammar).
//
//   /Root/Child/Leaf       a node by path (the loaded scene, then the nodes kept across loads)
//   @Type  @Type:N  @Type{field=value,...}
//                          the one component of a type, the N-th (from 0, scene order), the
//                          one whose fields read so
//   =Method(ARG)           the active node whose button's click binding calls Method(ARG)
// followed by any of
//   .field  [i]            a field of the component, an element of a list field
//   @Type                  the component of that type on the node
//   /Name  /#i             a child by name or by index
//
// A component (or a reference to one) stands for its node where a node is wanted. Node
// names with spaces or special characters are written in quotes: /"Main Camera".
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.h"
#include "engine/script/script_values.h"

namespace eng {

class World;
class Node;
class Component;

// What a selector names: a node, a component on a node, or a plain value read from a field.
struct Target {
  Node* node = nullptr;            // the node, or the component's node; null for a value
  Component* component = nullptr;  // when a component is named
  std::optional<Value> value;      // when a field value that is no scene object is named

  // The node; a ScriptError naming the selector when this is a plain value.
  Node& need_node(std::string_view selector) const;
  // As a query prints it: a node by its path, a component as "path@Type", a value as the
  // game holds it.
  std::string to_string() const;
};

// The one target the selector names; a ScriptError when it names none, several, or cannot
// be read.
Target resolve_selector(World& world, std::string_view selector);

// How many targets the selector names (0 when none). Still a ScriptError for a selector
// that cannot be right whatever the world holds (bad syntax, unknown type or field).
size_t count_selector(World& world, std::string_view selector);

// "SEL.Method(ARG)" split into its parts; a ScriptError when the text is not of that form.
struct MethodCall {
  std::string selector;
  std::string method;
  std::string arg;
};
MethodCall split_method_call(std::string_view text);

}  // namespace eng
