// Text forms of values and arguments.
#include "engine/core/value.h"

#include <fmt/format.h>

namespace eng {

namespace {
// Turns Value and Arg variants into text by visiting them, with one overload for each kind they
// can hold. A record calls Value::to_string on its fields, which leads back into ValueText, so
// nested records print in full. Both visitors format floats through num and so agree on them, but
// an empty Value prints as null and an empty Arg as nothing.
std::string num(float f) { return fmt::format("{}", f); }

// Text form of each kind of value.
struct ValueText {
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(int i) const { return std::to_string(i); }
  std::string operator()(float f) const { return num(f); }
  std::string operator()(bool b) const { return b ? "true" : "false"; }
  std::string operator()(const std::string& s) const { return s; }
  std::string operator()(Vec2 v) const { return fmt::format("({}, {})", num(v.x), num(v.y)); }
  std::string operator()(Vec3 v) const { return fmt::format("({}, {}, {})", num(v.x), num(v.y), num(v.z)); }
  std::string operator()(Color c) const {
    return fmt::format("({}, {}, {}, {})", num(c.r), num(c.g), num(c.b), num(c.a));
  }
  // Nodes and components name themselves (Object::describe): values know no tree.
  template <class T>
  std::string operator()(const Ref<T>& r) const { return r.object() ? r.object()->describe() : "null"; }
  std::string operator()(const ValueList& l) const { return std::to_string(l.size()); }
  std::string operator()(const ValueRecord& r) const {
    std::string out = "{";
    // The text starts as one brace, so a size above 1 means a field is already there and a
    // separator is due: {a=1, b=2}.
    for (const ValueField& f : r.fields) out += (out.size() > 1 ? ", " : "") + f.name + "=" + f.value.to_string();
    return out + "}";
  }
};
}  // namespace

std::string Value::to_string() const { return std::visit(ValueText{}, v); }

// With duplicate names the first field wins. The result points into fields, so it is valid only
// until that vector changes.
const Value* ValueRecord::find(std::string_view name) const {
  for (const ValueField& f : fields)
    if (f.name == name) return &f.value;
  return nullptr;
}

std::string arg_to_string(const Arg& a) {
  struct Visitor {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(float f) const { return num(f); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, a);
}

}  // namespace eng
