// Scene files: reading, validating and building node trees; the scene index; prefabs.
#include "engine/scene/scene_library.h"

#include <algorithm>

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/tree/component.h"
#include "engine/core/log.h"
#include "engine/tree/reflect.h"
#include "engine/tree/world.h"

namespace eng {

using nlohmann::json;

// Turns scene and prefab JSON into node trees, and reports mistakes as a file, a place in it and a
// reason. Text is parsed first, then a Builder walks the document and creates nodes under a
// temporary staging node, collecting errors as it goes. Once deferred references have been
// resolved, the nodes move to the caller's parent if there were no errors; otherwise they are
// destroyed with staging. build_scene accepts only names that load_index has read, so the index
// has to be loaded before it. first_sprites reads the same files but builds nothing.
std::string LoadError::to_string() const {
  return fmt::format("{}: at {}: {}", file, pointer.empty() ? "/" : pointer, reason);
}

SceneLibrary::SceneLibrary(std::filesystem::path scenes_dir, std::filesystem::path prefabs_dir)
    : scenes_dir_(std::move(scenes_dir)), prefabs_dir_(std::move(prefabs_dir)) {}

namespace {

// How deep the JSON of one file may nest. A node level takes two (the node and its
// "children"), so this leaves room for kMaxTreeDepth levels of nodes with nested values.
constexpr int kMaxJsonDepth = 2 * kMaxTreeDepth + 56;

// Line and column (from 1) of a byte offset into text.
std::string line_column(std::string_view text, size_t offset) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line, col = 1;
    else ++col;
  }
  return fmt::format("line {}, column {}", line, col);
}

// Where the JSON of text first nests deeper than kMaxJsonDepth (brackets inside strings do
// not count); npos when it never does.
size_t too_deep_at(std::string_view text) {
  // A second scan over the raw text, needed because DomReader knows that the limit was passed but
  // not at which offset. It returns the offset of the first bracket beyond the limit.
  int depth = 0;
  bool in_string = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets after it are still taken as text.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Builds the document like the library's own parser, but a syntax error, a number too large
// for a double or a nesting too deep stops it with a position instead of an exception.
class DomReader : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  // The false turns off the base parser's exceptions, so that errors come back as a failed parse.
  explicit DomReader(json& out) : json_sax_dom_parser(out, false) {}
  // These functions hide those of the base, which are not virtual. They take effect because
  // sax_parse is a template on the handler's type, so the reader must be passed as a DomReader.
  // Returning false stops the parse at once.
  bool start_object(std::size_t n) { return deeper() && json_sax_dom_parser::start_object(n); }
  bool start_array(std::size_t n) { return deeper() && json_sax_dom_parser::start_array(n); }
  bool end_object() {
    // Leaving a value gives its level back, so siblings do not add up: [[], []] reaches depth 2,
    // not 3.
    --depth_;
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    // Only records the failure; parse_json turns it into a LoadError once the parser has stopped.
    failed_at = position;
    token_size = token.size();
    reason = ex.what();
    return false;
  }

  std::optional<size_t> failed_at;
  std::string reason;
  size_t token_size = 0;
  bool too_deep = false;

 private:
  bool deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    too_deep = true;
    return false;
  }
  int depth_ = 0;
};

// Parses JSON text; every failure is reported with its line and column, never thrown.
std::optional<json> parse_json(std::string_view text, const std::string& label, std::vector<LoadError>& errors) {
  json out;
  DomReader reader(out);
  bool ok = false;
  try {
    // The last argument asks for strict parsing: anything but white space after the first value is
    // an error.
    ok = json::sax_parse(text, &reader, json::input_format_t::json, true);
  } catch (const json::exception& e) {  // the reader stops every known failure; belt and braces
    errors.push_back({label, "", fmt::format("not valid JSON: {}", e.what())});
    return std::nullopt;
  }
  if (ok) return out;
  // A stop for depth comes from start_object or start_array returning false, which does not go
  // through parse_error, so failed_at is empty and the place has to be found from the text.
  if (reader.too_deep) {
    const size_t at = too_deep_at(text);
    errors.push_back({label, at == std::string_view::npos ? std::string() : line_column(text, at),
                      fmt::format("values nested more than {} levels deep", kMaxJsonDepth)});
  } else if (reader.failed_at) {
    // The library counts the offending character as read: point at it, or at the start of
    // a number too large.
    const bool overflow = reader.reason.find("number overflow") != std::string::npos;
    // For a number the reported position is just past its text, so its whole length is taken off:
    // position 10 with the token 1e999 points at offset 5. Other errors step back one byte. The
    // next line keeps the result from going below 0.
    const size_t back = overflow ? reader.token_size : 1;
    const size_t at = *reader.failed_at >= back ? *reader.failed_at - back : 0;
    errors.push_back({label, line_column(text, at),
                      overflow ? "not valid JSON: a number too large for a double" : "not valid JSON"});
  } else {
    errors.push_back({label, "", "not valid JSON"});
  }
  return std::nullopt;
}

