// NamedTweens: playing authored entries (rewind, conflicts, completion events) and reading
// them from scene files.
#include "engine/tween/named_tweens.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace eng {
namespace {

using nlohmann::json;

// Plays authored tween entries on nodes, graphics and images, and reads those entries from scene
// JSON. Reading turns each JSON object into an entry whose values already have the type its kind
// needs. Playing an entry finds the object it drives, checks its values, stops entries that
// compete for the same property, rewinds to the start value and hands the work to the world's
// tween manager. Each entry keeps the resulting handle, the driven object's id and the remembered
// start in its own state, which later plays and kills rely on.
template <class E>
struct Named {
  const char* name;
  E value;
};

// Both spellings of colour read as the same kind. kind_name returns the first match, so messages
// say "colour"; the order of the two matters for that.
constexpr Named<NamedTweenKind> kKinds[] = {
    {"move", NamedTweenKind::Move},     {"local_move", NamedTweenKind::LocalMove}, {"scale", NamedTweenKind::Scale},
    {"rotate", NamedTweenKind::Rotate}, {"fade", NamedTweenKind::Fade},            {"colour", NamedTweenKind::Colour},
    {"color", NamedTweenKind::Colour},  {"fill", NamedTweenKind::Fill},
};
constexpr Named<LoopType> kLoopTypes[] = {{"restart", LoopType::Restart}, {"yoyo", LoopType::Yoyo}};
constexpr Named<RotateMode> kRotateModes[] = {{"fast", RotateMode::Fast}, {"beyond", RotateMode::Beyond}};

const char* kind_name(NamedTweenKind kind) {
  for (const auto& k : kKinds)
    if (k.value == kind) return k.name;
  return "?";
}

// ---- what an entry drives -------------------------------------------------------------------

// The object a kind drives on a target node: the node, its graphic or its image.
struct Subject {
  Node* node = nullptr;
  Graphic* graphic = nullptr;
  Image* image = nullptr;
  // The node is set for every kind, so the more specific pointers are tested first. The id of this
  // object is what play compares to find competing entries.
  Object& object() const {
    if (image) return *image;
    if (graphic) return *graphic;
    return *node;
  }
};

// False when the target lacks the component the kind drives; play then skips the entry with a
// warning. The other kinds need only the node itself.
bool resolve(NamedTweenKind kind, Node& target, Subject& out) {
  out.node = &target;
  switch (kind) {
    case NamedTweenKind::Fade:
    case NamedTweenKind::Colour:
      out.graphic = target.get_component<Graphic>();
      return out.graphic != nullptr;
    case NamedTweenKind::Fill:
      out.image = target.get_component<Image>();
      return out.image != nullptr;
    default:
      return true;
  }
}

// Entries that drive the same value of the same object cannot both run.
int channel(NamedTweenKind kind) {
  // The numbers are only compared for equality. Move and LocalMove share one because both set the
  // node's position, and Fade shares one with Colour because it writes that colour's alpha. A Move
  // and a Scale on the same node get 0 and 1, so they run together.
  switch (kind) {
    case NamedTweenKind::Move:
    case NamedTweenKind::LocalMove: return 0;
    case NamedTweenKind::Scale: return 1;
    case NamedTweenKind::Rotate: return 2;
    case NamedTweenKind::Fade:
    case NamedTweenKind::Colour: return 3;
    case NamedTweenKind::Fill: return 4;
  }
  return -1;
}

// Guards the std::get calls in write and start_tween, which throw when the variant holds another
// type.
bool fits(NamedTweenKind kind, const TweenValue& v) {
  switch (kind) {
    case NamedTweenKind::Move:
    case NamedTweenKind::LocalMove:
    case NamedTweenKind::Scale: return std::holds_alternative<Vec3>(v);
    case NamedTweenKind::Colour: return std::holds_alternative<Color>(v);
    default: return std::holds_alternative<float>(v);
  }
}

// Returns the same variant type that fits asks for, so a value remembered here can go straight to
// write on a later play.
TweenValue read_current(NamedTweenKind kind, const Subject& s) {
  switch (kind) {
    case NamedTweenKind::Move: return s.node->position();
    case NamedTweenKind::LocalMove: return s.node->local_position();
    case NamedTweenKind::Scale: return s.node->local_scale();
    case NamedTweenKind::Rotate: return s.node->local_rotation();
    case NamedTweenKind::Fade: return s.graphic->get_color().a;
    case NamedTweenKind::Colour: return s.graphic->get_color();
    case NamedTweenKind::Fill: return s.image->fill_amount();
  }
  return 0.0f;
}

// v fits kind.
void write(NamedTweenKind kind, const Subject& s, const TweenValue& v) {
  switch (kind) {
    case NamedTweenKind::Move: s.node->set_position(std::get<Vec3>(v)); break;
    case NamedTweenKind::LocalMove: s.node->set_local_position(std::get<Vec3>(v)); break;
    case NamedTweenKind::Scale: s.node->set_local_scale(std::get<Vec3>(v)); break;
    case NamedTweenKind::Rotate: s.node->set_local_rotation(std::get<float>(v)); break;
    case NamedTweenKind::Fade: {
      // The colour is read afresh and only its alpha replaced, so red, green and blue keep
      // whatever they are at this moment.
      Color c = s.graphic->get_color();
      c.a = std::get<float>(v);
      s.graphic->set_color(c);
      break;
    }
    case NamedTweenKind::Colour: s.graphic->set_color(std::get<Color>(v)); break;
    case NamedTweenKind::Fill: s.image->set_fill_amount(std::get<float>(v)); break;
  }
}

// e.to fits e.kind.
Tween& start_tween(TweenManager& tm, const NamedTween& e, const Subject& s) {
  switch (e.kind) {
    case NamedTweenKind::Move: return tm.move(*s.node, std::get<Vec3>(e.to), e.duration);
    case NamedTweenKind::LocalMove: return tm.move_local(*s.node, std::get<Vec3>(e.to), e.duration);
    case NamedTweenKind::Scale: return tm.scale(*s.node, std::get<Vec3>(e.to), e.duration);
    case NamedTweenKind::Rotate: return tm.rotate(*s.node, std::get<float>(e.to), e.duration, e.rotate_mode);
    case NamedTweenKind::Fade: return tm.fade(*s.graphic, std::get<float>(e.to), e.duration);
    case NamedTweenKind::Colour: return tm.colour(*s.graphic, std::get<Color>(e.to), e.duration);
    case NamedTweenKind::Fill: break;
  }
  return tm.fill(*s.image, std::get<float>(e.to), e.duration);
}

// ---- reading ----------------------------------------------------------------------------------

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <class E, size_t N>
void read_named(const json& j, LoadContext& ctx, const Named<E> (&names)[N], const char* what, E& out) {
  // Matches without regard to case, so "YOYO" finds "yoyo". On a failed read or an unknown name,
  // out keeps the value it had.
  std::string text;
  // Reading reports problems only by adding to ctx.errors, so a grown count is the sign of
  // failure. The other readers below use the same test.
  const size_t errors = ctx.errors.size();
  reflect::read_value(text, j, ctx);
  if (ctx.errors.size() != errors) return;
  for (const auto& n : names)
    if (same_name(text, n.name)) {
      out = n.value;
      return;
    }
  std::string known;
  for (const auto& n : names) known += (known.empty() ? "" : ", ") + std::string(n.name);
  ctx.error(fmt::format("unknown {} \"{}\" ({})", what, text, known));
}

// Reads a value of the type kind takes; false (with an error) when it does not fit.
bool read_tween_value(NamedTweenKind kind, const json& j, LoadContext& ctx, TweenValue& out) {
  const size_t errors = ctx.errors.size();
  switch (kind) {
    case NamedTweenKind::Move:
    case NamedTweenKind::LocalMove:
    case NamedTweenKind::Scale: {
      Vec3 v;
      // A single number scales x and y alike and leaves depth alone: 0.5 becomes (0.5, 0.5, 1).
      if (kind == NamedTweenKind::Scale && j.is_number()) {
        float s = 1;
        reflect::read_value(s, j, ctx);
        v = {s, s, 1};
      } else {
        reflect::read_value(v, j, ctx);
        // Two numbers leave z unstated; for a scale it must be 1, so [2, 3] reads as (2, 3, 1).
        if (kind == NamedTweenKind::Scale && j.is_array() && j.size() == 2) v.z = 1;
      }
      out = v;
      break;
    }
    case NamedTweenKind::Colour: {
      Color c;
      reflect::read_value(c, j, ctx);
      out = c;
      break;
    }
    // Rotate, Fade and Fill each take one number.
    default: {
      float f = 0;
      reflect::read_value(f, j, ctx);
      out = f;
      break;
    }
  }
  // out is assigned even after an error, with the type the kind needs, so the caller must use the
  // result to tell a good value from a bad one.
  return ctx.errors.size() == errors;
}

// Zero is accepted. A negative or unreadable time adds an error and leaves out as it was.
void read_seconds(float& out, const json& j, LoadContext& ctx) {
  float v = out;
  const size_t errors = ctx.errors.size();
  reflect::read_value(v, j, ctx);
  if (ctx.errors.size() != errors) return;
  if (v < 0) ctx.error("a time must not be negative");
  else out = v;
}

// Shown in the unknown-key error only; a key added to the reader below has to be added here by
// hand.
constexpr const char* kEntryKeys =
    "id, kind, target, from, to, duration, delay, ease, loops, loop_type, rotate_mode, snapping, autoplay, on_complete";

}  // namespace

