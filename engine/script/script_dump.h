// JSON pictures of the running world for the automation language's `dump`: the node tree, or
// one node, with every component and the values of its reflected fields.
#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/value.h"

namespace eng {

class World;
class Node;

// A field value: numbers, bools and strings as themselves, vectors and colours as arrays,
// references by path ("/A/B", "/A/B@Type") or null, lists as arrays.
nlohmann::ordered_json value_json(const Value& value);
// {"name", "path", "active", "active_in_hierarchy", "position", "screen", "rect",
//  "components": [{"type", "enabled", "fields": {...}}], "children": [...]}
nlohmann::ordered_json node_json(World& world, const Node& node);
// {"scene", "frame", "nodes": [...], "kept": [...]}
nlohmann::ordered_json world_json(World& world);

}  // namespace eng
