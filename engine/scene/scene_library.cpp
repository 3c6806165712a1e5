// Scene files: reading, validating and building node trees; the scene index; prefabs.
#include "engine/scene/scene_library.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace eng {

using nlohmann::json;

std::string LoadError::to_string() const {
  return fmt::format("{}: at {}: {}", file, pointer.empty() ? "/" : pointer, reason);
}

SceneLibrary::SceneLibrary(std::filesystem::path scenes_dir, std::filesystem::path prefabs_dir)
    : scenes_dir_(std::move(scenes_dir)), prefabs_dir_(std::move(prefabs_dir)) {}

namespace {

// Parses JSON text; a syntax error is reported with its line and column.
std::optional<json> parse_json(std::string_view text, const std::string& label, std::vector<LoadError>& errors) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') ++line, col = 1;
      else ++col;
    }
    errors.push_back({label, fmt::format("line {}, column {}", line, col), "not valid JSON"});
    return std::nullopt;
  }
}

std::optional<json> read_json_file(const std::filesystem::path& file, std::vector<LoadError>& errors) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.push_back({file.string(), "", "cannot open the file"});
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parse_json(ss.str(), file.string(), errors);
}

}  // namespace

std::vector<LoadError> SceneLibrary::load_index() {
  std::vector<LoadError> errors;
  const auto file = scenes_dir_ / "index.json";
  auto j = read_json_file(file, errors);
  if (!j) return errors;
  if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array()) {
    errors.push_back({file.string(), "/scenes", "expected an array of scene names"});
    return errors;
  }
  names_.clear();
  const json& list = (*j)["scenes"];
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_string()) errors.push_back({file.string(), fmt::format("/scenes/{}", i), "expected a scene name"});
    else names_.push_back(list[i].get<std::string>());
  }
  return errors;
}

