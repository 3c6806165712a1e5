// Image drawing, fill cut and hit test.
#include "engine/ui/image.h"

#include "engine/tree/world.h"
#include "engine/ui/sprite_catalog.h"

namespace eng {

void Image::set_native_size() {
  const SpriteInfo& s = world().sprites().info(sprite.name);
  // A sprite whose width is 0 leaves the node's size unchanged.
  if (s.size.x > 0) node().set_size({static_cast<float>(s.size.x), static_cast<float>(s.size.y)});
}

Vec2 Image::sprite_world_size() const {
  const SpriteInfo& s = world().sprites().info(sprite.name);
  const Vec2 ls = node().lossy_scale();
  return {s.size.x / s.pixels_per_unit * ls.x, s.size.y / s.pixels_per_unit * ls.y};
}

const Image::SpriteCache& Image::sprite_cache(World& w) const {
  SpriteCatalog& sprites = w.sprites();
  // Either a new sprite name or a new catalogue epoch makes the entry stale. The texture is only
  // marked unread here and fetched by draw(), so hit() can ask for the size without loading one.
  if (cache_.epoch != sprites.epoch() || cache_.name != sprite.name) {
    const SpriteInfo& s = sprites.info(sprite.name);
    cache_.name = sprite.name;
    cache_.epoch = sprites.epoch();
    cache_.half_units = {s.size.x / s.pixels_per_unit * 0.5f, s.size.y / s.pixels_per_unit * 0.5f};
    cache_.texture = 0;
    cache_.texture_read = false;
  }
  return cache_;
}

namespace {
// Local box of the image: the rectangle, or the sprite's native size in units.
void local_box(const Image& img, Vec2 half_units, float& x0, float& y0, float& x1, float& y1) {
  const Node& n = img.node();
  if (n.has_rect()) {
    // The pivot is the local origin: a 200 x 100 rectangle with pivot 0.5, 0.5 runs from -100 to
    // 100 and from -50 to 50. Without a rectangle the sprite is centred on the node.
    x0 = -n.rect().pivot.x * n.rect().size.x;
    y0 = -n.rect().pivot.y * n.rect().size.y;
    x1 = x0 + n.rect().size.x;
    y1 = y0 + n.rect().size.y;
  } else {
    x0 = -half_units.x, y0 = -half_units.y, x1 = half_units.x, y1 = half_units.y;
  }
}
}  // namespace

void Image::draw(DrawContext& ctx) {
  if (fill_amount_ <= 0) return;
  const SpriteCache& cache = sprite_cache(ctx.world);
  float x0, y0, x1, y1;
  local_box(*this, cache.half_units, x0, y0, x1, y1);
  float u0 = 0, u1 = 1, v0 = 0, v1 = 1;  // v0 top, v1 bottom
  const float f = fill_amount_;
  // Box and texture range are cut by the same share, so the sprite is cropped, not squeezed. With
  // x from -100 to 100 and f 0.25, origin 0 keeps -100 to -50 with u 0 to 0.25; the other origin
  // keeps 50 to 100 with u 0.75 to 1.
  if (fill_method == FillMethod::Horizontal) {
    if (fill_origin == 0) { x1 = x0 + (x1 - x0) * f; u1 = f; }
    else { x0 = x1 - (x1 - x0) * f; u0 = 1 - f; }
  } else {
    // v runs downwards while y runs upwards, so keeping the bottom quarter means v from 0.75 to 1.
    if (fill_origin == 0) { y1 = y0 + (y1 - y0) * f; v0 = 1 - f; }
    else { y0 = y1 - (y1 - y0) * f; v1 = f; }
  }
  const Node& n = node();
  const Vec2 corners[4] = {ctx.to_screen(n.local_to_world({x0, y0})), ctx.to_screen(n.local_to_world({x1, y0})),
                           ctx.to_screen(n.local_to_world({x1, y1})), ctx.to_screen(n.local_to_world({x0, y1}))};
  // Same order as corners (bottom-left, bottom-right, top-right, top-left); changing one list
  // alone would twist or flip the picture.
  const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  // The flag, not the handle, records that the look-up was done, so a result of 0 is kept too and
  // not asked for again at each draw.
  if (!cache_.texture_read) {
    cache_.texture = sprite.empty() ? ctx.world.sprites().white() : ctx.world.sprites().texture(sprite.name);
    cache_.texture_read = true;
  }
  if (cache_.texture) ctx.renderer.draw_quad(cache_.texture, corners, uv, effective_color());
}

bool Image::hit(Vec2 world_point) const {
  if (node().collapsed()) return false;
  float x0, y0, x1, y1;
  // The full box is tested, so the part removed by the fill amount still takes hits. With a
  // rectangle the half size goes unused, which spares the sprite look-up.
  local_box(*this, node().has_rect() ? Vec2{} : sprite_cache(const_cast<Image*>(this)->world()).half_units, x0, y0, x1,
            y1);
  // Testing in local space lets the plain box comparison work for turned and scaled nodes.
  const Vec2 p = node().world_to_local(world_point);
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

void Image::reflect(TypeBuilder<Image>& t) {
  t.base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("fill_method", &Image::fill_method)
      .field("fill_origin", &Image::fill_origin)
      .field("fill_amount", &Image::fill_amount_);
}

}  // namespace eng
