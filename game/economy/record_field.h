// Plain records (a reward day, a wheel piece) as fields of components: a record lists its
// members once,
//
//   static void fields(RecordFields<WheelPiece>& r) { r.field("Amount", &WheelPiece::Amount); ... }
//
// and is then read from a JSON object (a list of them from an array), member by member with
// the same readers and JSON-pointer errors as component fields, copied with its component,
// and read by scripts as @Type.list[2].Amount.
#pragma once
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace salon {

template <class R>
class RecordFields {
 public:
  struct Member {
    std::string name;
    std::function<void(R&, const nlohmann::json&, eng::LoadContext&)> read;
    std::function<eng::Value(const R&)> get;
    std::function<void(const R&, R&, const eng::RemapFn&)> copy;
  };

  template <class F>
  RecordFields& field(std::string_view name, F R::*member) {
    using Tr = eng::reflect::Traits<F>;
    members_.push_back({std::string(name),
                        [member](R& r, const nlohmann::json& j, eng::LoadContext& ctx) { Tr::read(r.*member, j, ctx); },
                        [member](const R& r) { return Tr::get(r.*member); },
                        [member](const R& from, R& to, const eng::RemapFn& remap) {
                          Tr::copy(from.*member, to.*member, remap);
                        }});
    return *this;
  }
  const std::vector<Member>& members() const { return members_; }
  const Member* find(std::string_view name) const {
    for (auto& m : members_)
      if (m.name == name) return &m;
    return nullptr;
  }

  static const RecordFields& get() {
    static const RecordFields fields = [] {
      RecordFields f;
      R::fields(f);
      return f;
    }();
    return fields;
  }

 private:
  std::vector<Member> members_;
};

template <class R>
concept Record = requires(RecordFields<R>& f) { R::fields(f); };

}  // namespace salon

namespace eng::reflect {

// A record reads as an object of its members; a record that scripts read shows as the list
// of its members' values, reached by name through the record's own field list.
template <salon::Record R>
struct Traits<R> {
  static FieldKind kind() { return FieldKind::List; }
  static void read(R& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) {
      ctx.error(fmt::format("expected an object, found {}", j.type_name()));
      return;
    }
    const auto& fields = salon::RecordFields<R>::get();
    const std::string base = ctx.pointer;
    for (auto it = j.begin(); it != j.end(); ++it) {
      ctx.pointer = base + "/" + it.key();
      if (const auto* m = fields.find(it.key())) m->read(out, it.value(), ctx);
      else ctx.error(fmt::format("unknown field \"{}\"", it.key()));
    }
    ctx.pointer = base;
  }
  static Value get(const R& r) {
    ValueList list;
    for (const auto& m : salon::RecordFields<R>::get().members()) list.push_back(m.get(r));
    return Value(std::move(list));
  }
  static void copy(const R& from, R& to, const RemapFn& remap) {
    for (const auto& m : salon::RecordFields<R>::get().members()) m.copy(from, to, remap);
  }
};

}  // namespace eng::reflect
