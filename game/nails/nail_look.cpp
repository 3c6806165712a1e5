// The nail record's text, and the nails worn by a finished girl.
#include "game/nails/nail_look.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/sprite_catalog.h"
#include "game/shell/keys.h"

namespace salon {

namespace {

constexpr std::string_view kTag = "nail1";
constexpr float kMaxPlace = 5000;   // units of the nail, far beyond any screen
constexpr float kMinScale = 0.01f, kMaxScale = 50;
constexpr float kMaxSize = 4096;

// Picture names as the art folder has them; anything else could not be a sprite of ours and
// would break the record's separators.
bool plain_name(std::string_view s) {
  return !s.empty() && s.size() <= 128 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Empty pieces are kept, so fields hold their positions: "nail1;;0" gives "nail1", "" and "0", and
// an empty text gives one empty piece. The views point into the caller's text and are good only
// while it lives.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// The whole piece has to be one finite number: an empty piece, "1.5x", "inf" and "nan" all give
// nullopt. from_chars ignores the locale, so the decimal mark is always a point.
std::optional<float> number(std::string_view s) {
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Bounds the size of a scale but keeps its sign, which carries the mirroring: -80 becomes -50, and
// 0 becomes 0.01 so that a sticker cannot collapse to nothing.
float signed_scale(float v) {
  const float m = std::clamp(std::abs(v), kMinScale, kMaxScale);
  return v < 0 ? -m : m;
}

// Reasons add up, joined by "; ", because one record can lose several stickers. A null why means
// that the caller does not want them.
void say(std::string* why, std::string text) {
  if (why) *why += (why->empty() ? "" : "; ") + text;
}

// The 2D transform of a node in its parent's space, as a matrix (a b c d e f).
struct Affine {
  // (a, b) is where the x axis goes, (c, d) where the y axis goes and (e, f) the origin; the
  // defaults leave everything in place.
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  static Affine of(const eng::Node& n) {
    const float r = n.local_rotation() * 3.14159265358979f / 180.0f;
    const eng::Vec3 s = n.local_scale(), p = n.local_position();
    return {std::cos(r) * s.x, std::sin(r) * s.x, -std::sin(r) * s.y, std::cos(r) * s.y, p.x, p.y};
  }
  // The inner transform applies first. With this at (10, 0) and scale 2, an inner place of (5, 3)
  // comes out at (2 * 5 + 10, 2 * 3), that is (20, 6).
  Affine then(const Affine& inner) const {  // this * inner
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
  }
};

}  // namespace

// A colour that is not a plain name is written as an empty field, which reads back as no colour,
// and an alpha that is not finite becomes 1. Sticker numbers go out as they are; bounding them is
// left to read_nail_record.
std::string write_nail_record(const NailRecord& nail) {
  std::string out = fmt::format("{};{};{}", kTag, plain_name(nail.colour) ? nail.colour : "",
                                std::clamp(std::isfinite(nail.alpha) ? nail.alpha : 1.0f, 0.0f, 1.0f));
  size_t kept = 0;
  for (const NailSticker& s : nail.stickers) {
    // Only stickers actually written count towards the limit, so one with an unusable name takes
    // no place from a later one.
    if (!plain_name(s.sprite) || kept == kMaxStickers) continue;
    out += fmt::format(";{},{},{},{},{},{},{},{}", s.sprite, s.position.x, s.position.y, s.scale.x, s.scale.y,
                       s.rotation, s.size.x, s.size.y);
    ++kept;
  }
  return out;
}

// A fault in the tag, colour or alpha refuses the whole record, while a fault in a sticker costs
// only that sticker. An empty text returns without a reason, so a finger with nothing stored
// causes no warning in NailLook::Refresh.
std::optional<NailRecord> read_nail_record(std::string_view text, std::string* why) {
  if (text.empty()) return std::nullopt;
  const std::vector<std::string_view> parts = split(text, ';');
  if (parts.size() < 3 || parts[0] != kTag) {
    say(why, "not a nail record");
    return std::nullopt;
  }
  NailRecord nail;
  if (!parts[1].empty() && !plain_name(parts[1])) {
    say(why, "the colour is not a picture name");
    return std::nullopt;
  }
  nail.colour = std::string(parts[1]);
  const std::optional<float> alpha = number(parts[2]);
  if (!alpha) {
    say(why, "the colour's alpha is not a number");
    return std::nullopt;
  }
  nail.alpha = std::clamp(*alpha, 0.0f, 1.0f);
  for (size_t i = 3; i < parts.size(); ++i) {
    if (nail.stickers.size() == kMaxStickers) {
      say(why, fmt::format("more than {} stickers; the rest are left off", kMaxStickers));
      break;
    }
    const std::vector<std::string_view> f = split(parts[i], ',');
    std::optional<float> v[7];
    bool ok = f.size() == 8 && plain_name(f[0]);
    // The size check on the line before keeps f[k + 1] in range, and the first field that fails
    // ends the loop.
    for (size_t k = 0; ok && k < 7; ++k) ok = (v[k] = number(f[k + 1])).has_value();
    if (!ok) {
      say(why, fmt::format("sticker {} does not read", i - 3));
      continue;
    }
    NailSticker s;
    s.sprite = std::string(f[0]);
    s.position = {std::clamp(*v[0], -kMaxPlace, kMaxPlace), std::clamp(*v[1], -kMaxPlace, kMaxPlace)};
    s.scale = {signed_scale(*v[2]), signed_scale(*v[3])};
    // fmod keeps the sign: 725 becomes 5 and -450 becomes -90, the same turns in a small range.
    s.rotation = std::fmod(*v[4], 360.0f);
    s.size = {std::clamp(*v[5], 1.0f, kMaxSize), std::clamp(*v[6], 1.0f, kMaxSize)};
    nail.stickers.push_back(std::move(s));
  }
  return nail;
}

NailRecord record_of(const eng::Image& nail, const eng::Node* stickers) {
  NailRecord r;
  r.colour = nail.sprite.name;
  r.alpha = nail.color.a;
  if (!stickers) return r;
  // The holder's own transform counts only when it sits directly under the nail; otherwise the
  // stickers' places are taken as they stand.
  const Affine holder = stickers->parent() == &nail.node() ? Affine::of(*stickers) : Affine{};
  for (const auto& child : stickers->children()) {
    const auto* img = child->get_component<eng::Image>();
    if (!img || img->sprite.empty() || child->destroy_pending()) continue;
    const Affine m = holder.then(Affine::of(*child));
    NailSticker s;
    s.sprite = img->sprite.name;
    s.position = {m.e, m.f};
    s.scale = {std::hypot(m.a, m.b), std::hypot(m.c, m.d)};
    // The lengths of the two axes have lost any sign, so a negative determinant, meaning a
    // mirrored sticker, is put back on y. A scale of (-1, 1) with no turn comes out as (1, -1)
    // with half a turn, which is the same matrix.
    if (m.a * m.d - m.b * m.c < 0) s.scale.y = -s.scale.y;
    s.rotation = std::atan2(m.b, m.a) * 180.0f / 3.14159265358979f;
    s.size = child->has_rect() ? child->rect().size : eng::Vec2{100, 100};
    r.stickers.push_back(std::move(s));
  }
  return r;
}

// ---- NailLook -------------------------------------------------------------------------------

void NailLook::Refresh() {
  shown_ = 0;
  eng::ProgressStore* store = services().store;
  for (size_t i = 0; i < Slots.size(); ++i) {
    eng::Node* slot = Slots[i].get();
    if (!slot) continue;
    // Clearing comes before the store and finger checks, so a slot whose finger has no readable
    // record ends up empty and does not keep an older nail.
    for (const auto& child : slot->children()) world().destroy(child.get());
    if (!store || static_cast<int>(i) >= keys::kNailFingers) continue;
    const std::string key = keys::nail_look(static_cast<int>(i));
    std::string why;
    const std::optional<NailRecord> nail = read_nail_record(store->get_string(key), &why);
    if (!why.empty()) world().log().warn(fmt::format("NailLook: {}: {}", key, why));
    if (!nail) continue;

    const auto has_picture = [&](const std::string& sprite) {
      // A width of zero is taken to mean that the catalog has no such picture.
      if (world().sprites().info(sprite).size.x > 0) return true;
      world().log().warn(fmt::format("NailLook: {}: no picture \"{}\"; left off", key, sprite));
      return false;
    };
    eng::Node* n = world().create_node("Nail", slot);
    n->set_size(NailSize);
    auto& colour = n->add_component<eng::Image>();
    colour.raycast_target = false;
    if (!nail->colour.empty() && has_picture(nail->colour)) colour.set_sprite(eng::Sprite{nail->colour});
    // Without a colour picture the image gets alpha 0, whatever alpha was stored; the node is
    // still needed as the parent of the stickers.
    colour.set_color({1, 1, 1, colour.sprite.empty() ? 0.0f : nail->alpha});
    for (size_t k = 0; k < nail->stickers.size(); ++k) {
      const NailSticker& s = nail->stickers[k];
      if (!has_picture(s.sprite)) continue;
      eng::Node* st = world().create_node(fmt::format("Sticker{}", k), n);
      st->set_size(s.size);
      st->set_local_position({s.position.x, s.position.y, 0});
      st->set_local_scale({s.scale.x, s.scale.y, 1});
      st->set_local_rotation(s.rotation);
      auto& img = st->add_component<eng::Image>();
      img.raycast_target = false;
      img.set_sprite(eng::Sprite{s.sprite});
    }
    // Counts each record that was read, even if some of its pictures were left off.
    ++shown_;
  }
}

void NailLook::reflect(eng::TypeBuilder<NailLook>& t) {
  t.field("Slots", &NailLook::Slots)
      .field("NailSize", &NailLook::NailSize)
      .state("shown", &NailLook::shown_)
      .method("Refresh", &NailLook::Refresh);
}

}  // namespace salon
