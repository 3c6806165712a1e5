// Reflection: every component type registers its name, its fields and the methods that
// scenes may bind, in one static function next to the class:
//
//   static void reflect(eng::TypeBuilder<BottomBar>& t) {
//     t.field("current_Tool", &BottomBar::current_Tool)
//      .method("EnableItems", &BottomBar::EnableItems);
//   }
//   registry.add<BottomBar>();
//
// The registry serves the scene loader (create by type name, set by field name), node copying
// (copy every field, remapping references into the copy) and the automation language (read a
// field, call a method).
//
// It works on plain objects and knows nothing of the scene tree: the traits of the fields
// that point into the tree (node and component references, events) and the `instance()`
// lookup live in engine/tree/reflect.h, which every component sees through component.h.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

namespace eng {

// The scene tree's types (engine/tree), named here only: scene paths resolve to nodes, and
// event fields are found by the script dump.
class Node;
class Event;

// Collects errors while reading a scene file and defers reference resolution until every
// node of the file exists.
class LoadContext {
 public:
  std::string file;     // for messages
  std::string pointer;  // JSON location of the value being read
  // Resolves a path: "/A/B" from the top of the file being loaded, "B/C" below base.
  std::function<Node*(Node* base, std::string_view path)> find_node;
  Node* current_node = nullptr;  // the node whose components are being read
  std::vector<std::string> errors;
  std::vector<std::function<void()>> deferred;