int SceneLibrary::index_of(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

std::filesystem::path SceneLibrary::scene_file(std::string_view name) const {
  return scenes_dir_ / (std::string(name) + ".json");
}

namespace {

class Builder {
 public:
  Builder(World& world, std::string file, std::filesystem::path prefabs) : world_(world), prefabs_(std::move(prefabs)) {
    ctx_.file = std::move(file);
  }

  LoadContext& ctx() { return ctx_; }

  void fail(const std::string& pointer, std::string_view reason) {
    const std::string keep = ctx_.pointer;
    ctx_.pointer = pointer;
    ctx_.error(reason);
    ctx_.pointer = keep;
  }

  // Builds one node description under parent. depth guards prefab cycles.
  Node* node(const json& j, Node& parent, const std::string& ptr, int depth) {
    if (!j.is_object()) {
      fail(ptr, "a node must be an object");
      return nullptr;
    }
    static const char* kKeys[] = {"name", "active", "position", "rotation", "scale", "rect", "components", "children", "prefab"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) fail(ptr + "/" + it.key(), "unknown node key");
    }
    Node* n = nullptr;
    if (j.contains("prefab")) {
      if (!j["prefab"].is_string()) {
        fail(ptr + "/prefab", "expected a prefab name");
        return nullptr;
      }
      n = prefab(j["prefab"].get<std::string>(), parent, ptr + "/prefab", depth);
      if (!n) return nullptr;
    } else {
      if (!j.contains("name") || !j["name"].is_string()) {
        fail(ptr + "/name", "a node needs a name (a string)");
        return nullptr;
      }
      n = parent.add_child(std::make_unique<Node>(world_, j["name"].get<std::string>()));
    }
    if (j.contains("name")) {
      if (j["name"].is_string()) n->set_name(j["name"].get<std::string>());
      else fail(ptr + "/name", "expected a string");
    }
    ctx_.current_node = n;
    auto read = [&](const char* key, auto& value) {
      if (!j.contains(key)) return false;
      ctx_.pointer = ptr + "/" + key;
      reflect::read_value(value, j[key], ctx_);
      return true;
    };
    bool active = true;
    if (read("active", active)) n->set_active(active);
    Vec3 pos = n->local_position();
    if (read("position", pos)) n->set_local_position(pos);
    float rot = n->local_rotation();
    if (read("rotation", rot)) n->set_local_rotation(rot);
    Vec3 scale = n->local_scale();
    if (j.contains("scale")) {
      const json& s = j["scale"];
      ctx_.pointer = ptr + "/scale";
      if (s.is_number()) scale = {s.get<float>(), s.get<float>(), 1};
      else {
        scale.z = 1;
        reflect::read_value(scale, s, ctx_);
        if (s.is_array() && s.size() == 2) scale.z = 1;
      }
      n->set_local_scale(scale);
    }
    if (j.contains("rect")) {
      const json& r = j["rect"];
      RectData rect = n->has_rect() ? n->rect() : RectData{};
      if (!r.is_object()) fail(ptr + "/rect", "expected {\"size\": [w, h], \"pivot\": [x, y]}");
      else {
        ctx_.pointer = ptr + "/rect/size";
        if (r.contains("size")) reflect::read_value(rect.size, r["size"], ctx_);
        ctx_.pointer = ptr + "/rect/pivot";
        if (r.contains("pivot")) reflect::read_value(rect.pivot, r["pivot"], ctx_);
        n->set_rect(rect);
      }
    }
    if (j.contains("components")) components(j["components"], *n, ptr + "/components", j.contains("prefab"));
    if (j.contains("children")) {
      const json& ch = j["children"];
      if (!ch.is_array()) fail(ptr + "/children", "expected an array of nodes");
      else
        for (size_t i = 0; i < ch.size(); ++i) node(ch[i], *n, fmt::format("{}/children/{}", ptr, i), depth);
    }
    return n;
  }

  // On a prefab instance (override), a listed component that the prefab already has gets
  // its fields set instead of a second copy.
  void components(const json& list, Node& n, const std::string& ptr, bool override) {
    if (!list.is_array()) {
      fail(ptr, "expected an array of components");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string cptr = fmt::format("{}/{}", ptr, i);
      const json& c = list[i];
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        fail(cptr, "a component needs a \"type\" (a string)");
        continue;
      }
      const std::string type = c["type"].get<std::string>();
      const TypeInfo* info = world_.registry().find(type);
      if (!info) {
        fail(cptr + "/type", fmt::format("unknown component type \"{}\"", type));
        continue;
      }
      Component* comp = override ? n.get_component(type) : nullptr;
      if (!comp) comp = n.attach_component(info->create());
      ctx_.current_node = &n;
      for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        ctx_.pointer = cptr + "/" + key;
        if (key == "enabled") {
          bool on = true;
          reflect::read_value(on, it.value(), ctx_);
          comp->set_enabled(on);
          continue;
        }
        const FieldInfo* f = info->find_field(key);
        if (!f) {
          ctx_.error(fmt::format("{} has no field \"{}\"", type, key));
          continue;
        }
        if (f->state) {
          ctx_.error(fmt::format("{}.{} is kept by the game as it runs; a scene may not set it", type, key));
          continue;
        }
        f->read(*comp, it.value(), ctx_);
      }
    }
  }

  Node* prefab(const std::string& name, Node& parent, const std::string& ptr, int depth) {
    if (depth > 16) {
      fail(ptr, "prefabs nested too deeply (a prefab that contains itself?)");
      return nullptr;
    }
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
      fail(ptr, fmt::format("bad prefab name \"{}\"", name));
      return nullptr;
    }
    const auto file = prefabs_ / (name + ".json");
    if (!std::filesystem::is_regular_file(file)) {
      fail(ptr, fmt::format("no prefab \"{}\" ({})", name, file.string()));
      return nullptr;
    }
    std::vector<LoadError> errs;
    std::optional<json> pj = read_json_file(file, errs);
    if (!pj) {
      for (auto& e : errs) fail(ptr, fmt::format("prefab \"{}\": {} ({})", name, e.reason, e.pointer));
      return nullptr;
    }
    return node(*pj, parent, fmt::format("{}({})", ptr, name), depth + 1);
  }

 private:
  World& world_;
  std::filesystem::path prefabs_;
  LoadContext ctx_;
};

