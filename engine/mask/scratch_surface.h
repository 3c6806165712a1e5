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
// - Only pixels that the player can see count towards progress: the picture's alpha is at
//   least kCountedAlpha (a quarter; the faint anti-aliased rim and transparent margins
//   never have to be rubbed), and set_visible() has not marked them hidden (under a picture
//   drawn over the layer, or off the screen).
// - A pixel is "removed" while its coverage is < kRemovedBelow (half way).
// - The brush is soft: full strength out to 70% of its radius, then a smooth fall-off (in
//   the squared distance) to nothing at the radius. An erase brush lowers coverage to at
//   most 255 - strength, a restore brush raises it to at least strength, so rubbing the same
//   spot again never goes past the brush shape; pixels count as removed out to about 86%
//   of the radius.
// - A stroke sweeps each segment once, as a capsule: every pixel within the radius of the
//   segment is brushed once, with the strength of its distance to the segment, and only
//   the part of a segment that can reach the layer. Each row is cut analytically into the
//   stretch nearest the start point, the band along the line and the stretch nearest the
//   end point. The band's core is full strength, its rim is summed sixteen pixels at a time;
//   the brush round a point comes from tables made for each quarter pixel the point may sit
//   at (so its rim lies within an eighth of a pixel of the exact one), or is summed too for
//   brushes over 300 pixels across. A segment that goes on from the last point leaves out
//   what lies behind that point and the core round it, which are already done. stamp()
//   sums every pixel exactly and is the reference the tests hold strokes to.
// - Each row remembers its longest run of finished pixels (at 0 when erasing, at 255 when
//   painting back), grown by the band cores that strokes brush at full strength. Strokes
//   leave it out, so rubbing over what is already done costs little; a mode change, a reset
//   that is not to the mode's end or restored coverage forgets the runs.
// - The row kernels are plain C++ over 16-byte vectors of the compiler (SSE on x86, NEON on
//   ARM, scalar code where there is neither), little-endian byte order assumed. Each row
//   knows its longest run of opaque pixels that count; over it a stroke reads neither the
//   picture's alpha nor the count flags. A row's strengths are made once for the whole row.
// - A layer with no counted pixels reports progress 0 whatever happens to it: it is a mistake
//   in the scene, and a layer that could never be finished shows it.
// - Every buffer is allocated at construction (and the end tables when the brush changes
//   size). Strokes and measure() allocate nothing; a segment costs the area it sweeps.
// - Strokes update coverage, the count, the output alpha of the chunks they change and the
//   changed span of each row. Resets bring the output alpha up to date when pixels() is
//   next asked for. The renderer uploads the changed rows in bands (take_dirty_bands), not
//   the whole bounding box.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class ScratchMode : int { erase = 0, restore = 1 };

class ScratchSurface {
 public:
  static constexpr uint8_t kCountedAlpha = 64;   // picture alpha at or above it counts
  static constexpr uint8_t kRemovedBelow = 128;  // coverage below it counts as removed

  // `rgba` holds width * height pixels, 4 bytes each, rows top to bottom. A picture whose
  // size does not match its data is logged and treated as an empty (0 x 0) layer; a brush
  // radius that is not finite and positive is logged and 1 px is used.
  // Starts in erase mode, every pixel present, brush scale 1, the whole layer dirty.
  ScratchSurface(int width, int height, std::span<const uint8_t> rgba, float brush_radius);
  // A layer filled a band of rows at a time (a picture decoded over several frames): every
  // pixel starts transparent and uncounted until load_rows() gives its row. A size that is
  // not positive is logged and gives an empty layer.
  ScratchSurface(int width, int height, float brush_radius);
  // Rows y0 .. y0 + rows - 1 of the picture (rgba: rows * width pixels) and, when not null,
  // their visibility (rows * width values, 0 = hidden; see set_visible). Counts and measures.
  void load_rows(int y0, int rows, const uint8_t* rgba, const uint8_t* visible);

  int width() const { return width_; }
  int height() const { return height_; }

  // Changes the mode and measures again; coverage stays as it is.
  void set_mode(ScratchMode mode);
  ScratchMode mode() const { return mode_; }

  // Every pixel fully present / fully removed. Both dirty the whole layer and measure.
  void reset_whole();
  void reset_removed();

  // Puts back coverage saved from a surface of the same picture (width * height values):
  // recounts, dirties the whole layer and measures. A span of the wrong size is logged and
  // ignored.
  void restore_coverage(std::span<const uint8_t> coverage);

  // Which pixels the player can see: width * height values, 0 = hidden (covered by another
  // picture or off the screen). Hidden pixels do not count towards progress. An empty span
  // makes every pixel visible again; a span of the wrong size is logged and ignored.
  // Recounts and measures.
  void set_visible(std::span<const uint8_t> visible);
  bool counts(int x, int y) const;  // the pixel counts towards progress

  // ---- brush and strokes ------------------------------------------------------------------
  // Brush radius = base radius * scale (the mask component uses 0.9 to erase, 1 to restore).
  // Scales that are not finite and positive are logged and ignored.
  void set_brush_scale(float scale);
  float brush_radius() const { return radius_; }
  float brush_scale() const { return scale_; }

