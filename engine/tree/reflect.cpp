// Reflection of tree references: node paths resolved once the file is built, component
// references, event bindings, and the world lookups the registry's fields need.
#include "engine/tree/reflect.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/tree/component.h"
#include "engine/tree/world.h"

namespace eng {

using nlohmann::json;

std::unique_ptr<Component> create_component(const TypeInfo& info) {
  std::unique_ptr<Object> made = info.create ? info.create() : nullptr;
  // dynamic_cast gives null both for a null pointer and for an object that is no component; in the
  // second case made still owns the object and frees it on return.
  auto* c = dynamic_cast<Component*>(made.get());
  if (!c) return nullptr;
  made.release();
  return std::unique_ptr<Component>(c);
}

std::unique_ptr<Component> create_component(const Registry& registry, std::string_view type_name) {
  const TypeInfo* info = registry.find(type_name);
  return info ? create_component(*info) : nullptr;
}

Component* single_in_world_of(const Component& asker, std::string_view type_name) {
  return asker.world().single_of(type_name);
}

namespace reflect {

namespace {
// Resolves a node path once every node of the file exists; a missing node is an error at
// the place the path was read.
void defer_node(LoadContext& ctx, std::string path, std::function<void(Node*)> resolve) {
  // The base node and the pointer are copied because the reader will have moved on by the time
  // this runs; ctx is held by address, so it must outlive its deferred calls.
  ctx.defer([c = &ctx, base = ctx.current_node, where = ctx.pointer, path = std::move(path), resolve = std::move(resolve)] {
    Node* n = c->find_node(base, path);
    if (!n) {
      const std::string keep = c->pointer;
      c->pointer = where;
      c->error(fmt::format("no node at path \"{}\"", path));
      c->pointer = keep;
    }
    // Runs with null after a failed lookup too, so the target ends up empty instead of keeping an
    // earlier value.
    resolve(n);
  });
}
}  // namespace

void read_value(Ref<Node>& out, const json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string()) {
    ctx.error(fmt::format("expected a node path, found {}", j.type_name()));
    return;
  }
  // The address is written to later, so the reference must neither move nor die before the
  // deferred calls have run.
  Ref<Node>* slot = &out;
  defer_node(ctx, j.get<std::string>(), [slot](Node* n) { *slot = Ref<Node>(n); });
}

void read_component_ref(const json& j, LoadContext& ctx, std::function<void(Node*)> resolve) {
  // Null names no node, so there is nothing to wait for and the reference is cleared at once.
  if (j.is_null()) {
    resolve(nullptr);
    return;
  }
  std::string path;
  if (j.is_string()) path = j.get<std::string>();
  else if (j.is_object() && j.contains("node") && j["node"].is_string()) path = j["node"].get<std::string>();
  else {
    ctx.error(fmt::format("expected a node path for a component reference, found {}", j.type_name()));
    return;
  }
  defer_node(ctx, std::move(path), std::move(resolve));
}

void read_value(Event& out, const json& j, LoadContext& ctx) {
  if (!is_array(j, ctx)) return;
  out.bindings.clear();
  // Sized once, before any element is read: reading a node keeps the address of the element's
  // field, and growing the vector later would leave it dangling. An entry skipped below stays a
  // default binding, so indices still match the JSON array.
  out.bindings.resize(j.size());
  const std::string base = ctx.pointer;
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.pointer = child_pointer(base, i);
    const json& b = j[i];
    if (!b.is_object() || !b.contains("node") || !b.contains("type") || !b.contains("method")) {
      ctx.error("a binding needs \"node\", \"type\" and \"method\"");
      continue;
    }
    Binding& slot = out.bindings[i];
    read_value(slot.type, b["type"], ctx);
    read_value(slot.method, b["method"], ctx);
    if (b.contains("arg")) {
      const json& a = b["arg"];
      if (a.is_boolean()) slot.arg = a.get<bool>();
      else if (a.is_number_integer()) {
        int i = 0;
        read_value(i, a, ctx);
        slot.arg = i;
      }
      else if (a.is_number()) {
        float f = 0;
        if (read_number(a, ctx, f)) slot.arg = f;
      }
      else if (a.is_string()) slot.arg = a.get<std::string>();
      else if (!a.is_null()) ctx.error("a binding argument must be a number, a bool or a string");
    }
    // Only queues the lookup, so slot.node is filled after this function returns; the path text is
    // stored right away.
    read_value(slot.node, b["node"], ctx);
    if (b["node"].is_string()) slot.path = b["node"].get<std::string>();
  }
  ctx.pointer = base;
}

}  // namespace reflect
}  // namespace eng