// ---- NamedTweens ------------------------------------------------------------------------------

void NamedTweens::restart(std::string_view id) {
  // Entries may share an id, and each of them is played in list order. If two drive the same
  // property of the same object, the later one stops the earlier.
  bool found = false;
  for (size_t i = 0; i < tweens.size(); ++i)
    if (tweens[i].id == id) {
      play(i);
      found = true;
    }
  if (!found) world().log().warn(fmt::format("NamedTweens on {}: no tween \"{}\"", node().path(), id));
}

bool NamedTweens::is_playing(std::string_view id) const {
  return std::any_of(tweens.begin(), tweens.end(),
                     [id](const NamedTween& e) { return e.id == id && e.state.tween.active(); });
}

void NamedTweens::play_all() {
  for (size_t i = 0; i < tweens.size(); ++i) play(i);
}

void NamedTweens::kill_all() {
  for (NamedTween& e : tweens) e.state.tween.kill();
}

// Autoplay entries start again on each enable, not just the first, and since disabling kills all
// entries, they begin from their rewound start.
void NamedTweens::on_enable() {
  for (size_t i = 0; i < tweens.size(); ++i)
    if (tweens[i].autoplay) play(i);
}

void NamedTweens::on_disable() { kill_all(); }

void NamedTweens::play(size_t index) {
  NamedTween& e = tweens[index];
  // The entry's previous run stops before the checks, so it ends even when the new play is
  // skipped.
  e.state.tween.kill();
  const auto skip = [&](std::string_view why) {
    world().log().warn(fmt::format("NamedTweens on {}: tween \"{}\" ({}) not played: {}", node().path(), e.id,
                                   kind_name(e.kind), why));
  };
  Node* target = e.target.get();
  // has_target separates an entry that named no node, which drives this component's own, from one
  // whose node has since gone. Without it the second would start moving the wrong node.
  if (!target && e.has_target) return skip("its target node is gone");
  if (!target) target = &node();
  Subject s;
  if (!resolve(e.kind, *target, s))
    return skip(fmt::format("{} has no {}", target->path(), e.kind == NamedTweenKind::Fill ? "Image" : "graphic"));
  // Checked before anything else is stopped or written, so an entry that cannot play leaves its
  // competitors running.
  if (!fits(e.kind, e.to) || (e.from && !fits(e.kind, *e.from))) return skip("its values do not fit its kind");

  const uint64_t subject = s.object().id();
  // Only this component's entries are compared; those of another NamedTweens on the same object
  // are not looked at.
  for (size_t j = 0; j < tweens.size(); ++j) {
    NamedTween& other = tweens[j];
    if (j != index && other.state.subject == subject && channel(other.kind) == channel(e.kind)) other.state.tween.kill();
  }

  // Rewind, so that a delayed replay waits on its first frame rather than where it ended.
  const std::optional<TweenValue>& start = e.from ? e.from : e.state.first_start;
  if (start) write(e.kind, s, *start);

  Tween& t = start_tween(world().tweens(), e, s)
                 .set_ease(e.ease)
                 .set_loops(e.loops, e.loop_type)
                 .set_delay(e.delay)
                 .set_snapping(e.snapping)
                 .set_id(e.id);
  // The callbacks hold a Ref and an index rather than pointers, because the component may be gone
  // or its list shorter by the time they run.
  const Ref<NamedTweens> self(this);
  // Registered only while no start is known, so the first recorded value stays the rewind point
  // for later plays. If the tween ends before on_start is called, the next play registers it
  // again.
  if (!start)
    t.on_start([self, index, kind = e.kind, s] {
      NamedTweens* me = self.get();
      if (me && index < me->tweens.size()) me->tweens[index].state.first_start = read_current(kind, s);
    });
  t.on_complete([self, index] {
    NamedTweens* me = self.get();
    if (me && index < me->tweens.size()) me->tweens[index].on_complete.invoke(me->world());
  });
  e.state.tween = t;
  e.state.subject = subject;
}