// Binary mode keeps the bytes as they are on disk, so that no line-end conversion shifts the
// reported positions. An empty file gives empty text, which parse_json then reports as not valid
// JSON.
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
  // The old names are dropped only now, when the file is known to hold a list; every earlier
  // return leaves them as they were. A bad entry below is reported and skipped while the rest are
  // still taken, so errors and usable names can come back together.
  names_.clear();
  const json& list = (*j)["scenes"];
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_string()) errors.push_back({file.string(), fmt::format("/scenes/{}", i), "expected a scene name"});
    else names_.push_back(list[i].get<std::string>());
  }
  return errors;
}

namespace {

// Collects what first_sprites() finds under one node description.
class SpriteWalk {
 public:
  SpriteWalk(const std::filesystem::path& prefabs, std::vector<std::string>& out) : prefabs_(prefabs), out_(out) {}

  // Visits the node's components before its children, and in both cases the prefab's part before
  // the instance's own, so the names come out in roughly the order in which Builder would create
  // their owners.
  void node(const json& j, int prefab_depth, int tree_depth) {
    if (!j.is_object() || tree_depth >= kMaxTreeDepth) return;
    std::optional<json> prefab;
    if (auto p = j.find("prefab"); p != j.end() && p->is_string()) {
      prefab = read_prefab(p->get<std::string>(), prefab_depth);
      // An instance whose prefab cannot be read is skipped whole, with its own components and
      // children.
      if (!prefab || !prefab->is_object()) return;
    }
    // The instance's own "active" wins over the prefab root's.
    const json* active = j.contains("active") ? &j["active"] : prefab && prefab->contains("active") ? &(*prefab)["active"] : nullptr;
    // An inactive node hides everything below it, so the walk does not go down into it.
    if (active && active->is_boolean() && !active->get<bool>()) return;
    // Both parts are read without merging them: if the prefab names sprite "a" and the instance
    // replaces it with "b", both end up in the list.
    const json* parts[] = {prefab ? &*prefab : nullptr, &j};
    for (const json* part : parts) {
      if (!part) continue;
      if (auto c = part->find("components"); c != part->end() && c->is_array())
        for (const json& component : *c) this->component(component);
    }
    for (const json* part : parts) {
      if (!part) continue;
      // Below an instance the prefab depth grows by one, which is what ends the walk through a
      // prefab that contains itself.
      if (auto ch = part->find("children"); ch != part->end() && ch->is_array())
        for (const json& child : *ch) node(child, prefab ? prefab_depth + 1 : prefab_depth, tree_depth + 1);
    }
  }

 private:
  void component(const json& c) {
    if (!c.is_object()) return;
    if (auto e = c.find("enabled"); e != c.end() && e->is_boolean() && !e->get<bool>()) return;
    auto sprite = c.find("sprite");
    if (sprite == c.end() || !sprite->is_string()) return;
    std::string name = sprite->get<std::string>();
    // A name already in the list is not added again, so each sprite keeps the place where it was
    // first met.
    if (!name.empty() && std::find(out_.begin(), out_.end(), name) == out_.end()) out_.push_back(std::move(name));
  }

  std::optional<json> read_prefab(const std::string& name, int depth) {
    // The same depth and name limits as in Builder::prefab, so a name refused there is not opened
    // here either.
    if (depth > 16 || name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
      return std::nullopt;
    // Load errors are dropped: a missing or broken prefab merely adds nothing to the list.
    std::vector<LoadError> ignored;
    return read_json_file(prefabs_ / (name + ".json"), ignored);
  }

  const std::filesystem::path& prefabs_;
  std::vector<std::string>& out_;
};

}  // namespace

std::vector<std::string> SceneLibrary::first_sprites(std::string_view scene) const {
  std::vector<std::string> out;
  std::vector<LoadError> ignored;
  // An unreadable scene gives an empty list, not an error, so an empty result does not prove that
  // the scene has no sprites.
  std::optional<json> j = read_json_file(scene_file(scene), ignored);
  if (!j || !j->is_object()) return out;
  auto nodes = j->find("nodes");
  if (nodes == j->end() || !nodes->is_array()) return out;
  SpriteWalk walk(prefabs_dir_, out);
  try {
    for (const json& n : *nodes) walk.node(n, 0, 0);
  } catch (const json::exception&) {
    // A value of an unexpected kind: what was found so far stands.
  }
  return out;
}

// Returns the position in the index, the first one if a name is listed twice, or -1 if it is not
// there.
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

