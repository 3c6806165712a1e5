// Reflection: type table and the readers of field values from scene JSON.
#include "engine/core/registry.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace eng {

using nlohmann::json;

// Joins the current JSON pointer and the reason with a bar, as in "/a/0|integer out of range".
// Nothing is thrown, so a reader that fails just returns and loading goes on to collect further
// errors. The caller must have set pointer to the value being read first.
void LoadContext::error(std::string_view reason) { errors.push_back(fmt::format("{}|{}", pointer, reason)); }

// Asks object() rather than get(), whose cast would need the full Node and Component types. A
// reference whose target was destroyed counts as unset too; an empty string or a record counts as
// set.
bool is_unset(const Value& v) {
  if (const auto* n = std::get_if<Ref<Node>>(&v.v)) return !n->object();
  if (const auto* c = std::get_if<Ref<Component>>(&v.v)) return !c->object();
  if (std::holds_alternative<std::monostate>(v.v)) return true;
  if (const auto* l = std::get_if<ValueList>(&v.v)) {
    if (l->empty()) return true;
    // One unset element is enough, and the recursion looks into nested lists as well.
    for (const Value& e : *l)
      if (is_unset(e)) return true;
  }
  return false;
}

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// Returns the first match. insert() compares field names but not method names, so of two methods
// with one name the earlier registration is the one found.
const MethodInfo* TypeInfo::find_method(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

// The map's transparent comparison finds a string_view without building a string. Each TypeInfo
// sits behind its own pointer, so the result stays valid when more types are added.
const TypeInfo* Registry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::unique_ptr<Object> Registry::create(std::string_view name) const {
  const TypeInfo* t = find(name);
  return t ? t->create() : nullptr;
}

std::vector<std::string> Registry::type_names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : types_) out.push_back(k);
  return out;
}

// Both checks run before the table is touched, so a throw leaves it as it was. Fields pulled in
// through base() are in the list by now and are compared too.
void Registry::insert(std::unique_ptr<TypeInfo> info) {
  if (types_.count(info->name)) throw std::logic_error("component type registered twice: " + info->name);
  for (size_t i = 0; i < info->fields.size(); ++i)
    for (size_t k = i + 1; k < info->fields.size(); ++k)
      if (info->fields[i].name == info->fields[k].name)
        throw std::logic_error("field registered twice: " + info->name + "." + info->fields[i].name);
  // std::move here is only a cast, so info->name can still be read whichever argument is evaluated
  // first.
  types_.emplace(info->name, std::move(info));
}

// On true, out holds the exact alternative for kind, which the bound methods rely on when they
// call std::get. On false, out is untouched. An absent argument becomes the kind's zero value: 0,
// false, 0.0 or an empty string.
bool convert_arg(const Arg& in, ArgKind kind, Arg& out) {
  switch (kind) {
    case ArgKind::None: out = std::monostate{}; return true;
    case ArgKind::Int:
      if (auto* i = std::get_if<int>(&in)) { out = *i; return true; }
      // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
      if (auto* f = std::get_if<float>(&in)) { out = static_cast<int>(*f); return true; }
      if (auto* b = std::get_if<bool>(&in)) { out = *b ? 1 : 0; return true; }
      if (std::holds_alternative<std::monostate>(in)) { out = 0; return true; }
      return false;
    case ArgKind::Bool:
      if (auto* b = std::get_if<bool>(&in)) { out = *b; return true; }
      if (auto* i = std::get_if<int>(&in)) { out = *i != 0; return true; }
      if (std::holds_alternative<std::monostate>(in)) { out = false; return true; }
      return false;
    case ArgKind::Float:
      if (auto* f = std::get_if<float>(&in)) { out = *f; return true; }
      if (auto* i = std::get_if<int>(&in)) { out = static_cast<float>(*i); return true; }
      if (std::holds_alternative<std::monostate>(in)) { out = 0.0f; return true; }
      return false;
    case ArgKind::String:
      if (auto* s = std::get_if<std::string>(&in)) { out = *s; return true; }
      if (std::holds_alternative<std::monostate>(in)) { out = std::string(); return true; }
      out = arg_to_string(in);
      return true;
  }
  return false;
}