  void error(std::string_view reason);
  void defer(std::function<void()> fn) { deferred.push_back(std::move(fn)); }
};

// Maps an object of the copied subtree to its copy; others map to themselves.
using RemapFn = std::function<Object*(Object*)>;

enum class FieldKind { Int, Float, Bool, String, Enum, Vec2, Vec3, Color, Sprite, Clip, NodeRef, ComponentRef, List, Event, Record };
enum class ArgKind { None, Int, Bool, Float, String };

struct FieldInfo {
  std::string name;
  FieldKind kind;
  // State: kept by the component as it runs. Scripts read it; a scene may not set it and a
  // copy of the node does not carry it.
  bool state = false;
  // A reference (or list of references) that every scene must fill; the scene checker says
  // where one is left empty.
  bool required = false;
  std::function<void(Object&, const nlohmann::json&, LoadContext&)> read;
  std::function<Value(const Object&)> get;
  std::function<void(const Object& from, Object& to, const RemapFn&)> copy;
  std::function<const Event*(const Object&)> event;  // only for Event fields
};

struct MethodInfo {
  std::string name;
  ArgKind arg;
  std::function<void(Object&, const Arg&)> invoke;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Object>()> create;  // eng::create_component gives a Component
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  const FieldInfo* find_field(std::string_view n) const;
  const MethodInfo* find_method(std::string_view n) const;
};

// True when a required field's value is unset: a null reference, an empty list, or a list
// with a null reference in it.
bool is_unset(const Value& v);
// Converts an argument to the kind a method takes; false when it cannot.
bool convert_arg(const Arg& in, ArgKind kind, Arg& out);
// Reads an argument written in text ("3", "true", "1.5", "SpaScene") as the kind.
bool parse_arg(std::string_view text, ArgKind kind, Arg& out);
// Splits the text argument of a method of several parameters ("5, true") at its commas, the
// parts trimmed; false when the count is not `count`.
bool split_args(const Arg& in, size_t count, std::vector<std::string>& parts);

// ---- field traits: how each field type is read, shown and copied -----------------------
namespace reflect {
void read_value(int& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(float& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(bool& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(std::string& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(Vec2& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(Vec3& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(Color& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(Sprite& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(Clip& out, const nlohmann::json& j, LoadContext& ctx);
// A number that fits a float; false (and an error) otherwise, leaving out as it was.
bool read_number(const nlohmann::json& j, LoadContext& ctx, float& out);
bool is_array(const nlohmann::json& j, LoadContext& ctx);
size_t array_size(const nlohmann::json& j);
const nlohmann::json& array_at(const nlohmann::json& j, size_t i);
void read_int_like(int& out, const nlohmann::json& j, LoadContext& ctx);  // enums
std::string child_pointer(const std::string& base, size_t index);
std::string child_pointer(const std::string& base, std::string_view key);  // escapes ~ and /
// Records: the keys of a JSON object (false and an error when it is not one), and a member.
bool object_keys(const nlohmann::json& j, LoadContext& ctx, std::vector<std::string>& keys);
const nlohmann::json& object_at(const nlohmann::json& j, const std::string& key);

template <class T>
struct Traits;

template <class T>
concept Plain = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                std::is_same_v<T, Color>;

template <Plain T>
struct Traits<T> {
  static FieldKind kind() {
    if constexpr (std::is_same_v<T, int>) return FieldKind::Int;
    else if constexpr (std::is_same_v<T, float>) return FieldKind::Float;
    else if constexpr (std::is_same_v<T, bool>) return FieldKind::Bool;
    else if constexpr (std::is_same_v<T, std::string>) return FieldKind::String;
    else if constexpr (std::is_same_v<T, Vec2>) return FieldKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>) return FieldKind::Vec3;
    else return FieldKind::Color;
  }
  static void read(T& out, const nlohmann::json& j, LoadContext& ctx) { read_value(out, j, ctx); }
  static Value get(const T& v) { return Value(v); }
  static void copy(const T& from, T& to, const RemapFn&) { to = from; }
};

// A double reads like a float and shows as one (running sums, weights).
template <>
struct Traits<double> {
  static FieldKind kind() { return FieldKind::Float; }
  static void read(double& out, const nlohmann::json& j, LoadContext& ctx) {
    float f = static_cast<float>(out);
    read_value(f, j, ctx);
    out = f;
  }
  static Value get(const double& v) { return Value(static_cast<float>(v)); }
  static void copy(const double& from, double& to, const RemapFn&) { to = from; }
};

template <class T>
  requires std::is_same_v<T, Sprite> || std::is_same_v<T, Clip>
struct Traits<T> {
  static FieldKind kind() { return std::is_same_v<T, Sprite> ? FieldKind::Sprite : FieldKind::Clip; }
  static void read(T& out, const nlohmann::json& j, LoadContext& ctx) { read_value(out, j, ctx); }
  static Value get(const T& v) { return Value(v.name); }
  static void copy(const T& from, T& to, const RemapFn&) { to = from; }
};

template <class E>
  requires std::is_enum_v<E>
struct Traits<E> {
  static FieldKind kind() { return FieldKind::Enum; }
  static void read(E& out, const nlohmann::json& j, LoadContext& ctx) {
    int v = static_cast<int>(out);
    read_int_like(v, j, ctx);
    out = static_cast<E>(v);
  }
  static Value get(const E& v) { return Value(static_cast<int>(v)); }
  static void copy(const E& from, E& to, const RemapFn&) { to = from; }
};

template <class T>
struct Traits<std::vector<T>> {
  static FieldKind kind() { return FieldKind::List; }
  static void read(std::vector<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!is_array(j, ctx)) return;
    const size_t n = array_size(j);
    out.clear();
    out.resize(n);  // the size is fixed before deferred reference slots point into it
    const std::string base = ctx.pointer;
    for (size_t i = 0; i < n; ++i) {
      ctx.pointer = child_pointer(base, i);
      Traits<T>::read(out[i], array_at(j, i), ctx);
    }
    ctx.pointer = base;
  }
  static Value get(const std::vector<T>& v) {
    ValueList list;
    list.reserve(v.size());
    for (const T& x : v) list.push_back(Traits<T>::get(x));
    return Value(std::move(list));
  }
  static void copy(const std::vector<T>& from, std::vector<T>& to, const RemapFn& remap) {
    to.clear();
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) Traits<T>::copy(from[i], to[i], remap);
  }
};

}  // namespace reflect

// Registers the fields of a plain record (not a component), in one static function next to it:
//
//   struct WheelPiece {
//     int Amount = 0; float Chance = 1;
//     static void reflect(eng::RecordBuilder<WheelPiece>& r) {
//       r.field("Amount", &WheelPiece::Amount).field("Chance", &WheelPiece::Chance);
//     }
//   };
//
// A std::vector<WheelPiece> field then reads a JSON array of objects; an unknown member or a
// value of the wrong type is an error at its JSON location, members left out keep their
// defaults, and scripts read `@PickerWheel.wheelPieces[2].Amount`.
template <class R>
class RecordBuilder {
 public:
  struct Field {
    std::string name;
    std::function<void(R&, const nlohmann::json&, LoadContext&)> read;
    std::function<Value(const R&)> get;
    std::function<void(const R&, R&, const RemapFn&)> copy;
  };

  template <class F>
  RecordBuilder& field(std::string_view name, F R::*member) {
    using Tr = reflect::Traits<F>;
    fields.push_back({std::string(name),
                      [member](R& r, const nlohmann::json& j, LoadContext& ctx) { Tr::read(r.*member, j, ctx); },
                      [member](const R& r) { return Tr::get(r.*member); },
                      [member](const R& from, R& to, const RemapFn& remap) { Tr::copy(from.*member, to.*member, remap); }});
    return *this;
  }

  std::vector<Field> fields;
};

namespace reflect {

template <class R>
concept Record = std::is_class_v<R> && !std::is_base_of_v<Object, R> && requires(RecordBuilder<R>& b) {
  R::reflect(b);
};

template <Record R>
struct Traits<R> {
  static const std::vector<typename RecordBuilder<R>::Field>& table() {
    static const std::vector<typename RecordBuilder<R>::Field> fields = [] {
      RecordBuilder<R> b;
      R::reflect(b);
      return std::move(b.fields);
    }();
    return fields;
  }
  static FieldKind kind() { return FieldKind::Record; }
  static void read(R& out, const nlohmann::json& j, LoadContext& ctx) {
    std::vector<std::string> keys;
    if (!object_keys(j, ctx, keys)) return;
    const std::string base = ctx.pointer;
    for (const std::string& key : keys) {
      ctx.pointer = child_pointer(base, std::string_view(key));
      const auto& fields = table();
      auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == key; });
      if (it == fields.end()) ctx.error("the record has no field \"" + key + "\"");
      else it->read(out, object_at(j, key), ctx);
    }
    ctx.pointer = base;
  }
  static Value get(const R& r) {
    ValueRecord rec;
    for (const auto& f : table()) rec.fields.push_back({f.name, f.get(r)});
    return Value(std::move(rec));
  }
  static void copy(const R& from, R& to, const RemapFn& remap) {
    for (const auto& f : table()) f.copy(from, to, remap);
  }
};

template <class T>
struct ArgTraits;
template <> struct ArgTraits<void> { static constexpr ArgKind kind = ArgKind::None; };
template <> struct ArgTraits<int> { static constexpr ArgKind kind = ArgKind::Int; };
template <> struct ArgTraits<bool> { static constexpr ArgKind kind = ArgKind::Bool; };
template <> struct ArgTraits<float> { static constexpr ArgKind kind = ArgKind::Float; };
template <> struct ArgTraits<std::string> { static constexpr ArgKind kind = ArgKind::String; };

// A bound method that returns a routine starts it on its component.
template <class C, class R>
void finish_call(C& c, R&& result) {
  if constexpr (std::is_same_v<std::decay_t<R>, Routine>) c.start_routine(std::move(result));
}

// The value of an `instance()` field: the asker's world's single component of type T. Defined
// by the scene tree (engine/tree/reflect.h).
template <class T>
Value instance_value(const T& asker);
}  // namespace reflect

class Registry;

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F, class Owner>
  TypeBuilder& field(std::string_view name, F Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    using Tr = reflect::Traits<F>;
    FieldInfo f;
    f.name = std::string(name);
    f.kind = Tr::kind();
    f.read = [member](Object& c, const nlohmann::json& j, LoadContext& ctx) {
      Tr::read(static_cast<T&>(c).*member, j, ctx);
    };
    f.get = [member](const Object& c) { return Tr::get(static_cast<const T&>(c).*member); };
    f.copy = [member](const Object& from, Object& to, const RemapFn& remap) {
      Tr::copy(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, remap);
    };
    if constexpr (std::is_same_v<F, Event>)
      f.event = [member](const Object& c) { return &(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A field the component keeps as it runs (`BottomBar.check`): readable by scripts, refused
  // in scene files, not carried by copies.
  template <class F, class Owner>
  TypeBuilder& state(std::string_view name, F Owner::*member) {
    field(name, member);
    info_.fields.back().state = true;
    return *this;
  }

  // A value the component keeps elsewhere (`GameManager.SpinChance` lives in the store): read
  // through the getter like a field, written through the setter, which is also bound as a
  // method of the same name for scene bindings and scripts' `call`. Scene files do not set it.
  template <class V, class Owner>
  TypeBuilder& property(std::string_view name, V (Owner::*getter)() const, void (Owner::*setter)(V)) {
    static_assert(std::is_base_of_v<Owner, T>);
    using Tr = reflect::Traits<V>;
    FieldInfo f;
    f.name = std::string(name);
    f.kind = Tr::kind();
    f.state = true;
    f.read = [](Object&, const nlohmann::json&, LoadContext&) {};
    f.get = [getter](const Object& c) { return Tr::get((static_cast<const T&>(c).*getter)()); };
    f.copy = [](const Object&, Object&, const RemapFn&) {};
    info_.fields.push_back(std::move(f));
    return method(name, setter);
  }

  // A value worked out by the component (`ScratchMask.progress`): scripts read it like a field;
  // scenes cannot set it and copies do not carry it.
  template <class V, class Owner>
  TypeBuilder& getter(std::string_view name, V (Owner::*fn)() const) {
    static_assert(std::is_base_of_v<Owner, T>);
    using Tr = reflect::Traits<std::decay_t<V>>;
    FieldInfo f;
    f.name = std::string(name);
    f.kind = Tr::kind();
    f.state = true;
    f.read = [](Object&, const nlohmann::json&, LoadContext&) {};
    f.get = [fn](const Object& c) { return Tr::get((static_cast<const T&>(c).*fn)()); };
    f.copy = [](const Object&, Object&, const RemapFn&) {};
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // The world's single component of this type under the given name (`GameManager.Instance`,
  // `NailArt.instance`), so scripts reach it from any copy: `@GameManager.Instance.SpinChance`.
  TypeBuilder& instance(std::string_view name) {
    FieldInfo f;
    f.name = std::string(name);
    f.kind = FieldKind::ComponentRef;
    f.state = true;
    f.read = [](Object&, const nlohmann::json&, LoadContext&) {};
    f.get = [](const Object& c) { return reflect::instance_value(static_cast<const T&>(c)); };
    f.copy = [](const Object&, Object&, const RemapFn&) {};
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Marks the field added last as one that every scene must fill.
  TypeBuilder& required() {
    if (!info_.fields.empty()) info_.fields.back().required = true;
    return *this;
  }

  template <class R, class Owner>
  TypeBuilder& method(std::string_view name, R (Owner::*fn)()) {
    info_.methods.push_back({std::string(name), ArgKind::None, [fn](Object& c, const Arg&) {
                               if constexpr (std::is_void_v<R>) (static_cast<T&>(c).*fn)();
                               else reflect::finish_call(static_cast<T&>(c), (static_cast<T&>(c).*fn)());
                             }});
    return *this;
  }

  template <class R, class Owner, class A>
  TypeBuilder& method(std::string_view name, R (Owner::*fn)(A)) {
    using Plain = std::decay_t<A>;
    constexpr ArgKind kind = reflect::ArgTraits<Plain>::kind;
    info_.methods.push_back({std::string(name), kind, [fn](Object& c, const Arg& a) {
                               Arg conv;
                               if (!convert_arg(a, kind, conv)) return;
                               const Plain& v = std::get<Plain>(conv);
                               if constexpr (std::is_void_v<R>) (static_cast<T&>(c).*fn)(v);
                               else reflect::finish_call(static_cast<T&>(c), (static_cast<T&>(c).*fn)(v));
                             }});
    return *this;
  }

  // A method of two plain parameters (`PlaySingleSound(int i, bool CompPlay)`): bound with one
  // text argument, the two values separated by a comma ("5, true"), from scenes and scripts.
  template <class R, class Owner, class A, class B>
  TypeBuilder& method(std::string_view name, R (Owner::*fn)(A, B)) {
    using PA = std::decay_t<A>;
    using PB = std::decay_t<B>;
    constexpr ArgKind ka = reflect::ArgTraits<PA>::kind, kb = reflect::ArgTraits<PB>::kind;
    info_.methods.push_back({std::string(name), ArgKind::String, [fn](Object& c, const Arg& a) {
                               std::vector<std::string> parts;
                               Arg va, vb;
                               if (!split_args(a, 2, parts) || !parse_arg(parts[0], ka, va) || !parse_arg(parts[1], kb, vb))
                                 return;
                               if constexpr (std::is_void_v<R>) (static_cast<T&>(c).*fn)(std::get<PA>(va), std::get<PB>(vb));
                               else reflect::finish_call(static_cast<T&>(c), (static_cast<T&>(c).*fn)(std::get<PA>(va), std::get<PB>(vb)));
                             }});
    return *this;
  }

  // Inherits the fields and methods registered for a base class.
  template <class Base>
  TypeBuilder& base() {
    TypeInfo tmp;
    TypeBuilder<Base> b(tmp);
    Base::reflect(b);
    for (auto& f : tmp.fields) info_.fields.push_back(f);
    for (auto& m : tmp.methods) info_.methods.push_back(m);
    return *this;
  }

 private:
  TypeInfo& info_;
};

class Registry {
 public:
  template <class T>
  void add() {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(T::kTypeName);
    static_assert(std::is_base_of_v<Object, T>);
    info->create = [] { return std::unique_ptr<Object>(new T()); };
    TypeBuilder<T> b(*info);
    T::reflect(b);
    insert(std::move(info));
  }
  const TypeInfo* find(std::string_view name) const;
  std::unique_ptr<Object> create(std::string_view name) const;  // null when unknown
  std::vector<std::string> type_names() const;

 private:
  void insert(std::unique_ptr<TypeInfo> info);  // a duplicate name fails at start-up
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

// Registers the engine's own component types (engine/engine_types.cpp, which sees the
// interface and shape types; declared here so any holder of a registry can call it).
void register_engine_types(Registry& registry);

}  // namespace eng