  // The JSON location of what is being read: one string for the whole walk, which each level
  // lengthens on the way down and gives back on the way up.
  class Step {
   public:
    // The old length is kept before the new part is appended. With path_ at "/nodes", a step of
    // "/{}" and 3 makes it "/nodes/3", and the destructor cuts it back to 6 characters. Steps must
    // therefore end in the reverse order of their creation, as block scope ensures, and each one
    // needs a name to live to the end of its block.
    template <class... Args>
    Step(Builder& b, fmt::format_string<Args...> format, Args&&... args) : b_(b), keep_(b.path_.size()) {
      fmt::format_to(std::back_inserter(b.path_), format, std::forward<Args>(args)...);
    }
    ~Step() { b_.path_.resize(keep_); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    Builder& b_;
    size_t keep_;
  };

  // An error at the current location.
  void fail(std::string_view reason) {
    // ctx_.pointer is a copy of path_ and does not follow it, so it is also refreshed before every
    // value that is read through ctx_.
    ctx_.pointer = path_;
    ctx_.error(reason);
  }
  // An error at the current location plus one key.
  void fail_at(std::string_view key, std::string_view reason) {
    Step step(*this, "/{}", key);
    fail(reason);
  }

  // Builds one node description (found at the current location) under parent. prefab_depth
  // guards prefab cycles; tree_depth is the node's level below the file's top.
  Node* node(const json& j, Node& parent, int prefab_depth, int tree_depth) {
    // Returns null when no node can be made. Most other mistakes are recorded and the walk goes
    // on, so one load can report many of them. A node left half set up by this does not reach the
    // caller's parent, because build_text discards everything after any error.
    if (!j.is_object()) {
      fail("a node must be an object");
      return nullptr;
    }
    if (tree_depth >= kMaxTreeDepth) {
      fail(fmt::format("nodes nested more than {} levels deep", kMaxTreeDepth));
      return nullptr;
    }
    static const char* kKeys[] = {"name", "active", "position", "rotation", "scale", "rect", "components", "children", "prefab"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) fail_at(it.key(), "unknown node key");
    }
    Node* n = nullptr;
    if (j.contains("prefab")) {
      Step step(*this, "/prefab");
      if (!j["prefab"].is_string()) {
        fail("expected a prefab name");
        return nullptr;
      }
      n = prefab(j["prefab"].get<std::string>(), parent, prefab_depth, tree_depth);
      // No message here: prefab() has already recorded why it failed.
      if (!n) return nullptr;
    } else {
      // Only a plain node must have a name. A prefab instance may leave it out and keeps the name
      // of the prefab's root.
      if (!j.contains("name") || !j["name"].is_string()) {
        fail_at("name", "a node needs a name (a string)");
        return nullptr;
      }
      n = parent.add_child(std::make_unique<Node>(world_, j["name"].get<std::string>()));
    }
    if (j.contains("name")) {
      if (j["name"].is_string()) n->set_name(j["name"].get<std::string>());
      else fail_at("name", "expected a string");
    }
    // Set after the prefab is built, because building it goes through this function again and can
    // leave current_node at a node inside the prefab.
    ctx_.current_node = n;
    // Reports whether the key was there, so a setter runs only for keys the file gives. On an
    // instance, a position, rotation or scale that is left out therefore stays as the prefab set
    // it.
    auto read = [&](const char* key, auto& value) {
      if (!j.contains(key)) return false;
      Step step(*this, "/{}", key);
      ctx_.pointer = path_;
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
      Step step(*this, "/scale");
      ctx_.pointer = path_;
      // One number scales x and y alike and leaves depth alone: 2 becomes (2, 2, 1).
      if (s.is_number()) {
        float f = 1;
        reflect::read_value(f, s, ctx_);
        scale = {f, f, 1};
      } else {
        // A prefab's z scale does not carry over to an instance that gives its own. The check
        // after the read makes sure that a two-value scale ends with z = 1: [2, 3] over a prefab
        // scale of (4, 4, 5) gives (2, 3, 1).
        scale.z = 1;
        reflect::read_value(scale, s, ctx_);
        if (s.is_array() && s.size() == 2) scale.z = 1;
      }
      n->set_local_scale(scale);
    }
    if (j.contains("rect")) {
      const json& r = j["rect"];
      // Starts from the rect the node already has, so an instance that gives only "pivot" keeps
      // the prefab's size.
      RectData rect = n->has_rect() ? n->rect() : RectData{};
      Step step(*this, "/rect");
      if (!r.is_object()) fail("expected {\"size\": [w, h], \"pivot\": [x, y]}");
      else {
        for (const auto& [key, slot] : {std::pair{"size", &rect.size}, std::pair{"pivot", &rect.pivot}}) {
          if (!r.contains(key)) continue;
          Step inner(*this, "/{}", key);
          ctx_.pointer = path_;
          reflect::read_value(*slot, r[key], ctx_);
        }
        n->set_rect(rect);
      }
    }
    if (j.contains("components")) {
      Step step(*this, "/components");
      // Components are set up before the children are built, and on an instance they may change
      // those that came with the prefab.
      components(j["components"], *n, j.contains("prefab"));
    }
    if (j.contains("children")) {
      const json& ch = j["children"];
      Step step(*this, "/children");
      if (!ch.is_array()) fail("expected an array of nodes");
      else
        for (size_t i = 0; i < ch.size(); ++i) {
          Step child(*this, "/{}", i);
          // The result is not needed: a child that fails has recorded its error, and its siblings
          // are still read. On an instance these children are added to those of the prefab.
          node(ch[i], *n, prefab_depth, tree_depth + 1);
        }
    }
    return n;
  }