void NamedTweens::reflect(TypeBuilder<NamedTweens>& t) {
  t.field("tweens", &NamedTweens::tweens)
      .method("restart", &NamedTweens::restart_bound)
      .method("play_all", &NamedTweens::play_all)
      .method("kill_all", &NamedTweens::kill_all);
}

void register_tween_types(Registry& registry) { registry.add<NamedTweens>(); }

// ---- scene files ------------------------------------------------------------------------------

namespace reflect {

void Traits<NamedTween>::read(NamedTween& out, const json& j, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.error(fmt::format("expected a tween entry (an object with \"id\", \"kind\" and \"to\"), found {}", j.type_name()));
    return;
  }
  // Each key extends this pointer so that an error names the exact value, such as base + "/kind";
  // it is put back at the end for the caller.
  const std::string base = ctx.pointer;
  // Missing keys are all reported, and reading goes on so that one pass also finds the entry's
  // other errors.
  for (const char* key : {"id", "kind", "to"})
    if (!j.contains(key)) ctx.error(fmt::format("a tween entry needs \"{}\"", key));
  // The kind decides how "from" and "to" read, so it goes first.
  if (const auto kind = j.find("kind"); kind != j.end()) {
    ctx.pointer = base + "/kind";
    read_named(*kind, ctx, kKinds, "kind", out.kind);
  }
  for (const auto& [key, v] : j.items()) {
    ctx.pointer = base + "/" + key;
    // Already read above. The json type iterates keys in sorted order, so without that earlier
    // step "from" would be read before "kind".
    if (key == "kind") continue;
    if (key == "id") read_value(out.id, v, ctx);
    else if (key == "target") {
      // An explicit null counts as no target, so the entry drives the component's own node.
      out.has_target = !v.is_null();
      read_value(out.target, v, ctx);
    } else if (key == "from") {
      TweenValue from;
      // Null clears "from", so the entry starts from the current value. A value that does not fit
      // leaves the field unchanged.
      if (v.is_null()) out.from.reset();
      else if (read_tween_value(out.kind, v, ctx, from)) out.from = from;
    } else if (key == "to") read_tween_value(out.kind, v, ctx, out.to);
    else if (key == "duration") read_seconds(out.duration, v, ctx);
    else if (key == "delay") read_seconds(out.delay, v, ctx);
    else if (key == "ease") {
      std::string name;
      const size_t errors = ctx.errors.size();
      read_value(name, v, ctx);
      // Takes curve names only, while a component field of type Ease also accepts a number.
      if (ctx.errors.size() == errors && !parse_ease(name, out.ease))
        ctx.error(fmt::format("unknown ease \"{}\" (such as Linear, OutQuad, InOutSine, OutBack)", name));
    } else if (key == "loops") {
      int loops = out.loops;
      const size_t errors = ctx.errors.size();
      read_value(loops, v, ctx);
      if (ctx.errors.size() != errors) continue;
      // 3 is accepted as three plays and -1 as endless; 0 and -2 are errors and leave the earlier
      // count.
      if (loops == 0 || loops < -1) ctx.error("loops counts plays from 1, or -1 for ever");
      else out.loops = loops;
    } else if (key == "loop_type") read_named(v, ctx, kLoopTypes, "loop type", out.loop_type);
    else if (key == "rotate_mode") read_named(v, ctx, kRotateModes, "rotate mode", out.rotate_mode);
    else if (key == "snapping") read_value(out.snapping, v, ctx);
    else if (key == "autoplay") read_value(out.autoplay, v, ctx);
    else if (key == "on_complete") read_value(out.on_complete, v, ctx);
    else ctx.error(fmt::format("unknown key \"{}\" in a tween entry ({})", key, kEntryKeys));
  }
  ctx.pointer = base;
}

void Traits<NamedTween>::copy(const NamedTween& from, NamedTween& to, const RemapFn& remap) {
  Event own_listeners = std::move(to.on_complete);  // code listeners stay with their object
  // Copies everything, including the source's listeners and running state, so the lines after it
  // must put right what may not be shared.
  to = from;
  to.on_complete = std::move(own_listeners);
  // A copy that kept the handle would refer to the source's tween. Clearing the state also drops
  // the remembered start, so the copy records its own.
  to.state = {};
  // The plain assignment left target pointing at the source's node; remap redirects it when that
  // node was copied too.
  Traits<Ref<Node>>::copy(from.target, to.target, remap);
  Traits<Event>::copy(from.on_complete, to.on_complete, remap);
}

}  // namespace reflect
}  // namespace eng