std::vector<LoadError> split_errors(const LoadContext& ctx) {
  std::vector<LoadError> out;
  for (auto& e : ctx.errors) {
    const size_t bar = e.find('|');
    out.push_back({ctx.file, e.substr(0, bar), bar == std::string::npos ? e : e.substr(bar + 1)});
  }
  return out;
}

}  // namespace

std::vector<LoadError> SceneLibrary::build_text(World& world, std::string_view label, std::string_view text, Node& parent,
                                                std::vector<Node*>* built) {
  std::vector<LoadError> parse_errors;
  std::optional<json> parsed = parse_json(text, std::string(label), parse_errors);
  if (!parsed) return parse_errors;
  const json& j = *parsed;
  Node staging(world, "");
  Builder b(world, std::string(label), prefabs_dir_);
  LoadContext& ctx = b.ctx();
  ctx.find_node = [&staging, &world](Node* base, std::string_view path) -> Node* {
    if (path.empty()) return base;
    if (path.front() == '/') {
      Node* n = staging.find(path.substr(1));
      if (n && n != &staging) return n;
      return world.find(path);  // a node kept across loads
    }
    return base ? base->find(path) : nullptr;
  };
  const json* nodes = nullptr;
  json single;
  if (j.is_object() && j.contains("nodes")) {
    if (!j["nodes"].is_array()) b.fail("/nodes", "expected an array of nodes");
    else nodes = &j["nodes"];
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "nodes" && it.key() != "name") b.fail("/" + it.key(), "unknown scene key");
  } else if (j.is_object()) {
    single = json::array({j});  // a prefab file: one node
    nodes = &single;
  } else {
    b.fail("", "expected a scene object with \"nodes\", or a node");
  }
  if (nodes)
    for (size_t i = 0; i < nodes->size(); ++i)
      b.node((*nodes)[i], staging, nodes == &single ? "" : fmt::format("/nodes/{}", i), 0);
  // Resolve references once every node of the file exists.
  for (size_t i = 0; i < ctx.deferred.size(); ++i) ctx.deferred[i]();
  std::vector<LoadError> errors = split_errors(ctx);
  if (!errors.empty()) return errors;  // staging and everything built dies here
  while (staging.child_count() > 0) {
    Node* top = parent.add_child(staging.detach_child(staging.child(0)));
    if (built) built->push_back(top);
  }
  return {};
}

std::vector<LoadError> SceneLibrary::build_file(World& world, const std::filesystem::path& file, Node& parent,
                                                std::vector<Node*>* built) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {{file.string(), "", "cannot open the file"}};
  std::stringstream ss;
  ss << in.rdbuf();
  return build_text(world, file.string(), ss.str(), parent, built);
}

std::vector<LoadError> SceneLibrary::build_scene(World& world, std::string_view name, Node& parent) {
  if (index_of(name) < 0) return {{scene_file(name).string(), "", fmt::format("\"{}\" is not a scene of the index", name)}};
  return build_file(world, scene_file(name), parent);
}

Node* SceneLibrary::instantiate_prefab(World& world, std::string_view name, Node& parent) {
  std::vector<Node*> built;
  auto errors = build_file(world, prefabs_dir_ / (std::string(name) + ".json"), parent, &built);
  for (auto& e : errors) world.log().error(e.to_string());
  if (!errors.empty() || built.empty()) return nullptr;
  if (parent.active_in_hierarchy())
    for (Node* n : built) world.activate_tree(*n);
  return built.front();
}

}  // namespace eng