  // On a prefab instance (override), a listed component that the prefab already has gets
  // its fields set instead of a second copy.
  void components(const json& list, Node& n, bool override) {
    if (!list.is_array()) {
      fail("expected an array of components");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      Step at(*this, "/{}", i);
      const json& c = list[i];
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        fail("a component needs a \"type\" (a string)");
        continue;
      }
      const std::string type = c["type"].get<std::string>();
      const TypeInfo* info = world_.registry().find(type);
      if (!info) {
        fail_at("type", fmt::format("unknown component type \"{}\"", type));
        continue;
      }
      // On a plain node, two entries of one type make two components. On an instance, the second
      // entry finds the component that the first one found or made, and sets fields on it.
      Component* comp = override ? n.get_component(type) : nullptr;
      if (!comp) {
        std::unique_ptr<Component> made = create_component(*info);
        if (!made) {
          fail_at("type", fmt::format("\"{}\" is not a component type", type));
          continue;
        }
        // The component is attached before its fields are read, so those reads work on a component
        // that already belongs to its node.
        comp = n.attach_component(std::move(made));
      }
      ctx_.current_node = &n;
      for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        Step field(*this, "/{}", key);
        ctx_.pointer = path_;
        // Handled apart from the fields because it goes through set_enabled and is not looked up
        // in the type's field list.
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
        // Fields marked as state are refused, though they exist in the type, so a scene cannot
        // start with a value that belongs to the running game.
        if (f->state) {
          ctx_.error(fmt::format("{}.{} is kept by the game as it runs; a scene may not set it", type, key));
          continue;
        }
        f->read(*comp, it.value(), ctx_);
      }
    }
  }

  // The current location is the instance's "prefab" key.
  Node* prefab(const std::string& name, Node& parent, int prefab_depth, int tree_depth) {
    // Nodes at the top of a file start at depth 0 and each prefab file adds one. A prefab that
    // contains itself therefore ends here with an error at depth 17, if the limit on node levels
    // has not stopped it before.
    if (prefab_depth > 16) {
      fail("prefabs nested too deeply (a prefab that contains itself?)");
      return nullptr;
    }
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
      fail(fmt::format("bad prefab name \"{}\"", name));
      return nullptr;
    }
    const auto file = prefabs_ / (name + ".json");
    // Checked before reading so that a missing prefab gets a message with its name, at the place
    // that asked for it.
    if (!std::filesystem::is_regular_file(file)) {
      fail(fmt::format("no prefab \"{}\" ({})", name, file.string()));
      return nullptr;
    }
    std::vector<LoadError> errs;
    std::optional<json> pj = read_json_file(file, errs);
    if (!pj) {
      // The error is placed at the instance in the outer file; the line and column inside the
      // prefab file go in brackets after the reason.
      for (auto& e : errs) fail(fmt::format("prefab \"{}\": {} ({})", name, e.reason, e.pointer));
      return nullptr;
    }
    // Marks in the location that what follows is inside another file, as in
    // /nodes/0/prefab(door)/children/1.
    Step inside(*this, "({})", name);
    // tree_depth is passed on unchanged because the prefab's root stands in the place of the
    // instance and is not a level below it. The file must describe a single node, as node()
    // accepts no "nodes" key.
    return node(*pj, parent, prefab_depth + 1, tree_depth);
  }

 private:
  World& world_;
  std::filesystem::path prefabs_;
  LoadContext ctx_;
  std::string path_;
};

