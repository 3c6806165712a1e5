// Trigger shapes and the contact step.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/tree/world.h"

namespace eng {

// Works out where trigger shapes lie in the world, whether two of them overlap, and which pairs
// have begun to touch since the previous step. TriggerSystem::step narrows the shapes to candidate
// pairs by their bounding circles, puts those that remain to overlaps(), and keeps the touching
// pairs as a sorted list of ids for the next step to compare with. Handlers run last, when the new
// list is already in place.
Vec2 Collider2D::world_centre() const { return node().local_to_world(offset); }

void Collider2D::reflect(TypeBuilder<Collider2D>& t) { t.field("offset", &Collider2D::offset); }

// A circle stays a circle under uneven scale: the larger axis decides, and the sign of a mirrored
// axis is dropped. Radius 50 at scale (2, -3) gives 150.
float CircleCollider2D::world_radius() const {
  const Vec2 s = node().lossy_scale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

void CircleCollider2D::bounds(Vec2& c, float& r) const {
  c = world_centre();
  r = world_radius();
}

void BoxCollider2D::world_corners(Vec2 out[4]) const {
  const float hx = size.x * 0.5f, hy = size.y * 0.5f;
  out[0] = node().local_to_world({offset.x - hx, offset.y - hy});
  out[1] = node().local_to_world({offset.x + hx, offset.y - hy});
  out[2] = node().local_to_world({offset.x + hx, offset.y + hy});
  out[3] = node().local_to_world({offset.x - hx, offset.y + hy});
}

void BoxCollider2D::bounds(Vec2& c, float& r) const {
  Vec2 k[4];
  world_corners(k);
  c = (k[0] + k[2]) * 0.5f;
  // Under a turned parent of uneven scale the box is a slanted parallelogram: the longer
  // diagonal bounds it.
  r = std::max((k[2] - k[0]).length(), (k[3] - k[1]).length()) * 0.5f;
}

namespace {
// Separating-axis test of two convex quads.
bool quads_overlap(const Vec2 a[4], const Vec2 b[4]) {
  // The edge normals of both quads are enough: if two convex quads are apart, one of these axes
  // separates them. The axis is not normalised, since both quads are projected on the same one and
  // only the order of the results matters.
  for (const Vec2* poly : {a, b}) {
    for (int i = 0; i < 4; ++i) {
      const Vec2 e = poly[(i + 1) % 4] - poly[i];
      const Vec2 axis{-e.y, e.x};
      float amin = 1e30f, amax = -1e30f, bmin = 1e30f, bmax = -1e30f;
      for (int k = 0; k < 4; ++k) {
        const float pa = a[k].x * axis.x + a[k].y * axis.y, pb = b[k].x * axis.x + b[k].y * axis.y;
        amin = std::min(amin, pa), amax = std::max(amax, pa), bmin = std::min(bmin, pb), bmax = std::max(bmax, pb);
      }
      // Strict comparisons, so quads that just touch count as overlapping, like the <= of the
      // circle tests.
      if (amax < bmin || bmax < amin) return false;
    }
  }
  return true;
}

bool circle_box(Vec2 c, float r, const BoxCollider2D& box) {
  if (box.node().collapsed()) return (c - box.world_centre()).length() <= r;  // a box of no size
  // The nearest point is found in the box's own space, where the box is axis-aligned, and the
  // remaining gap is scaled back to world units to compare with r. For a 100 x 100 box at scale
  // (2, 1) and a local centre of (60, 0), the gap of 10 becomes 20.
  const Vec2 local = box.node().world_to_local(c) - box.offset;
  const Vec2 s = box.node().lossy_scale();
  const float hx = box.size.x * 0.5f, hy = box.size.y * 0.5f;
  const Vec2 nearest{std::clamp(local.x, -hx, hx), std::clamp(local.y, -hy, hy)};
  const Vec2 d{(local.x - nearest.x) * std::fabs(s.x), (local.y - nearest.y) * std::fabs(s.y)};
  return d.length() <= r;
}
}  // namespace

bool CircleCollider2D::overlaps(const Collider2D& other) const {
  if (auto* c = dynamic_cast<const CircleCollider2D*>(&other))
    return (world_centre() - c->world_centre()).length() <= world_radius() + c->world_radius();
  if (auto* b = dynamic_cast<const BoxCollider2D*>(&other)) return circle_box(world_centre(), world_radius(), *b);
  return false;
}

bool BoxCollider2D::overlaps(const Collider2D& other) const {
  if (auto* b = dynamic_cast<const BoxCollider2D*>(&other)) {
    Vec2 qa[4], qb[4];
    world_corners(qa);
    b->world_corners(qb);
    return quads_overlap(qa, qb);
  }
  // CircleCollider2D::overlaps tests a box itself and does not call back here, so the two cannot
  // recurse.
  return other.overlaps(*this);
}

void CircleCollider2D::reflect(TypeBuilder<CircleCollider2D>& t) {
  t.base<Collider2D>().field("radius", &CircleCollider2D::radius);
}

void BoxCollider2D::reflect(TypeBuilder<BoxCollider2D>& t) { t.base<Collider2D>().field("size", &BoxCollider2D::size); }

void TriggerSystem::step(World& world) {
  const std::vector<Collider2D*>& live = world.trigger_shapes();  // kept by the world between changes
  shapes_.assign(live.begin(), live.end());
  now_.clear();
  began_.clear();
  // Broad phase: sort and sweep the bounding circles along x. The candidate pairs are then
  // taken in the order of a plain double loop over the shapes (i before k), so contacts
  // begin in the same order whatever the positions.
  bounds_.resize(shapes_.size());
  sweep_.resize(shapes_.size());
  for (size_t i = 0; i < shapes_.size(); ++i) {
    Bound& b = bounds_[i];
    shapes_[i]->bounds(b.centre, b.radius);
    sweep_[i] = static_cast<uint32_t>(i);
  }
  std::sort(sweep_.begin(), sweep_.end(), [this](uint32_t a, uint32_t b) {
    const float la = bounds_[a].centre.x - bounds_[a].radius, lb = bounds_[b].centre.x - bounds_[b].radius;
    return la != lb ? la < lb : a < b;
  });
  candidates_.clear();
  for (size_t s = 0; s < sweep_.size(); ++s) {
    const Bound& a = bounds_[sweep_[s]];
    const float right = a.centre.x + a.radius;
    for (size_t t = s + 1; t < sweep_.size(); ++t) {
      const Bound& b = bounds_[sweep_[t]];
      // The shapes are sorted by left edge, so once one starts beyond this right edge, all later
      // ones do too.
      if (b.centre.x - b.radius > right) break;
      if (std::fabs(a.centre.y - b.centre.y) > a.radius + b.radius) continue;
      const uint32_t i = sweep_[s], k = sweep_[t];
      candidates_.emplace_back(std::min(i, k), std::max(i, k));
    }
  }
  std::sort(candidates_.begin(), candidates_.end());
  for (auto [i, k] : candidates_) {
    Collider2D* a = shapes_[i];
    Collider2D* b = shapes_[k];
    if (&a->node() == &b->node()) continue;
    const Bound &bi = bounds_[i], &bk = bounds_[k];
    if ((bi.centre - bk.centre).length() > bi.radius + bk.radius || !a->overlaps(*b)) continue;
    const unsigned long long ia = a->id(), ib = b->id();
    // Ids, not indices, because a shape's index can differ from step to step. The smaller id goes
    // first so that a pair has the same key whichever shape was listed first.
    const Pair key{std::min(ia, ib), std::max(ia, ib)};
    now_.push_back(key);
    if (!std::binary_search(touching_.begin(), touching_.end(), key)) began_.emplace_back(a, b);
  }
  std::sort(now_.begin(), now_.end());
  // A pair that has parted is missing from the new list, so it counts as beginning again when it
  // next overlaps. The list must be sorted by now for the binary search of the next step.
  touching_.swap(now_);
  for (auto& [ra, rb] : began_) {
    auto tell = [](Collider2D* self, Collider2D* other) {
      // Handlers may add or remove components of this node, so the loop runs over its own list of
      // references and checks each one just before the call.
      std::vector<Ref<Component>> comps;
      for (auto& c : self->node().components()) comps.emplace_back(c.get());
      for (auto& r : comps)
        if (Component* c = r.get(); c && c->is_active_and_enabled() && other->is_active_and_enabled()) c->on_trigger_enter(*other);
    };
    if (ra && rb) tell(ra.get(), rb.get());
    // Both references are tested again because the handlers of the first call may have destroyed
    // either shape.
    if (ra && rb) tell(rb.get(), ra.get());
  }
}

}  // namespace eng
