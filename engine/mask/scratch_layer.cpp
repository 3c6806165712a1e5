// The erasable layer and its controller: pointer to picture mapping, strokes, progress,
// partial texture uploads, and the mode setter with its delayed reset.
#include "engine/mask/scratch_layer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/input/input.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/png_decode.h"
#include "engine/ui/sprite_catalog.h"

namespace eng {

namespace {

// Shows a picture that strokes erase or restore. The scene is read into a plan, and build_step
// then loads the picture band by band into a surface, either one step a frame after prepare or all
// at once in bring_up. From then on on_update turns the pointer into picture pixels and strokes
// there, and draw uploads what changed. on_disable swaps the surface for packed coverage, which
// the next bring_up restores. surface_ is null before the build, while hidden and after a failed
// build, so code must check it before use. ScratchMask drives a layer from outside and resets it
// after a short delay.
constexpr double kResetDelay = 0.001;
constexpr float kEraseBrushScale = 0.9f;
constexpr float kRestoreBrushScale = 1.0f;
}  // namespace

// ---- ScratchLayer -------------------------------------------------------------------------

// ---- building the surface: ahead, a band of rows a frame, or at once when shown ------------

namespace {
// An affine map of picture pixel centres: p(u, v) = origin + u * du + v * dv.
struct PixelMap {
  Vec2 origin, du, dv;
  Vec2 at(float u, float v) const { return origin + du * u + dv * v; }
};

// Coverage packed in runs of equal bytes: (length - 1, value) pairs.
std::vector<uint8_t> pack_runs(std::span<const uint8_t> values) {
  // A run holds at most 256 bytes, and its length is stored less one so that it fits a byte. 1000
  // equal values become four pairs, 8 bytes in all: three runs of 256 and one of 232.
  std::vector<uint8_t> runs;
  for (size_t i = 0; i < values.size();) {
    const uint8_t v = values[i];
    size_t n = 1;
    while (n < 256 && i + n < values.size() && values[i + n] == v) ++n;
    runs.push_back(static_cast<uint8_t>(n - 1));
    runs.push_back(v);
    i += n;
  }
  runs.shrink_to_fit();
  return runs;
}

std::vector<uint8_t> unpack_runs(const std::vector<uint8_t>& runs, size_t pixels) {
  std::vector<uint8_t> out;
  // The pixel count only sizes the reservation; the runs alone decide how many bytes come out.
  out.reserve(pixels);
  for (size_t i = 0; i + 1 < runs.size(); i += 2) out.insert(out.end(), size_t{runs[i]} + 1, runs[i + 1]);
  return out;
}
}  // namespace

// What the build needs, read from the scene: the file and fixed maps.
struct ScratchLayer::BuildPlan {
  std::filesystem::path picture;
  float brush_radius = 60;
  Vec2i size{};  // the picture's, from its header
  bool on_screen_known = false;
  PixelMap to_screen;
  Vec2i screen{};
  struct Cover {
    std::string sprite;
    PixelMap to_cover;  // layer pixels to the cover's picture pixels (y down)
  };
  std::vector<Cover> covers;
};

// A build under way: the picture is read a band of rows at a time straight into the surface.
struct ScratchLayer::Build {
  // The plan is kept by value, so later changes to the scene do not affect a build already under
  // way.
  BuildPlan plan;
  PngRowReader reader;
  std::vector<std::shared_ptr<const AlphaMap>> covers;  // the plan's, read once a scene
  std::optional<ScratchSurface> surface;
  std::vector<uint8_t> band, visible;  // one band's pixels and what of them shows
  std::string why;                     // set when the build failed
  bool done = false;
};

// Input::hit_node skips graphics without this flag, so presses reach what lies below. The layer
// needs no hit, as on_update reads the pointer itself.
ScratchLayer::ScratchLayer() { raycast_target = false; }
ScratchLayer::~ScratchLayer() { release_texture(); }

ScratchLayer::BuildPlan ScratchLayer::plan_build() {
  BuildPlan plan;
  SpriteCatalog& sprites = world().sprites();
  plan.picture = sprites.file(sprite.name);
  plan.brush_radius = brush_radius;
  plan.size = sprites.info(sprite.name).size;
  const int w = plan.size.x, h = plan.size.y;
  // The maps below divide by the width and height, so a picture without a size gets no maps.
  if (w <= 0 || h <= 0) return plan;
  float x0, y0, x1, y1;
  local_box(x0, y0, x1, y1);
  // Picture pixel (u, v), its centre, in world space.
  auto world_at = [&](float u, float v) {
    // Half a pixel is added to reach the pixel's centre, and v is subtracted from the top because
    // picture rows run down while y runs up. With a width of 4 and a box from -2 to 2, u = 0 lands
    // at x = -1.5.
    return node().local_to_world({x0 + (u + 0.5f) / w * (x1 - x0), y1 - (v + 0.5f) / h * (y1 - y0)});
  };
  // Samples the mapping at three pixels and keeps the differences, so a pixel later costs a few
  // multiplications instead of a walk through the transforms. This is exact only for affine
  // mappings. If pixel (0, 0) maps to (10, 50) and (1, 0) to (12, 50), du is (2, 0) and pixel (5,
  // 0) maps to (20, 50).
  auto map_through = [&](auto to) {
    const Vec2 o = to(world_at(0, 0));
    return PixelMap{o, to(world_at(1, 0)) - o, to(world_at(0, 1)) - o};
  };
  // Without a camera on_screen_known stays false, and build_step then counts no pixel as off the
  // screen.
  if (Camera* cam = camera()) {
    plan.on_screen_known = true;
    plan.screen = world().screen_size();
    plan.to_screen = map_through([&](Vec2 p) { return cam->world_to_screen(p); });
  }
  for (const Ref<Image>& ref : covers) {
    Image* cover = ref.get();
    if (!cover || cover->sprite.empty()) continue;
    const Vec2i native = sprites.info(cover->sprite.name).size;
    if (native.x <= 0 || native.y <= 0) continue;
    const Node& cn = cover->node();
    const Vec2 size = cn.has_rect() ? cn.rect().size : Vec2{static_cast<float>(native.x), static_cast<float>(native.y)};
    const Vec2 pivot = cn.has_rect() ? cn.rect().pivot : Vec2{0.5f, 0.5f};
    if (size.x <= 0 || size.y <= 0) continue;
    plan.covers.push_back({cover->sprite.name, map_through([&](Vec2 p) {
                             const Vec2 l = cn.world_to_local(p);
                             // Dividing by the size and adding the pivot gives 0 to 1 from the
                             // bottom left, and 1 minus that turns y down. For size 100, pivot 0.5
                             // and a native width of 200, l.x = 25 gives 0.75 and so picture x =
                             // 150.
                             return Vec2{(l.x / size.x + pivot.x) * native.x, (1 - (l.y / size.y + pivot.y)) * native.y};
                           })});
  }
  return plan;
}

// A failure is only noted here, in why and done. It is logged by bring_up, when the layer is
// really needed.
void ScratchLayer::start_build() {
  build_ = std::make_unique<Build>();
  Build& b = *build_;
  b.plan = plan_build();
  std::string error;
  if (!b.reader.open(b.plan.picture, &error)) {
    b.why = fmt::format("picture {} cannot be read ({})", b.plan.picture.filename().string(), error);
    b.done = true;
    return;
  }
  if (b.reader.width() != b.plan.size.x || b.reader.height() != b.plan.size.y) {
    b.why = fmt::format("picture {} changed while the layer was being built", b.plan.picture.filename().string());
    b.done = true;
    return;
  }
  // One entry is pushed for each planned cover, null ones included, because build_step uses the
  // same index for this list and for plan.covers.
  for (const BuildPlan::Cover& c : b.plan.covers)
    b.covers.push_back(world().sprites().alpha(c.sprite));
}

bool ScratchLayer::build_step() {
  // No build means bring_up has already taken it over. Returning true ends a routine that is still
  // stepping.
  if (!build_) return true;
  Build& b = *build_;
  if (b.done) return true;
  if (!b.surface) {  // a step of its own: the buffers' pages are fresh memory, slow to fill
    b.surface.emplace(b.reader.width(), b.reader.height(), b.plan.brush_radius);
    return false;
  }
  const int w = b.reader.width();
  // A picture wider than the whole budget still advances one row a step; otherwise the build would
  // never end.
  const int rows = std::max(1, kBuildPixelsPerStep / std::max(1, w));
  // Taken before the read, which moves the reader on: load_rows needs the first row of this band.
  const int y0 = b.reader.rows_read();
  b.band.resize(static_cast<size_t>(w) * rows * 4);
  std::string error;
  const int n = b.reader.read(b.band.data(), rows, &error);
  if (n < 0) {
    b.why = fmt::format("picture {} cannot be read ({})", b.plan.picture.filename().string(), error);
    // bring_up recognises a failed build by its missing surface, so a half-filled one must not
    // stay.
    b.surface.reset();
    b.done = true;
    return true;
  }
  // What of these rows shows: on the screen, and not under an opaque part of a cover.
  b.visible.assign(static_cast<size_t>(w) * n, 1);
  for (int r = 0; r < n; ++r) {
    uint8_t* vis = &b.visible[static_cast<size_t>(r) * w];
    const float v = static_cast<float>(y0 + r);
    if (b.plan.on_screen_known) {
      const BuildPlan& p = b.plan;
      for (int u = 0; u < w; ++u) {
        const Vec2 sp = p.to_screen.at(static_cast<float>(u), v);
        if (sp.x < 0 || sp.y < 0 || sp.x >= p.screen.x || sp.y >= p.screen.y) vis[u] = 0;
      }
    }
    for (size_t c = 0; c < b.covers.size(); ++c) {
      const AlphaMap* cover = b.covers[c].get();
      if (!cover) continue;
      const PixelMap& m = b.plan.covers[c].to_cover;
      for (int u = 0; u < w; ++u) {
        const Vec2 cp = m.at(static_cast<float>(u), v);
        const int cx = static_cast<int>(std::floor(cp.x)), cy = static_cast<int>(std::floor(cp.y));
        // Outside its own picture a cover hides nothing, so the pixel keeps its state.
        if (cx < 0 || cy < 0 || cx >= cover->width || cy >= cover->height) continue;
        // From an alpha of 128, about half opaque, the cover counts as hiding the pixel.
        if (cover->at(cx, cy) >= 128) vis[u] = 0;
      }
    }
  }
  b.surface->load_rows(y0, n, b.band.data(), b.visible.data());
  if (b.reader.done()) {
    b.done = true;
    b.band = {};
    b.visible = {};
    b.covers.clear();
  }
  return b.done;
}

// Starts the build ahead of showing. With no driver, or one whose node is inactive, only the plan
// and the opened file are ready, and bring_up does the remaining steps in one go.
void ScratchLayer::prepare(Component* driver) {
  if (surface_ || build_) return;
  start_build();
  if (!driver || build_->done) return;
  // The driver runs the build a step a frame from the next frame on; the layer going away ends it.
  struct Steps {
    // The reference is a parameter, so it lives in the coroutine's frame across the waits. It is
    // looked up again after each wait, because the layer may have gone in between.
    static Routine run(Ref<ScratchLayer> self) {
      for (;;) {
        co_await NextFrame();
        ScratchLayer* layer = self.get();
        if (!layer || layer->build_step()) co_return;
      }
    }
  };
  if (driver->node().active_in_hierarchy()) driver->start_routine(Steps::run(Ref<ScratchLayer>(this)));
}

void ScratchLayer::on_awake() {
  // Awake, enable and build_now share this check: whichever comes first builds, and the others
  // find the surface there.
  if (!surface_) bring_up();
}

void ScratchLayer::on_enable() {
  if (!surface_) bring_up();
}

void ScratchLayer::build_now() {
  if (!surface_) bring_up();
}

void ScratchLayer::bring_up() {
  if (!build_) start_build();
  // Finishes whatever steps are left, so a build begun by prepare costs only its remainder here.
  while (!build_step()) {
  }
  // Moved out of the member, so that after a failure the next enable starts a new build instead of
  // finding the old one.
  std::unique_ptr<Build> b = std::move(build_);
  if (!b->surface) {
    world().log().error(fmt::format("erasable layer {}: {}; the layer stays empty", node().path(), b->why));
    return;
  }
  surface_ = std::move(b->surface);
  if (parked_) {  // shown again: the work done before it was hidden comes back
    surface_->set_mode(parked_->mode);
    surface_->set_brush_scale(parked_->scale);
    surface_->restore_coverage(unpack_runs(parked_->runs, parked_->pixels));
    parked_.reset();
  }
}

// Hidden: only the coverage is kept, in runs; the surface's buffers and the texture go.
void ScratchLayer::on_disable() {
  // Without a surface there is nothing new to keep, and work parked earlier stays as it is.
  if (!surface_) return;
  // The coverage must be packed before the surface is reset below. Mode and brush scale go with
  // it, as a new surface knows neither.
  parked_ = Parked{surface_->mode(), surface_->brush_scale(), pack_runs(surface_->coverage()), surface_->coverage().size()};
  surface_.reset();
  release_texture();
}

void ScratchLayer::release_texture() {
  // The texture goes back to the renderer that made it, so that renderer must still exist at this
  // point.
  if (texture_owner_ && texture_) texture_owner_->destroy_texture(texture_);
  texture_owner_ = nullptr;
  texture_ = 0;
}

void ScratchLayer::show_hint() {
  if (hint.empty() || !surface_) return;
  surface_->remaining_spots(spots_, static_cast<int>(hint.size()));
  float x0, y0, x1, y1;
  local_box(x0, y0, x1, y1);
  const float w = static_cast<float>(surface_->width()), h = static_cast<float>(surface_->height());
  // Each effect gets the spot of the same index. When there are fewer spots than effects, the
  // remaining effects are not moved or played.
  for (size_t i = 0; i < hint.size() && i < spots_.size(); ++i) {
    ParticleEffect* fx = hint[i].get();
    if (!fx) continue;
    const Vec2 world_point = node().local_to_world({x0 + spots_[i].x / w * (x1 - x0), y1 - spots_[i].y / h * (y1 - y0)});
    fx->node().set_position({world_point.x, world_point.y, 0});
    fx->play();
  }
}

void ScratchLayer::new_stroke() {
  if (surface_) surface_->new_stroke();
}

void ScratchLayer::reset(ScratchMode mode, float brush_scale) {
  // Cleared even without a surface, so progress does not keep an old value while the layer is
  // hidden.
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
    // The box is placed around the pivot: size 200 by 100 with pivot (0.5, 0) spans x from -100 to
    // 100 and y from 0 to 100.
    x0 = -n.rect().pivot.x * n.rect().size.x;
    y0 = -n.rect().pivot.y * n.rect().size.y;
    x1 = x0 + n.rect().size.x;
    y1 = y0 + n.rect().size.y;
    return;
  }
  const SpriteInfo& s = const_cast<ScratchLayer*>(this)->world().sprites().info(sprite.name);
  // Without a rect the box is the sprite's size in units, centred on the node: 256 pixels at 100
  // per unit reach 1.28 to each side.
  const float hw = s.size.x / s.pixels_per_unit * 0.5f, hh = s.size.y / s.pixels_per_unit * 0.5f;
  x0 = -hw, y0 = -hh, x1 = hw, y1 = hh;
}

