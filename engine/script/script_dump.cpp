// JSON of nodes, components and field values for `dump`.
#include "engine/script/script_dump.h"

#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/script/gestures.h"
#include "engine/ui/camera.h"

namespace eng {

using json = nlohmann::ordered_json;

json value_json(const Value& value) {
  struct Visitor {
    json operator()(std::monostate) const { return nullptr; }
    json operator()(int i) const { return i; }
    // The float widens to double, so 0.1f is printed as 0.10000000149011612.
    json operator()(float f) const { return f; }
    json operator()(bool b) const { return b; }
    json operator()(const std::string& s) const { return s; }
    json operator()(Vec2 v) const { return json::array({v.x, v.y}); }
    json operator()(Vec3 v) const { return json::array({v.x, v.y, v.z}); }
    json operator()(Color c) const { return json::array({c.r, c.g, c.b, c.a}); }
    json operator()(const Ref<Node>& n) const { return n ? json(n->path()) : json(nullptr); }
    json operator()(const Ref<Component>& c) const {
      return c ? json(c->node().path() + "@" + std::string(c->type_name())) : json(nullptr);
    }
    json operator()(const ValueList& l) const {
      json a = json::array();
      for (const Value& v : l) a.push_back(value_json(v));
      return a;
    }
    // The ordered object keeps the record's field order. Fields with the same name share one key,
    // and the last value stays.
    json operator()(const ValueRecord& r) const {
      json o = json::object();
      for (const ValueField& f : r.fields) o[f.name] = value_json(f.value);
      return o;
    }
  };
  // Visitor must accept each alternative of the variant, so a new value type needs its own
  // overload here. Lists and records come back through value_json for their items.
  return std::visit(Visitor{}, value.v);
}

namespace {
// A binding without a node stays in the list with a null node, so the dump still shows it. The
// argument is written as text whatever its kind.
json bindings_json(const Event& e) {
  json a = json::array();
  for (const Binding& b : e.bindings)
    a.push_back({{"node", b.node ? json(b.node->path()) : json(nullptr)},
                 {"type", b.type},
                 {"method", b.method},
                 {"arg", arg_to_string(b.arg)}});
  return a;
}

json component_json(World& world, const Component& c) {
  json fields = json::object();
  // A component whose type is not in the registry is still listed, with an empty "fields" object.
  if (const TypeInfo* info = world.registry().find(c.type_name()))
    for (const FieldInfo& f : info->fields) {
      // Event fields are read through their own accessor and shown as bindings; the others go
      // through the plain getter.
      const Event* e = f.event ? f.event(c) : nullptr;
      fields[f.name] = e ? bindings_json(*e) : value_json(f.get(c));
    }
  return {{"type", std::string(c.type_name())}, {"enabled", c.enabled()}, {"fields", std::move(fields)}};
}
}  // namespace

json node_json(World& world, const Node& node) {
  json j = {{"name", node.name()},
            {"path", node.path()},
            {"active", node.active_self()},
            {"active_in_hierarchy", node.active_in_hierarchy()}};
  // This is the position relative to the parent, while "screen" below is where a press would land.
  const Vec3 p = node.local_position();
  j["position"] = json::array({p.x, p.y, p.z});
  // Without a main camera the "screen" key is left out, not set to null.
  if (Camera* cam = world.main_camera()) {
    const Vec2 s = screen_point(*cam, node);
    j["screen"] = json::array({s.x, s.y});
  }
  if (node.has_rect())
    j["rect"] = {{"size", json::array({node.rect().size.x, node.rect().size.y})},
                 {"pivot", json::array({node.rect().pivot.x, node.rect().pivot.y})}};
  json comps = json::array();
  // Components and children already marked for destruction are skipped, so the dump shows what
  // will remain.
  for (auto& c : node.components())
    if (!c->destroy_pending()) comps.push_back(component_json(world, *c));
  j["components"] = std::move(comps);
  json children = json::array();
  for (auto& ch : node.children())
    if (!ch->destroy_pending()) children.push_back(node_json(world, *ch));
  j["children"] = std::move(children);
  return j;
}

json world_json(World& world) {
  // Lists the children of a root, so the two root nodes themselves do not appear in the output.
  auto tops = [&](Node& root) {
    json a = json::array();
    for (auto& n : root.children())
      if (!n->destroy_pending()) a.push_back(node_json(world, *n));
    return a;
  };
  return {{"scene", world.active_scene_name()},
          {"frame", world.frame_count()},
          {"nodes", tops(world.scene_root())},
          {"kept", tops(world.kept_root())}};
}

}  // namespace eng
