// Text forms of values and arguments.
#include "engine/core/value.h"

#include <fmt/format.h>

#include "engine/tree/component.h"
#include "engine/tree/node.h"

namespace eng {

namespace {
std::string num(float f) { return fmt::format("{}", f); }
}  // namespace

std::string Value::to_string() const {
  struct Visitor {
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
    std::string operator()(const Ref<Node>& n) const { return n ? n->path() : "null"; }
    std::string operator()(const Ref<Component>& c) const {
      return c ? c->node().path() + "@" + std::string(c->type_name()) : "null";
    }
    std::string operator()(const ValueList& l) const { return std::to_string(l.size()); }
    std::string operator()(const ValueRecord& r) const {
      std::string out = "{";
      for (const ValueField& f : r.fields) out += (out.size() > 1 ? ", " : "") + f.name + "=" + f.value.to_string();
      return out + "}";
    }
  };
  return std::visit(Visitor{}, v);
}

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
