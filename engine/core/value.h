// Plain values that scenes, bindings and the automation language exchange with components:
// sprite and clip names, method arguments, and the Value that reflection reads out.
#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {

// Defined by the scene tree (engine/tree); values only hold references to them.
class Node;
class Component;

// A picture by name (assets/art/NAME). The world's sprite catalogue gives size and texture.
struct Sprite {
  std::string name;
  bool empty() const { return name.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

// A sound by name (assets/sounds/NAME).
struct Clip {
  std::string name;
  bool empty() const { return name.empty(); }
  friend bool operator==(const Clip&, const Clip&) = default;
};

// Argument of a bound method: none, int, bool, float or string.
using Arg = std::variant<std::monostate, int, bool, float, std::string>;

struct Value;
using ValueList = std::vector<Value>;
struct ValueField;
// A plain record (a reward day, a wheel piece) read out field by field, in registered order.
struct ValueRecord {
  std::vector<ValueField> fields;
  const Value* find(std::string_view name) const;
};

// What reflection reads from a field. A list prints as its length.
struct Value {
  std::variant<std::monostate, int, float, bool, std::string, Vec2, Vec3, Color, Ref<Node>,
               Ref<Component>, ValueList, ValueRecord>
      v;
  Value() = default;
  template <class T>
  Value(T x) : v(std::move(x)) {}
  // Text form: ints and floats in decimal, bools true/false, strings as they are, a node by
  // its path, a list as its length.
  std::string to_string() const;
};

struct ValueField {
  std::string name;
  Value value;
};

std::string arg_to_string(const Arg& a);

}  // namespace eng
