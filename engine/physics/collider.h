// 2D trigger shapes. When two shapes of different nodes begin to overlap, the components of
// both nodes get on_trigger_enter with the other shape. Shapes are in their node's space,
// scaled by its world scale.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/tree/component.h"
#include "engine/core/object.h"
#include "engine/tree/reflect.h"

namespace eng {

class Collider2D : public Component {
 public:
  Vec2 offset{};
  virtual bool overlaps(const Collider2D& other) const = 0;
  // World-space bounding circle, for the broad test.
  virtual void bounds(Vec2& centre, float& radius) const = 0;
  Vec2 world_centre() const;
  static void reflect(TypeBuilder<Collider2D>& t);
};

class CircleCollider2D : public Collider2D {
  ENG_COMPONENT(CircleCollider2D)
 public:
  float radius = 50;
  float world_radius() const;
  bool overlaps(const Collider2D& other) const override;
  void bounds(Vec2& centre, float& radius) const override;
  static void reflect(TypeBuilder<CircleCollider2D>& t);
};

class BoxCollider2D : public Collider2D {
  ENG_COMPONENT(BoxCollider2D)
 public:
  Vec2 size{100, 100};
  void world_corners(Vec2 out[4]) const;
  bool overlaps(const Collider2D& other) const override;
  void bounds(Vec2& centre, float& radius) const override;
  static void reflect(TypeBuilder<BoxCollider2D>& t);
};

// The trigger-contact step: finds pairs that began to overlap since the last frame.
class TriggerSystem {
 public:
  void step(World& world);

 private:
  using Pair = std::pair<unsigned long long, unsigned long long>;  // object ids, smaller first
  // Reused from frame to frame: a frame with shapes at rest allocates nothing.
  struct Bound {
    Vec2 centre;
    float radius;
  };
  std::vector<Collider2D*> shapes_;
  std::vector<Bound> bounds_;
  std::vector<uint32_t> sweep_;                               // shapes by the left of their bounds
  std::vector<std::pair<uint32_t, uint32_t>> candidates_;     // broad-phase pairs, i < k
  std::vector<Pair> touching_, now_;  // sorted
  std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> began_;
};

}  // namespace eng
