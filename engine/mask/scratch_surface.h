// The data and maths of an erasable layer: a picture the player rubs away (erase mode) or
// paints back (restore mode) with a round brush, and how much of it is done.
// No nodes and no drawing here: the mask component owns one of these, feeds it the pointer
// in layer pixels, uploads the part of `pixels()` inside `take_dirty_rect()` and reads
// `progress()`.
//
// Sections: construction and state, brush and strokes, progress, output for the renderer.
//
// Choices made here:
// - Coverage is 0..255 per pixel, 255 = layer fully present. The output RGBA is the picture
//   with its alpha multiplied by coverage / 255 (rounded).
// - Only pixels whose picture alpha is >= kCountedAlpha count towards progress, so the
//   transparent margins around a face oval never have to be rubbed.
// - A pixel is "removed" while its coverage is < kRemovedBelow (half way).
// - The brush is soft: full strength out to 70% of its radius, then a smooth fall-off to
//   nothing at the radius. An erase stamp lowers coverage to at most 255 - strength, a
//   restore stamp raises it to at least strength, so rubbing the same spot again never
//   goes past the brush shape; pixels count as removed out to about 85% of the radius.
// - A layer with no counted pixels reports progress 0 whatever happens to it: it is a mistake
//   in the scene, and a layer that could never be finished shows it.
// - Every buffer is allocated at construction. The brush kernel is rebuilt only when the
//   brush scale changes, and only grows its storage when the scale goes above any used
//   before. Stamps, strokes and measure() allocate nothing; a stamp costs the brush area.
// - Stamps update coverage and the count; the output alpha is brought up to date when
//   pixels() is asked for, over the area changed since, so once a frame, not once a stamp.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class ScratchMode : int { erase = 0, restore = 1 };

class ScratchSurface {
 public:
  static constexpr uint8_t kCountedAlpha = 16;   // picture alpha at or above it counts
  static constexpr uint8_t kRemovedBelow = 128;  // coverage below it counts as removed

  // `rgba` holds width * height pixels, 4 bytes each, rows top to bottom. A picture whose
  // size does not match its data is logged and treated as an empty (0 x 0) layer; a brush
  // radius that is not finite and positive is logged and 1 px is used.
  // Starts in erase mode, every pixel present, brush scale 1, the whole layer dirty.
  ScratchSurface(int width, int height, std::span<const uint8_t> rgba, float brush_radius);

  int width() const { return width_; }
  int height() const { return height_; }

  // Changes the mode and measures again; coverage stays as it is.
  void set_mode(ScratchMode mode);
  ScratchMode mode() const { return mode_; }

  // Every pixel fully present / fully removed. Both dirty the whole layer and measure.
  void reset_whole();
  void reset_removed();

  // ---- brush and strokes ------------------------------------------------------------------
  // Brush radius = base radius * scale (the mask component uses 0.9 to erase, 1 to restore).
  // Scales that are not finite and positive are logged and ignored.
  void set_brush_scale(float scale);
  float brush_radius() const { return radius_; }

  // The pointer went down: the next point stamps once and starts a new line.
  void begin_stroke() { new_stroke(); }
  // Breaks the current drag: the next point starts a new line, not joined to the last one.
  void new_stroke();
  // Brushes to `layer_px` (layer pixels, y down; pixel (x, y) covers [x, x+1) x [y, y+1)).
  // After the first point it stamps along the line from the previous point about every
  // quarter radius, carrying the spacing over from call to call. Points outside the layer
  // are fine; the parts of the line over the layer are brushed. Points that are not finite
  // or absurdly far away are dropped and break the line.
  void stroke_to(Vec2 layer_px);

  // ---- progress ---------------------------------------------------------------------------
  // Recomputes progress from the running count (cheap: no walk over the layer) and clears
  // the touched flag. Erase: removed / counted; restore: 1 - removed / counted; rounded to
  // the nearest 1/255, so it is exactly 1.0f once within half a step of the end.
  void measure();
  float progress() const { return progress_; }  // as of the last measure()
  bool touched_since_measure() const { return touched_; }

  int64_t counted_pixels() const { return counted_; }
  int64_t removed_pixels() const { return removed_; }  // counted pixels now removed, kept up to date
  int64_t full_recount() const;  // the same number counted over the whole layer

  // ---- output for the renderer --------------------------------------------------------
  // RGBA, rows top to bottom, brought up to date first (costs the area changed since the
  // last call). The pointer stays the same for the life of the surface.
  const uint8_t* pixels();
  int pitch() const { return width_ * 4; }  // bytes per row
  std::span<const uint8_t> coverage() const { return coverage_; }  // width * height values
  // Bounding box of the pixels whose coverage changed since the last call; clears it.
  RectI take_dirty_rect();

 private:
  struct KernelRow {
    int first = 0, last = -1;  // columns with non-zero strength, offsets from the centre
  };
  // Bounding box of changed pixels, inclusive; empty when x1 < x0.
  struct ChangeBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    void add(int ax0, int ay0, int ax1, int ay1);
    RectI take();
  };

  void build_kernel();
  void stamp(Vec2 at);
  template <class Limit>
  void stamp_with(int cx, int cy, Limit limit);
  void fill_coverage(uint8_t value);
  void mark_changed(int x0, int y0, int x1, int y1);  // inclusive bounds

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> alpha_;     // picture alpha
  std::vector<uint8_t> coverage_;  // 255 = present
  std::vector<uint8_t> output_;    // picture RGB, alpha * coverage

  float base_radius_ = 1, scale_ = 1, radius_ = 1, spacing_ = 1;
  int kernel_half_ = 0;               // kernel is (2 * half + 1) squared
  std::vector<uint8_t> kernel_;       // strength 0..255 per offset
  std::vector<KernelRow> kernel_rows_;

  ScratchMode mode_ = ScratchMode::erase;
  bool has_last_ = false;
  Vec2 last_;
  double carried_ = 0;  // distance walked since the last stamp of this line

  int64_t counted_ = 0, removed_ = 0;
  float progress_ = 0;
  bool touched_ = false;

  ChangeBox dirty_;  // for take_dirty_rect()
  ChangeBox stale_;  // output alpha not yet brought up to date
};

}  // namespace eng
