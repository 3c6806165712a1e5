// The erasable layer and its controller: pointer to picture mapping, strokes, progress,
// partial texture uploads, and the mode setter with its delayed reset.
#include "engine/mask/scratch_layer.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/camera.h"
#include "engine/ui/sprite_catalog.h"

namespace eng {

namespace {

constexpr double kResetDelay = 0.001;
constexpr float kEraseBrushScale = 0.9f;
constexpr float kRestoreBrushScale = 1.0f;
}  // namespace

// ---- ScratchLayer -------------------------------------------------------------------------

ScratchLayer::~ScratchLayer() {
  if (texture_owner_ && texture_) texture_owner_->destroy_texture(texture_);
}

void ScratchLayer::on_awake() {
  const Picture* pic = world().sprites().pixels(sprite.name);
  if (!pic || pic->empty()) {
    world().log().error(fmt::format("erasable layer {}: picture \"{}\" cannot be read; the layer stays empty",
                                    node().path(), sprite.name));
    return;
  }
  surface_.emplace(pic->width, pic->height, pic->rgba, brush_radius);
}

void ScratchLayer::new_stroke() {
  if (surface_) surface_->new_stroke();
}

void ScratchLayer::reset(ScratchMode mode, float brush_scale) {
  progress_ = 0;
  if (!surface_) return;
  surface_->set_mode(mode);
  if (mode == ScratchMode::erase) surface_->reset_whole();
  else surface_->reset_removed();
  surface_->set_brush_scale(brush_scale);
}

void ScratchLayer::local_box(float& x0, float& y0, float& x1, float& y1) const {
  const Node& n = node();
  if (n.has_rect()) {
    x0 = -n.rect().pivot.x * n.rect().size.x;
    y0 = -n.rect().pivot.y * n.rect().size.y;
    x1 = x0 + n.rect().size.x;
    y1 = y0 + n.rect().size.y;
    return;
  }
  const SpriteInfo& s = const_cast<ScratchLayer*>(this)->world().sprites().info(sprite.name);
  const float hw = s.size.x / s.pixels_per_unit * 0.5f, hh = s.size.y / s.pixels_per_unit * 0.5f;
  x0 = -hw, y0 = -hh, x1 = hw, y1 = hh;
}

Vec2 ScratchLayer::world_to_picture(Vec2 world_point) const {
  if (!surface_) return {};
  float x0, y0, x1, y1;
  local_box(x0, y0, x1, y1);
  if (x1 <= x0 || y1 <= y0) return {};
  const Vec2 p = node().world_to_local(world_point);
  return {(p.x - x0) / (x1 - x0) * surface_->width(), (y1 - p.y) / (y1 - y0) * surface_->height()};
}

Vec2 ScratchLayer::drag_shift() const {
  const Node* dp = drag_point.get();
  if (!dp) return {};
  const Vec3 p = dp->local_position();
  return {p.x, -p.y};
}

Vec2 ScratchLayer::work_offset_screen() const {
  auto* self = const_cast<ScratchLayer*>(this);
  Camera* cam = self->camera();
  if (!cam || !surface_) return {};
  float x0, y0, x1, y1;
  local_box(x0, y0, x1, y1);
  const Vec2 shift = drag_shift();
  // Picture pixels (y down) to the node's units (y up), then to world and screen.
  const Vec2 local{shift.x * (x1 - x0) / surface_->width(), -shift.y * (y1 - y0) / surface_->height()};
  const Vec2 origin = node().local_to_world({0, 0});
  const Vec2 moved = node().local_to_world(local);
  return cam->world_to_screen(moved) - cam->world_to_screen(origin);
}

Camera* ScratchLayer::camera() {
  Camera* cam = camera_.get();
  if (!cam || !cam->is_active_and_enabled()) {
    cam = world().main_camera();
    camera_ = Ref<Camera>(cam);
  }
  return cam;
}

void ScratchLayer::measure_if_touched() {
  if (!surface_->touched_since_measure()) return;
  surface_->measure();
  progress_ = surface_->progress();
}

void ScratchLayer::stroke_at(Vec2 picture_px) {
  if (!surface_) return;
  surface_->stroke_to(picture_px);
  measure_if_touched();
}

void ScratchLayer::on_update() {
  if (!surface_ || !input_ || !world().input().any_pointer_down()) return;
  Camera* cam = camera();
  if (!cam) return;
  const Vec2 screen = world().input().primary_position();
  const Vec2 world_point = cam->screen_to_world({screen.x, screen.y, 0}).xy();
  stroke_at(world_to_picture(world_point) + drag_shift());
}

void ScratchLayer::draw(DrawContext& ctx) {
  if (!surface_ || surface_->width() == 0) return;
  const int w = surface_->width(), h = surface_->height();
  if (!texture_ || texture_owner_ != &ctx.renderer) {
    texture_owner_ = &ctx.renderer;
    texture_ = ctx.renderer.create_texture(w, h);
    if (!texture_) return;
    surface_->take_dirty_rect();
    ctx.renderer.update_texture(texture_, {0, 0, w, h}, surface_->pixels(), surface_->pitch());
  } else if (const RectI d = surface_->take_dirty_rect(); !d.empty()) {
    const uint8_t* first = surface_->pixels() + static_cast<size_t>(d.y) * surface_->pitch() + static_cast<size_t>(d.x) * 4;
    ctx.renderer.update_texture(texture_, d, first, surface_->pitch());
  }
  float x0, y0, x1, y1;
  local_box(x0, y0, x1, y1);
  const Node& n = node();
  const Vec2 corners[4] = {ctx.to_screen(n.local_to_world({x0, y0})), ctx.to_screen(n.local_to_world({x1, y0})),
                           ctx.to_screen(n.local_to_world({x1, y1})), ctx.to_screen(n.local_to_world({x0, y1}))};
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  ctx.renderer.draw_quad(texture_, corners, uv, effective_color());
}

void ScratchLayer::reflect(TypeBuilder<ScratchLayer>& t) {
  t.base<Graphic>()
      .field("sprite", &ScratchLayer::sprite)
      .field("brush_radius", &ScratchLayer::brush_radius)
      .field("drag_point", &ScratchLayer::drag_point)
      .field("input", &ScratchLayer::input_)
      .field("progress", &ScratchLayer::progress_)
      .method("new_stroke", &ScratchLayer::new_stroke)
      .method("set_input", &ScratchLayer::set_input);
}

// ---- ScratchMask --------------------------------------------------------------------------

ScratchLayer* ScratchMask::target() const { return layer ? layer.get() : get_component<ScratchLayer>(); }

void ScratchMask::set_mode(int new_mode) {
  if (new_mode != 0 && new_mode != 1) {
    world().log().warn(fmt::format("erasable mask {}: mode {} is neither 0 (erase) nor 1 (restore)", node().path(), new_mode));
    return;
  }
  mode_ = new_mode;
  if (ScratchLayer* l = target()) l->clear_progress();
  invoke(
      [this] {
        ScratchLayer* l = target();
        if (!l) return;
        const bool erase = mode_ == 0;
        l->reset(erase ? ScratchMode::erase : ScratchMode::restore, erase ? kEraseBrushScale : kRestoreBrushScale);
        l->set_input(false);
        l->new_stroke();
      },
      kResetDelay);
}

float ScratchMask::progress() const {
  const ScratchLayer* l = target();
  return l ? l->progress() : 0.0f;
}

void ScratchMask::set_drag_point(Ref<Node> point) {
  if (ScratchLayer* l = target()) l->drag_point = std::move(point);
}

Node* ScratchMask::drag_point() const {
  const ScratchLayer* l = target();
  return l ? l->drag_point.get() : nullptr;
}

void ScratchMask::new_stroke() {
  if (ScratchLayer* l = target()) l->new_stroke();
}

void ScratchMask::reflect(TypeBuilder<ScratchMask>& t) {
  t.field("mode", &ScratchMask::mode)
      .field("layer", &ScratchMask::layer)
      .field("current_mode", &ScratchMask::mode_)
      .getter("progress", &ScratchMask::progress)
      .method("set_mode", &ScratchMask::set_mode)
      .method("new_stroke", &ScratchMask::new_stroke);
}

void register_mask_types(Registry& registry) {
  registry.add<ScratchLayer>();
  registry.add<ScratchMask>();
}

}  // namespace eng