// Each recorded error is one string, split at its first '|' into place and reason; later bars stay
// in the reason. Without a bar, the whole text is used for both.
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
  // Everything is built under this nameless node, so the caller's parent is not touched until the
  // whole file is known to be good.
  Node staging(world, "");
  Builder b(world, std::string(label), prefabs_dir_);
  LoadContext& ctx = b.ctx();
  // A path with a leading '/' is looked up among the new nodes first, so a node of this file wins
  // over one with the same path already in the world. Other paths start from base, and an empty
  // path means base itself. Staging is not accepted as a result, since it does not outlive this
  // call.
  ctx.find_node = [&staging, &world](Node* base, std::string_view path) -> Node* {
    if (path.empty()) return base;
    if (path.front() == '/') {
      Node* n = staging.find(path.substr(1));
      if (n && n != &staging) return n;
      return world.find(path);  // a node kept across loads
    }
    return base ? base->find(path) : nullptr;
  };
  // Whatever the JSON library throws on a value it cannot convert becomes an error at the
  // place being read, like any other.
  try {
    // The "nodes" key is what tells a scene from a file that describes one node.
    if (j.is_object() && j.contains("nodes")) {
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "nodes" && it.key() != "name") b.fail_at(it.key(), "unknown scene key");
      const json& nodes = j["nodes"];
      Builder::Step step(b, "/nodes");
      if (!nodes.is_array()) b.fail("expected an array of nodes");
      else
        for (size_t i = 0; i < nodes.size(); ++i) {
          Builder::Step at(b, "/{}", i);
          b.node(nodes[i], staging, 0, 0);
        }
    } else if (j.is_object()) {
      b.node(j, staging, 0, 0);  // a prefab file: one node
    } else {
      b.fail("expected a scene object with \"nodes\", or a node");
    }
    // Resolve references once every node of the file exists.
    for (size_t i = 0; i < ctx.deferred.size(); ++i) ctx.deferred[i]();
  } catch (const json::exception& e) {
    // Since the exception leaves the walk, the rest of the file is not read and its mistakes are
    // not reported this time.
    ctx.error(fmt::format("cannot read this value: {}", e.what()));
  }
  std::vector<LoadError> errors = split_errors(ctx);
  if (!errors.empty()) return errors;  // staging and everything built dies here
  // Detaching child 0 moves the next one into its place, so the loop empties staging and keeps the
  // order of the file. Only these top nodes go into built, not the ones below them.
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
  // A scene that is not in the index is refused even if its file exists. build_file has no such
  // check.
  if (index_of(name) < 0) return {{scene_file(name).string(), "", fmt::format("\"{}\" is not a scene of the index", name)}};
  return build_file(world, scene_file(name), parent);
}

Node* SceneLibrary::instantiate_prefab(World& world, std::string_view name, Node& parent) {
  std::vector<Node*> built;
  // Errors are logged here because the caller only gets a node or null. After an error nothing has
  // been added to parent.
  auto errors = build_file(world, prefabs_dir_ / (std::string(name) + ".json"), parent, &built);
  for (auto& e : errors) world.log().error(e.to_string());
  if (!errors.empty() || built.empty()) return nullptr;
  // Activation waits until the prefab is complete, its references are resolved and it hangs under
  // parent. Under an inactive parent it is left out. A file with several top nodes has all of them
  // activated, though only the first is returned.
  if (parent.active_in_hierarchy())
    for (Node* n : built) world.activate_tree(*n);
  return built.front();
}

}  // namespace eng
