// ClipRect: the cut of a node's rectangle, for drawing and for hits.
#include "engine/ui/clip_rect.h"

#include "engine/tree/world.h"
#include "engine/services/services.h"

namespace eng {

// A clip rect that is disabled or sits on a node without a rectangle is passed over and the climb
// goes on, so one further up can still be found.
const ClipRect* find_clip_rect(const Node& node) {
  for (const Node* n = &node; n; n = n->parent())
    if (auto* c = n->get_component<ClipRect>(); c && c->enabled() && n->has_rect()) return c;
  return nullptr;
}

const ClipRect* ClipRect::outer() const {
  const unsigned long long v = node().world().structure_version();
  if (version_ != v) {
    // The search starts at the parent: starting at this node could return this same clip rect, and
    // the loops over outer() in shows() and screen_box() would never end.
    outer_ = node().parent() ? find_clip_rect(*node().parent()) : nullptr;
    version_ = v;
  }
  return outer_;
}

bool ClipRect::shows(Vec2 world_point) const {
  for (const ClipRect* c = this; c; c = c->outer())
    if (!c->node().rect_contains_world(world_point)) return false;
  return true;
}

RectF ClipRect::screen_box(const DrawContext& ctx) const {
  Vec2 w[4];
  node().world_corners(w);
  Vec2 lo = ctx.to_screen(w[0]), hi = lo;
  for (int i = 1; i < 4; ++i) {
    const Vec2 p = ctx.to_screen(w[i]);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  RectF box{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  // The outer box has already been cut by its own outer ones, so this one step covers the whole
  // chain.
  if (const ClipRect* o = outer()) box = box.intersect(o->screen_box(ctx));
  return box;
}

void ClipRect::reflect(TypeBuilder<ClipRect>&) {}

const ClipRect* clip_rect_of(const Graphic& g) {
  const unsigned long long v = g.node().world().structure_version();
  if (g.clip_version_ != v) {
    g.clip_ = find_clip_rect(g.node());
    g.clip_version_ = v;
  }
  return g.clip_;
}

bool clipped_away(const Graphic& g, Vec2 world_point) {
  const ClipRect* c = clip_rect_of(g);
  return c && !c->shows(world_point);
}

bool DrawClip::before(const Graphic& g) {
  const ClipRect* c = clip_rect_of(g);
  // Neighbours under the same clip rect reuse the last answer. The initial state (null, visible)
  // also matches unclipped graphics, so these leave the renderer alone until a first cut is set.
  if (c == current_) return visible_;
  current_ = c;
  if (!c) {
    visible_ = true;
    if (set_) ctx_.renderer.set_clip(nullptr);
    set_ = false;
    return true;
  }
  box_ = c->screen_box(ctx_);
  // With an empty box the renderer keeps its previous cut, and set_ stays as it was so that the
  // cut is still lifted later.
  visible_ = !box_.empty();
  if (visible_) {
    ctx_.renderer.set_clip(&box_);
    set_ = true;
  }
  return visible_;
}

DrawClip::~DrawClip() {
  if (set_) ctx_.renderer.set_clip(nullptr);
}

}  // namespace eng