// "5, true" with count 2 gives "5" and "true". Empty parts are kept, so "5," also makes two parts
// and an empty text makes one. The parts are filled in even when the count is wrong.
bool split_args(const Arg& in, size_t count, std::vector<std::string>& parts) {
  const std::string* text = std::get_if<std::string>(&in);
  if (!text) return false;
  parts.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text->find(',', start);
    std::string part = text->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t a = part.find_first_not_of(" \t"), b = part.find_last_not_of(" \t");
    // A part of only blanks has no first character to cut from, so it becomes an empty string.
    parts.push_back(a == std::string::npos ? std::string() : part.substr(a, b - a + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts.size() == count;
}

bool parse_arg(std::string_view text, ArgKind kind, Arg& out) {
  switch (kind) {
    case ArgKind::None: out = std::monostate{}; return text.empty();
    case ArgKind::String: out = std::string(text); return true;
    // The match is exact: "True" or " 1" is refused.
    case ArgKind::Bool:
      if (text == "true" || text == "1") { out = true; return true; }
      if (text == "false" || text == "0") { out = false; return true; }
      return false;
    case ArgKind::Int: {
      int v = 0;
      auto r = std::from_chars(text.data(), text.data() + text.size(), v);
      // The whole text must be used up, so "5x" and "1.5" fail; an overflowing number fails
      // through ec.
      if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
      out = v;
      return true;
    }
    case ArgKind::Float: {
      // stof throws on text that is no number or is out of range, and the catch turns that into
      // false. It also stops quietly at a stray character: "1.5x" uses 3 of 4, hence the length
      // check.
      try {
        size_t used = 0;
        float v = std::stof(std::string(text), &used);
        if (used != text.size()) return false;
        out = v;
        return true;
      } catch (...) {
        return false;
      }
    }
  }
  return false;
}

namespace reflect {

namespace {
bool number(const json& j, LoadContext& ctx, float& out) {
  if (!j.is_number()) {
    ctx.error(fmt::format("expected a number, found {}", j.type_name()));
    return false;
  }
  // A double beyond a float's range has no float to become (the conversion is undefined).
  const double v = j.get<double>();
  // Written as a negated comparison so that a NaN fails as well as a value like 1e39.
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) {
    ctx.error(fmt::format("number out of range: {}", j.dump()));
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

// out needs room for max_n floats and may be partly written on failure, so callers pass a scratch
// array and copy it only on success.
bool floats(const json& j, LoadContext& ctx, float* out, size_t min_n, size_t max_n) {
  if (!j.is_array() || j.size() < min_n || j.size() > max_n) {
    ctx.error(fmt::format("expected an array of {} to {} numbers", min_n, max_n));
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i)
    if (!number(j[i], ctx, out[i])) return false;
  return true;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string child_pointer(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }
std::string child_pointer(const std::string& base, std::string_view key) {
  std::string out = base + "/";
  // Escaping one character at a time keeps the "~" of an added "~1" from being escaped again:
  // "a/b~c" becomes "a~1b~0c".
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}
bool object_keys(const json& j, LoadContext& ctx, std::vector<std::string>& keys) {
  if (!j.is_object()) {
    ctx.error(fmt::format("expected an object, found {}", j.type_name()));
    return false;
  }
  // Keys are appended, so the caller starts with an empty list.
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return true;
}
// at() throws on a missing key; the record reader passes only keys that object_keys() has just
// listed.
const json& object_at(const json& j, const std::string& key) { return j.at(key); }
bool is_array(const json& j, LoadContext& ctx) {
  if (j.is_array()) return true;
  ctx.error(fmt::format("expected an array, found {}", j.type_name()));
  return false;
}
size_t array_size(const json& j) { return j.size(); }
const json& array_at(const json& j, size_t i) { return j[i]; }

void read_value(int& out, const json& j, LoadContext& ctx) {
  if (j.is_number_integer()) {
    // Read at 64 bits so that 3000000000 is seen to be out of range before narrowing. A failed
    // read leaves out as it was.
    const auto v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) ctx.error("integer out of range");
    else out = static_cast<int>(v);
  } else {
    ctx.error(fmt::format("expected an integer, found {}", j.type_name()));
  }
}
// Enums share the integer path, so a scene gives them by number and not by name.
void read_int_like(int& out, const json& j, LoadContext& ctx) { read_value(out, j, ctx); }

void read_value(float& out, const json& j, LoadContext& ctx) { number(j, ctx, out); }
bool read_number(const json& j, LoadContext& ctx, float& out) { return number(j, ctx, out); }

void read_value(bool& out, const json& j, LoadContext& ctx) {
  if (j.is_boolean()) out = j.get<bool>();
  else ctx.error(fmt::format("expected true or false, found {}", j.type_name()));
}

void read_value(std::string& out, const json& j, LoadContext& ctx) {
  if (j.is_string()) out = j.get<std::string>();
  else ctx.error(fmt::format("expected a string, found {}", j.type_name()));
}

void read_value(Vec2& out, const json& j, LoadContext& ctx) {
  float f[2] = {out.x, out.y};
  if (floats(j, ctx, f, 2, 2)) out = {f[0], f[1]};
}

void read_value(Vec3& out, const json& j, LoadContext& ctx) {
  float f[3] = {out.x, out.y, 0};
  // Two numbers set z to 0 instead of keeping the old one: (3, 4, 9) reading [1, 2] becomes (1, 2,
  // 0).
  if (floats(j, ctx, f, 2, 3)) out = {f[0], f[1], j.size() == 3 ? f[2] : 0.0f};
}

void read_value(Color& out, const json& j, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Seven characters give three rounds and nine give four, so alpha keeps its 1 in the short
      // form. The pair "80" is 8 * 16 + 0 = 128, stored as about 0.502.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
        if (hi < 0 || lo < 0) ok = false;
        else c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return;
      }
    }
    // Reached by a wrong length, a missing "#" and a bad digit alike, with out unchanged.
    ctx.error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return;
  }
  float f[4] = {1, 1, 1, 1};
  if (floats(j, ctx, f, 3, 4)) out = {f[0], f[1], f[2], j.size() == 4 ? f[3] : 1.0f};
}

void read_value(Sprite& out, const json& j, LoadContext& ctx) {
  // Null clears the name, while a value of a wrong type is an error and keeps the old one.
  if (j.is_null()) out = {};
  else read_value(out.name, j, ctx);
}

void read_value(Clip& out, const json& j, LoadContext& ctx) {
  if (j.is_null()) out = {};
  else read_value(out.name, j, ctx);
}

}  // namespace reflect
}  // namespace eng