Vec2 ScratchLayer::world_to_picture(Vec2 world_point) const {
  if (!surface_) return {};
  float x0, y0, x1, y1;
  local_box(x0, y0, x1, y1);
  // An empty box would make the divisions below divide by zero.
  if (x1 <= x0 || y1 <= y0) return {};
  const Vec2 p = node().world_to_local(world_point);
  // Not clamped: a point beside the node gives coordinates outside the picture. With a box from -2
  // to 2 and a width of 400, p.x = 1 gives 300.
  return {(p.x - x0) / (x1 - x0) * surface_->width(), (y1 - p.y) / (y1 - y0) * surface_->height()};
}

Vec2 ScratchLayer::drag_shift() const {
  const Node* dp = drag_point.get();
  if (!dp) return {};
  const Vec3 p = dp->local_position();
  // The drag point's local position is read as picture pixels, with y turned down: (10, 20) moves
  // the work 10 pixels right and 20 up.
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
  // Subtracting two mapped points leaves only the shift, with the node's scale and rotation in it
  // but not its position.
  return cam->world_to_screen(moved) - cam->world_to_screen(origin);
}

Camera* ScratchLayer::camera() {
  Camera* cam = camera_.get();
  // The camera is kept between calls and looked up again once it is gone or disabled. The result
  // can still be null when the world has no main camera.
  if (!cam || !cam->is_active_and_enabled()) {
    cam = world().main_camera();
    camera_ = Ref<Camera>(cam);
  }
  return cam;
}