  // The pointer went down: the next point stamps once and starts a new line.
  void begin_stroke() { new_stroke(); }
  // Breaks the current drag: the next point starts a new line, not joined to the last one.
  void new_stroke();
  // Brushes to `layer_px` (layer pixels, y down; pixel (x, y) covers [x, x+1) x [y, y+1)).
  // The first point of a line brushes the brush round it; each later one sweeps the segment
  // from the previous point. Points outside the layer are fine; the parts of the line over
  // the layer are brushed. Points that are not finite or absurdly far away are dropped and
  // break the line.
  void stroke_to(Vec2 layer_px);

  // One exact dab of the brush at a point, wherever it falls in its pixel, on its own (no
  // line to or from it); for tests and tools.
  void stamp(Vec2 layer_px);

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

  // Where work is left: the centres (layer pixels) of up to `max` cells of `cell` pixels
  // with the most counted pixels not yet done, most first. Walks the whole layer; for a hint
  // now and then, not for every frame. Clears and fills `out`.
  void remaining_spots(std::vector<Vec2>& out, int max, int cell = 48) const;

  // ---- output for the renderer --------------------------------------------------------
  // RGBA, rows top to bottom, brought up to date first (costs the area changed since the
  // last call). The pointer stays the same for the life of the surface.
  const uint8_t* pixels();
  int pitch() const { return width_ * 4; }  // bytes per row
  std::span<const uint8_t> coverage() const { return coverage_; }  // width * height values
  // Bounding box of the pixels whose coverage changed since the last call; clears it.
  RectI take_dirty_rect();
  // The same changes as bands of up to `rows` rows, each as wide as its rows' changed spans;
  // clears them. Fills `out` (cleared first; reuses its storage).
  void take_dirty_bands(std::vector<RectI>& out, int rows = 8);

 private:
  // The changed span of every row, inclusive; a row is clean when x1 < x0.
  struct Spans {
    std::vector<int> x0, x1;
    int y0 = 0, y1 = -1;  // rows that may hold spans
    void resize(int height);
    void add(int y, int ax0, int ax1);
    void add_rows(int ry0, int ry1);  // rows whose spans were set directly
    void add_all(int width, int height);
    bool empty() const { return y1 < y0; }
    template <class F>
    void take(F each_row);  // each_row(y, x0, x1) for every dirty row, then clears
  };

  void build_brush();
  void finish_setup(float brush_radius);  // the end of both constructors
  // Brushes the capsule around a..b; skip_back leaves out what lies behind a (already done
  // by the segment that ended there). `exact` sums the strength round the ends for every
  // pixel instead of taking it from the end tables.
  void sweep(Vec2 a, Vec2 b, bool skip_back, bool exact = false);
  template <bool kErase>
  void sweep_with(Vec2 a, Vec2 b, bool skip_back, bool exact);
  // The table of the brush round c (a quarter pixel off at most), placed on the layer:
  // cells of row j, column i are for pixel (x0 + i, y0 + j). No cells when there are no tables.
  struct EndTable {
    const uint8_t* cells = nullptr;
    int x0 = 0, y0 = 0;
  };
  EndTable end_table(Vec2 c) const;
  void prefetch_rows(int y, int x0, int x1) const;
  void fill_coverage(uint8_t value);
  void find_solid_spans(int y0, int y1);  // of rows y0..y1
  void recount();

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> alpha_;     // picture alpha
  std::vector<uint8_t> counted_mask_;  // 1 where the pixel counts
  std::vector<uint8_t> coverage_;  // 255 = present
  // Bytes left as they come from the allocator when the vector grows: a layer built a band at
  // a time fills its rows as they arrive, so its pages are first touched then, not all at once.
  template <class T>
  struct Uninitialised : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Uninitialised<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  std::vector<uint8_t, Uninitialised<uint8_t>> output_;  // picture RGB, alpha * coverage
  // Each row's longest run of opaque pixels that count (none when x1 < x0): strokes over it
  // need neither the picture's alpha nor the count flags.
  std::vector<int> solid_x0_, solid_x1_;
  // Each row's longest known run of finished pixels (none when x1 < x0): at 0 in erase mode,
  // at 255 in restore mode, where no brush of that mode can change them. Strokes skip it and
  // grow it by the full-strength part of what they brush; a mode change or a reset that is
  // not to the mode's end forgets it.
  std::vector<int> done_x0_, done_x1_;
  void forget_done();
  void all_done();

  float base_radius_ = 1, scale_ = 1, radius_ = 1, core_ = 0.7f;
  std::vector<uint8_t> row_strength_;  // the brush's strength along the row being brushed
  int end_half_ = 0;                   // end tables are (2 * half + 1) pixels square
  std::vector<uint8_t> end_tables_;    // one per quarter-pixel offset; empty for huge brushes

  ScratchMode mode_ = ScratchMode::erase;
  bool has_last_ = false;
  bool last_done_ = false;  // the brush at last_ was applied with the current radius and mode
  Vec2 last_;

  int64_t counted_ = 0, removed_ = 0;
  float progress_ = 0;
  bool touched_ = false;

  Spans dirty_;  // for the renderer's upload
  Spans stale_;  // output alpha not yet brought up to date (after resets)
};

}  // namespace eng
