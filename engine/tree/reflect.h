// Reflection of scene objects: the registry (engine/core/registry.h, which works on plain
// objects) with the traits of the fields that point into the scene tree (node and component
// references, events) and the `instance()` field that asks the world for its single
// component. Include this, not the core registry, in code about components; component.h
// includes it too, so every component's `reflect` sees these traits.
#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/core/registry.h"
#include "engine/tree/component.h"
#include "engine/tree/event.h"
#include "engine/tree/node.h"

namespace eng {

// A new component of a registered type; null when the type is unknown or registered
// something that is not a component.
std::unique_ptr<Component> create_component(const TypeInfo& info);
std::unique_ptr<Component> create_component(const Registry& registry, std::string_view type_name);

// The single component of the type in the asker's world (World::single_of), or null.
Component* single_in_world_of(const Component& asker, std::string_view type_name);

namespace reflect {

void read_value(Ref<Node>& out, const nlohmann::json& j, LoadContext& ctx);
void read_value(Event& out, const nlohmann::json& j, LoadContext& ctx);
// Component references: "path" (the component of the type on that node) or
// {"node": "path"}. resolve turns the node into the component, or null.
void read_component_ref(const nlohmann::json& j, LoadContext& ctx, std::function<void(Node*)> resolve);

template <>
struct Traits<Ref<Node>> {
  static FieldKind kind() { return FieldKind::NodeRef; }
  static void read(Ref<Node>& out, const nlohmann::json& j, LoadContext& ctx) { read_value(out, j, ctx); }
  static Value get(const Ref<Node>& v) { return Value(v); }
  static void copy(const Ref<Node>& from, Ref<Node>& to, const RemapFn& remap) {
    to = Ref<Node>(static_cast<Node*>(from.get() ? remap(from.get()) : nullptr));
  }
};

template <class C>
  requires std::is_base_of_v<Component, C>
struct Traits<Ref<C>> {
  static FieldKind kind() { return FieldKind::ComponentRef; }
  static void read(Ref<C>& out, const nlohmann::json& j, LoadContext& ctx) {
    Ref<C>* slot = &out;
    read_component_ref(j, ctx, [slot](Node* n) { *slot = Ref<C>(n ? n->get_component<C>() : nullptr); });
  }
  static Value get(const Ref<C>& v) { return Value(Ref<Component>(v.get())); }
  static void copy(const Ref<C>& from, Ref<C>& to, const RemapFn& remap) {
    to = Ref<C>(from.get() ? static_cast<C*>(remap(from.get())) : nullptr);
  }
};

template <>
struct Traits<Event> {
  static FieldKind kind() { return FieldKind::Event; }
  static void read(Event& out, const nlohmann::json& j, LoadContext& ctx) { read_value(out, j, ctx); }
  static Value get(const Event& v) { return Value(static_cast<int>(v.bindings.size())); }
  static void copy(const Event& from, Event& to, const RemapFn& remap) {
    to.bindings = from.bindings;
    for (auto& b : to.bindings) b.node = Ref<Node>(b.node ? static_cast<Node*>(remap(b.node.get())) : nullptr);
  }
};

template <class T>
Value instance_value(const T& asker) {
  return Value(Ref<Component>(single_in_world_of(asker, T::kTypeName)));
}

}  // namespace reflect
}  // namespace eng