void ScratchLayer::measure_if_touched() {
  // The caller must have checked surface_. Strokes that touched nothing skip the measuring and
  // leave the hint's timer running.
  if (!surface_->touched_since_measure()) return;
  surface_->measure();
  progress_ = surface_->progress();
  resting_ = 0;
}

void ScratchLayer::stroke_at(Vec2 picture_px) {
  if (!surface_) return;
  surface_->stroke_to(picture_px);
  measure_if_touched();
}

void ScratchLayer::on_update() {
  if (!surface_) return;
  resting_ += world().delta_time();
  if (resting_ >= hint_after && progress_ > hint_above && progress_ < 1.0f) {
    // Starting over makes the hint come back every hint_after seconds for as long as no stroke
    // touches the picture.
    resting_ = 0;
    show_hint();
  }
  if (!input_ || !world().input().any_pointer_down()) return;
  Camera* cam = camera();
  if (!cam) return;
  const Vec2 screen = world().input().primary_position();
  const Vec2 world_point = cam->screen_to_world({screen.x, screen.y, 0}).xy();
  // The shift is added after the mapping because it is in picture pixels, not screen or world
  // units.
  stroke_at(world_to_picture(world_point) + drag_shift());
}

void ScratchLayer::draw(DrawContext& ctx) {
  if (!surface_ || surface_->width() == 0) return;
  const int w = surface_->width(), h = surface_->height();
  if (!texture_ || texture_owner_ != &ctx.renderer) {
    texture_owner_ = &ctx.renderer;
    texture_ = ctx.renderer.create_texture(w, h);
    // With no texture nothing is drawn this time, and the zero handle makes the next draw try
    // again.
    if (!texture_) return;
    // The whole picture goes up next, so the pending changes are taken and dropped.
    surface_->take_dirty_rect();
    ctx.renderer.update_texture(texture_, {0, 0, w, h}, surface_->pixels(), surface_->pitch());
  } else {
    // Only the rows that changed, in bands: a swept stroke changes a thin crescent, far less
    // than its bounding box.
    surface_->take_dirty_bands(bands_);
    if (!bands_.empty()) {
      const uint8_t* pixels = surface_->pixels();
      // The start is found by bytes, four to a pixel: x = 3 and y = 2 with a pitch of 400 begin at
      // 812. The pitch passed is the whole surface's, so that the rows of a narrow band are read
      // correctly.
      for (const RectI& d : bands_)
        ctx.renderer.update_texture(texture_, d, pixels + static_cast<size_t>(d.y) * surface_->pitch() + static_cast<size_t>(d.x) * 4,
                                    surface_->pitch());
    }
  }
  float x0, y0, x1, y1;
  local_box(x0, y0, x1, y1);
  const Node& n = node();
  const Vec2 corners[4] = {ctx.to_screen(n.local_to_world({x0, y0})), ctx.to_screen(n.local_to_world({x1, y0})),
                           ctx.to_screen(n.local_to_world({x1, y1})), ctx.to_screen(n.local_to_world({x0, y1}))};
  // The corners run from the bottom left round to the top left, while the texture's first row is
  // the picture's top, so the bottom corners take v = 1.
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  ctx.renderer.draw_quad(texture_, corners, uv, effective_color());
}

