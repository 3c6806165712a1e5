// Image: draws a sprite in its node's rectangle (or at the sprite's native size in world
// units when the node has no rectangle), tinted by its colour, cut by its fill amount.
#pragma once
#include "engine/core/value.h"
#include "engine/services/services.h"
#include "engine/ui/graphic.h"

namespace eng {

enum class FillMethod { Horizontal = 0, Vertical = 1 };

class Image : public Graphic {
  ENG_COMPONENT(Image)
 public:
  Sprite sprite;
  FillMethod fill_method = FillMethod::Horizontal;
  int fill_origin = 0;  // 0: from left/bottom, 1: from right/top

  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float v) { fill_amount_ = clamp01(v); }
  void set_sprite(Sprite s) { sprite = std::move(s); }
  // Sets the node's rectangle to the sprite's size in pixels.
  void set_native_size();
  // Sprite bounds in world units (pixels / pixels-per-unit, times the node's world scale).
  Vec2 sprite_world_size() const;

  void draw(DrawContext& ctx) override;
  bool hit(Vec2 world_point) const override;
  static void reflect(TypeBuilder<Image>& t);

 private:
  // Corners bl, br, tr, tl of what the image covers, in world space.
  void covered_corners(Vec2 out[4]) const;
  // The sprite's size and texture as last looked up, by name and catalogue epoch: a draw
  // finds them without a look-up by name.
  struct SpriteCache {
    std::string name;
    unsigned epoch = 0;  // 0: nothing looked up yet
    Vec2 half_units{};   // half the native size in world units
    TextureId texture = 0;
    bool texture_read = false;
  };
  const SpriteCache& sprite_cache(World& w) const;
  float fill_amount_ = 1;
  mutable SpriteCache cache_;
};

}  // namespace eng
