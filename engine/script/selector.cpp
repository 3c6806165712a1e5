// Selectors: a small parser into a head and steps, then a resolver over the world's tree.
//
// The resolver keeps two kinds of failure apart: a selector that cannot be right whatever the
// world holds (bad syntax, an unknown type or field) throws at once; one that names nothing
// in the world as it is now (no such child, an empty reference, an index past the end) is
// "missing", which makes count say 0 and every other use fail with the reason.
#include "engine/script/selector.h"

#include <fmt/format.h>

#include <cctype>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/tree/world.h"
#include "engine/ui/button.h"

namespace eng {

namespace {

// One field=value condition from the braces of @Type{...}. Both halves stay text here; type_head
// looks the field up and compares the value.
struct Filter {
  std::string field, value;
};

// The kind decides which members mean something: Path fills path; Type fills name, filters and
// nth; Method fills name and arg.
struct Head {
  enum class Kind { Path, Type, Method } kind = Kind::Path;
  std::vector<std::string> path;  // node names from the top
  std::string name;               // type or method
  std::vector<Filter> filters;
  std::optional<size_t> nth;
  std::string arg;
  size_t end = 0;  // offset just past the head in the text
};

struct Step {
  enum class Kind { Field, Index, Component, Child, ChildIndex } kind;
  std::string name;
  size_t index = 0;
  size_t end = 0;  // offset just past this step
};

// call is set only by parse(true), which cannot return without it.
struct Parsed {
  Head head;
  std::vector<Step> steps;
  std::optional<MethodCall> call;
};

// The cast matters: std::isalnum is undefined for a negative char, which bytes above 127 can be.
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// An unquoted node name stops at white space or selector punctuation, so /Main Camera ends at the
// space and parse then rejects it; such a name needs quotes.
bool name_char(char c) {
  return !std::isspace(static_cast<unsigned char>(c)) && std::string_view("/.[]@#{}()\"").find(c) == std::string_view::npos;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // The whole text as a selector; with want_call, as a selector followed by ".Method(ARG)".
  Parsed parse(bool want_call) {
    Parsed p;
    if (s_.empty()) fail("empty selector");
    p.head = head();
    while (i_ < s_.size()) {
      // Kept so that a call can be cut off in front of its dot: in "/A/B.Go(1)" start is 4, which
      // gives the selector "/A/B", the method "Go" and the argument "1".
      const size_t start = i_;
      Step st{};
      if (eat('.')) {
        st.kind = Step::Kind::Field;
        st.name = ident("a field name after '.'");
        // Only a name followed by '(' is the method; earlier dotted names stay field steps, so
        // "/A.x.Go(1)" has the selector "/A.x". Without want_call the '(' is left unread and the
        // next round rejects it.
        if (want_call && peek('(')) {
          p.call = MethodCall{std::string(s_.substr(0, start)), st.name, bracketed('(', ')')};
          if (i_ != s_.size()) fail("expected the end after the method call");
          return p;
        }
      } else if (eat('[')) {
        st.kind = Step::Kind::Index;
        st.index = number("an index after '['");
        if (!eat(']')) fail("expected ']'");
      } else if (eat('@')) {
        st.kind = Step::Kind::Component;
        st.name = ident("a type name after '@'");
      } else if (eat('/')) {
        if (eat('#')) {
          st.kind = Step::Kind::ChildIndex;
          st.index = number("a child index after '/#'");
        } else {
          st.kind = Step::Kind::Child;
          st.name = node_name();
        }
      } else {
        fail(fmt::format("unexpected '{}'", s_[i_]));
      }
      st.end = i_;
      p.steps.push_back(std::move(st));
    }
    if (want_call) fail("expected SEL.Method(ARG)");
    return p;
  }

 private:
  [[noreturn]] void fail(std::string_view what) const {
    throw ScriptError(fmt::format("bad selector \"{}\": {} (at column {})", s_, what, i_ + 1));
  }
  bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  // Consumes only on a match, so callers can try one character after another from the same place.
  bool eat(char c) {
    if (!peek(c)) return false;
    ++i_;
    return true;
  }
  std::string ident(std::string_view what) {
    const size_t start = i_;
    while (i_ < s_.size() && ident_char(s_[i_])) ++i_;
    if (i_ == start) fail(fmt::format("expected {}", what));
    return std::string(s_.substr(start, i_ - start));
  }
  size_t number(std::string_view what) {
    const size_t start = i_;
    size_t v = 0;
    // Nine digits at most, so the value cannot overflow. A tenth digit stays unread and fails at
    // whatever is expected next: "[1234567890]" stops at the 0 with "expected ']'".
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) && i_ - start < 9)
      v = v * 10 + static_cast<size_t>(s_[i_++] - '0');
    if (i_ == start) fail(fmt::format("expected {}", what));
    return v;
  }
  // The caller must have seen the opening quote, since it is skipped unchecked. A backslash takes
  // the next character as it is, so \" gives a quote and \n gives a plain n.
  std::string quoted() {
    std::string out;
    ++i_;  // opening quote
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
      out += s_[i_++];
    }
    if (!eat('"')) fail("unterminated quote");
    return out;
  }
  std::string node_name() {
    if (peek('"')) return quoted();
    const size_t start = i_;
    while (i_ < s_.size() && name_char(s_[i_])) ++i_;
    if (i_ == start) fail("expected a node name after '/'");
    return std::string(s_.substr(start, i_ - start));
  }
  // A value up to one of the stop characters, or a quoted one.
  std::string value_until(std::string_view stops) {
    // A quote counts only as the first character; later ones are ordinary text. An unquoted value
    // may be empty, keeps its spaces and leaves the stop character for the caller to check.
    if (peek('"')) return quoted();
    const size_t start = i_;
    while (i_ < s_.size() && stops.find(s_[i_]) == std::string_view::npos) ++i_;
    return std::string(s_.substr(start, i_ - start));
  }
  // Text between open and close; a quoted text inside is taken whole.
  std::string bracketed(char open, char close) {
    if (!eat(open)) fail(fmt::format("expected '{}'", open));
    // Brackets do not nest: an unquoted text ends at the first closing one, so "Go(a(b))" reads
    // "a(b" and then fails on the leftover ')'. An argument holding ')' must be quoted.
    std::string v = value_until(std::string(1, close));
    if (!eat(close)) fail(fmt::format("expected '{}'", close));
    return v;
  }

  Head head() {
    Head h;
    if (eat('/')) {
      h.kind = Head::Kind::Path;
      h.path.push_back(node_name());
      // Takes every plain name into the head but leaves "/#" unread, because a child index is a
      // step: "/A/B/#2" becomes the path A, B and one ChildIndex step. A trailing '/' is left too,
      // and parse reports the missing name.
      while (peek('/') && i_ + 1 < s_.size() && s_[i_ + 1] != '#') {
        ++i_;
        h.path.push_back(node_name());
      }
    } else if (eat('@')) {
      h.kind = Head::Kind::Type;
      h.name = ident("a type name after '@'");
      if (eat('{')) {
        // Reads at least one filter, so empty braces are an error.
        do {
          Filter f;
          f.field = ident("a field name in '{...}'");
          if (!eat('=')) fail("expected '=' in '{field=value}'");
          f.value = value_until(",}");
          h.filters.push_back(std::move(f));
        } while (eat(','));
        if (!eat('}')) fail("expected '}'");
      }
      // Comes after the braces, and type_head likewise counts N among the components that passed
      // the filters.
      if (eat(':')) h.nth = number("a number after ':'");
    } else if (eat('=')) {
      h.kind = Head::Kind::Method;
      h.name = ident("a method name after '='");
      h.arg = bracketed('(', ')');
    } else {
      fail("a selector starts with '/', '@' or '='");
    }
    h.end = i_;
    return h;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// Every live component of the tree, in scene order (the loaded scene, then kept nodes).
template <class Fn>
void each_component(Node& n, const Fn& fn) {
  // A node about to be destroyed hides its whole subtree, not just its own components.
  if (n.destroy_pending()) return;
  for (auto& c : n.components())
    if (!c->destroy_pending()) fn(*c);
  // Children come after the node's own components. This order is what @Type:N counts in, so
  // changing it changes what existing selectors name.
  for (auto& ch : n.children()) each_component(*ch, fn);
}
template <class Fn>
void each_component(World& w, const Fn& fn) {
  each_component(w.scene_root(), fn);
  each_component(w.kept_root(), fn);
}

// Turns a live reference into a node or component target, so that later steps can walk on from it.
// A null reference stays a plain value, which step relies on to report it as missing.
Target from_value(Value v) {
  if (auto* n = std::get_if<Ref<Node>>(&v.v); n && n->get()) return {n->get(), nullptr, std::nullopt};
  if (auto* c = std::get_if<Ref<Component>>(&v.v); c && c->get()) return {&c->get()->node(), c->get(), std::nullopt};
  return {nullptr, nullptr, std::move(v)};
}

// Names at most five targets to keep the message short. Every target must have a node, as those
// from type_head and method_head do.
std::string paths_of(const std::vector<Target>& ts) {
  std::string out;
  for (size_t i = 0; i < ts.size() && i < 5; ++i) out += (i ? ", " : "") + ts[i].node->path();
  if (ts.size() > 5) out += ", ...";
  return out;
}

// Walks the parsed selector over the world. `all` keeps every match (for count); otherwise
// the head must name exactly one target.
class Resolver {
 public:
  Resolver(World& world, std::string_view text) : world_(world), text_(text) {}

  // Each step turns a target into one target or none. With all, the ones that lead nowhere drop
  // out; otherwise the first of them throws, so exactly one target is left after every step.
  std::vector<Target> run(const Parsed& p, bool all) {
    std::vector<Target> now = head(p.head, all);
    size_t done = p.head.end;
    for (const Step& st : p.steps) {
      std::vector<Target> next;
      for (const Target& t : now) {
        std::string missing;
        // The text walked so far is passed along for messages: in "/A.items[3]" the index step
        // gets "/A.items". The offsets fit only if text_ is the same text that was parsed.
        if (auto r = step(t, st, text_.substr(0, done), missing)) next.push_back(std::move(*r));
        else if (!all) throw ScriptError(fmt::format("{}: {}", text_, missing));
      }
      now = std::move(next);
      done = st.end;
    }
    return now;
  }

 private:
  std::vector<Target> head(const Head& h, bool all) {
    switch (h.kind) {
      case Head::Kind::Path: return path_head(h, all);
      case Head::Kind::Type: return type_head(h, all);
      case Head::Kind::Method: return method_head(h, all);
    }
    return {};
  }

  std::vector<Target> path_head(const Head& h, bool all) {
    std::string reason;
    // The loaded scene is tried first, so it wins when a kept node has the same path. The roots
    // themselves are not part of a path.
    for (Node* root : {&world_.scene_root(), &world_.kept_root()}) {
      Node* at = root;
      for (const std::string& name : h.path) {
        Node* next = at->find_child(name);
        if (!next) {
          // Explains only a path that matched at least its first name, and keeps the first such
          // reason; otherwise the message would speak of the root, which the selector never named.
          if (reason.empty() && at != root) reason = fmt::format(" ({} has no child \"{}\")", at->path(), name);
          at = nullptr;
          break;
        }
        at = next;
      }
      if (at) return {Target{at, nullptr, std::nullopt}};
    }
    if (!all) throw ScriptError(fmt::format("{}: no such node{}", text_, reason));
    return {};
  }

  const TypeInfo& type_info(const std::string& type) {
    const TypeInfo* info = world_.registry().find(type);
    if (!info) throw ScriptError(fmt::format("{}: no component type \"{}\" is registered", text_, type));
    return *info;
  }

  std::vector<Target> type_head(const Head& h, bool all) {
    const TypeInfo& info = type_info(h.name);
    std::vector<const FieldInfo*> fields;
    // Fields are looked up before the walk, so an unknown one throws even when the world holds no
    // component of the type. fields[i] belongs to h.filters[i].
    for (const Filter& f : h.filters) {
      const FieldInfo* fi = info.find_field(f.field);
      if (!fi) throw ScriptError(fmt::format("{}: {} has no field \"{}\"", text_, h.name, f.field));
      fields.push_back(fi);
    }
    std::vector<Target> found;
    each_component(world_, [&](Component& c) {
      // Compares the exact type name, so a component of a derived type does not match.
      if (c.type_name() != h.name) return;
      for (size_t i = 0; i < fields.size(); ++i)
        if (!compare_values(fields[i]->get(c).to_string(), CompareOp::Equal, h.filters[i].value)) return;
      found.push_back({&c.node(), &c, std::nullopt});
    });
    // An explicit N settles which one is meant, so the check for several matches is skipped. N
    // counts from 0: with two found, :1 is the last and :2 is missing.
    if (h.nth) {
      if (*h.nth < found.size()) return {found[*h.nth]};
      if (!all) throw ScriptError(fmt::format("{}: there are only {} of them", text_, found.size()));
      return {};
    }
    if (!all && found.size() != 1) {
      if (found.empty()) throw ScriptError(fmt::format("{}: no such component", text_));
      throw ScriptError(fmt::format("{}: {} components match ({}); pick one with :N or {{field=value}}", text_,
                                    found.size(), paths_of(found)));
    }
    return found;
  }

  std::vector<Target> method_head(const Head& h, bool all) {
    std::vector<Target> active;
    size_t inactive = 0;
    each_component(world_, [&](Component& c) {
      auto* b = dynamic_cast<Button*>(&c);
      if (!b) return;
      for (const Binding& bind : b->on_click_event.bindings) {
        if (bind.method != h.name || !compare_values(arg_to_string(bind.arg), CompareOp::Equal, h.arg)) continue;
        // Inactive buttons are never targets, not even for count; their number only helps to
        // explain a failure.
        if (b->node().active_in_hierarchy()) active.push_back({&b->node(), nullptr, std::nullopt});
        else ++inactive;
        // One matching binding is enough; going on would list a button twice when two of its
        // bindings make the same call.
        return;
      }
    });
    if (!all && active.size() != 1) {
      if (active.empty())
        throw ScriptError(fmt::format("{}: no active button calls {}({}) ({} inactive)", text_, h.name, h.arg, inactive));
      throw ScriptError(fmt::format("{}: {} active buttons call {}({}): {}", text_, active.size(), h.name, h.arg,
                                    paths_of(active)));
    }
    return active;
  }

  // One step from t; nullopt with `missing` set when the world has nothing there.
  std::optional<Target> step(const Target& t, const Step& st, std::string_view before, std::string& missing) {
    if (t.value && st.kind == Step::Kind::Field) {
      if (const auto* rec = std::get_if<ValueRecord>(&t.value->v)) {
        const Value* v = rec->find(st.name);
        // Throws rather than reporting a missing target, as an unknown field of a component does.
        if (!v) throw ScriptError(fmt::format("{}: {} has no field \"{}\"", text_, before, st.name));
        return from_value(*v);
      }
    }
    if (t.value && st.kind != Step::Kind::Index) {
      // Only a null reference leads nowhere; any other value has no fields, components or children.
      const bool null_ref = std::holds_alternative<Ref<Node>>(t.value->v) ||
                            std::holds_alternative<Ref<Component>>(t.value->v) ||
                            std::holds_alternative<std::monostate>(t.value->v);
      if (!null_ref) throw ScriptError(fmt::format("{}: {} is the value {}, not a node or component", text_, before, t.to_string()));
      missing = fmt::format("{} is null", before);
      return std::nullopt;
    }
    // Beyond this point only an index step can still carry a plain value; for the other steps
    // t.node is set.
    switch (st.kind) {
      case Step::Kind::Field: return field(t, st.name, before, missing);
      case Step::Kind::Index: {
        const ValueList* list = t.value ? std::get_if<ValueList>(&t.value->v) : nullptr;
        // Indexing anything but a list throws, even a null value; only an index past the end
        // counts as missing.
        if (!list) throw ScriptError(fmt::format("{}: {} is not a list", text_, before));
        if (st.index >= list->size()) {
          missing = fmt::format("{} has {} elements, no [{}]", before, list->size(), st.index);
          return std::nullopt;
        }
        return from_value((*list)[st.index]);
      }
      case Step::Kind::Component: {
        // Called only for its error, so that an unregistered type throws instead of looking like a
        // component this node lacks.
        type_info(st.name);
        if (Component* c = t.node->get_component(st.name)) return Target{t.node, c, std::nullopt};
        missing = fmt::format("{} has no {}", t.node->path(), st.name);
        return std::nullopt;
      }
      case Step::Kind::Child:
        if (Node* c = t.node->find_child(st.name)) return Target{c, nullptr, std::nullopt};
        missing = fmt::format("{} has no child \"{}\"", t.node->path(), st.name);
        return std::nullopt;
      case Step::Kind::ChildIndex:
        if (Node* c = t.node->child(st.index)) return Target{c, nullptr, std::nullopt};
        missing = fmt::format("{} has {} children, no #{}", t.node->path(), t.node->child_count(), st.index);
        return std::nullopt;
    }
    return std::nullopt;
  }

  // A field of the component; on a node, of the one component there that has it.
  std::optional<Target> field(const Target& t, const std::string& name, std::string_view before, std::string& missing) {
    // The type is known here, so a field it lacks is an error whatever the world holds.
    if (t.component) {
      const TypeInfo& info = type_info(std::string(t.component->type_name()));
      const FieldInfo* f = info.find_field(name);
      if (!f) throw ScriptError(fmt::format("{}: {} has no field \"{}\"", text_, info.name, name));
      return from_value(f->get(*t.component));
    }
    // Which components sit on a node can change, so finding no holder, or several, is missing
    // rather than an error, and count drops the target.
    std::vector<std::pair<Component*, const FieldInfo*>> holders;
    for (auto& c : t.node->components()) {
      // Components of unregistered types have no known fields and are passed over.
      const TypeInfo* info = world_.registry().find(c->type_name());
      if (const FieldInfo* f = info ? info->find_field(name) : nullptr) holders.emplace_back(c.get(), f);
    }
    if (holders.size() == 1) return from_value(holders[0].second->get(*holders[0].first));
    if (holders.empty()) missing = fmt::format("no component of {} has a field \"{}\"", t.node->path(), name);
    else missing = fmt::format("several components of {} have a field \"{}\": name one with {}@Type.{}", t.node->path(),
                               name, before, name);
    return std::nullopt;
  }

  World& world_;
  std::string_view text_;
};

}  // namespace

// A component target passes too, since its node is always filled in beside it.
Node& Target::need_node(std::string_view selector) const {
  if (!node) throw ScriptError(fmt::format("{} is the value {}, not a node", selector, to_string()));
  return *node;
}

std::string Target::to_string() const {
  if (value) return value->to_string();
  if (component) return node->path() + "@" + std::string(component->type_name());
  return node ? node->path() : "null";
}

Target resolve_selector(World& world, std::string_view selector) {
  const Parsed p = Parser(selector).parse(false);
  std::vector<Target> ts = Resolver(world, selector).run(p, false);
  // There is exactly one target here: without all, the head gives one or throws, and so does every
  // step.
  return ts.front();
}

// Counts targets, not distinct nodes: two components on one node, or two references to it, count
// as two.
size_t count_selector(World& world, std::string_view selector) {
  const Parsed p = Parser(selector).parse(false);
  return Resolver(world, selector).run(p, true).size();
}

// The dereference holds because parse(true) either sets call or throws. No world is consulted, so
// the selector part may still fail to resolve later.
MethodCall split_method_call(std::string_view text) { return *Parser(text).parse(true).call; }

}  // namespace eng