void ScratchLayer::reflect(TypeBuilder<ScratchLayer>& t) {
  t.base<Graphic>()
      .field("sprite", &ScratchLayer::sprite)
      .field("brush_radius", &ScratchLayer::brush_radius)
      .field("drag_point", &ScratchLayer::drag_point)
      .field("covers", &ScratchLayer::covers)
      .field("hint", &ScratchLayer::hint)
      .field("hint_after", &ScratchLayer::hint_after)
      .field("hint_above", &ScratchLayer::hint_above)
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
  // Done at once, so that whoever reads progress before the delayed reset does not see the last
  // round's value.
  if (ScratchLayer* l = target()) l->clear_progress();
  invoke(
      [this] {
        // Layer and mode are read when the delay is over, not when it starts. If set_mode(0) and
        // then set_mode(1) come within the delay, both resets use mode 1.
        ScratchLayer* l = target();
        if (!l) return;
        const bool erase = mode_ == 0;
        l->reset(erase ? ScratchMode::erase : ScratchMode::restore, erase ? kEraseBrushScale : kRestoreBrushScale);
        // Input ends up off after each reset. Switching it on before the delay is over has no
        // lasting effect, so do it afterwards.
        l->set_input(false);
        l->new_stroke();
      },
      kResetDelay);
}

float ScratchMask::progress() const {
  const ScratchLayer* l = target();
  // Without a layer this reads 0, the same as a layer nobody has worked on.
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
