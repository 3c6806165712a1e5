// An easing curve as a component field: scene files name it ("OutBack", any case) or give
// its number; scripts read its name.
#pragma once
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "engine/tree/reflect.h"
#include "engine/tween/easing.h"

namespace eng::reflect {

template <>
struct Traits<Ease> {
  static FieldKind kind() { return FieldKind::Enum; }
  static void read(Ease& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
      if (!parse_ease(j.get<std::string>(), out)) ctx.error(fmt::format("unknown easing \"{}\"", j.get<std::string>()));
      return;
    }
    int v = static_cast<int>(out);
    read_int_like(v, j, ctx);
    if (v < 0 || v >= kEaseCount) ctx.error(fmt::format("easing {} is out of range 0..{}", v, kEaseCount - 1));
    else out = static_cast<Ease>(v);
  }
  static Value get(const Ease& v) { return Value(std::string(ease_name(v))); }
  static void copy(const Ease& from, Ease& to, const RemapFn&) { to = from; }
};

}  // namespace eng::reflect
