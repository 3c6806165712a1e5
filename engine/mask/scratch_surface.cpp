// Erasable layer maths: coverage, the soft brush kernel, strokes, the running count of
// removed pixels and the 8-bit progress value. See scratch_surface.h for the choices made.
#include "engine/mask/scratch_surface.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <spdlog/spdlog.h>

namespace eng {

namespace {

constexpr float kHardCore = 0.7f;     // share of the radius at full strength
constexpr float kSpacing = 0.25f;     // stamp spacing along a line, in radii
constexpr double kFarAway = 1.0e6;    // points further out than this are nonsense input

uint8_t scaled_alpha(uint8_t alpha, uint8_t coverage) {
  return static_cast<uint8_t>((alpha * coverage + 127) / 255);
}

// Runs of pixels go in chunks of kChunk, so the inner loops have a fixed length the
// compiler vectorises. A run's last chunk may overlap the one before it; every chunk
// operation here gives the same result when done twice, so the overlap is harmless.
constexpr int kChunk = 16;
using FullChunk = std::integral_constant<int, kChunk>;

// Calls f(first, count) over a run of `length` pixels; count is a FullChunk where it can be.
template <class F>
void for_each_chunk(int length, F f) {
  if (length < kChunk) {
    if (length > 0) f(0, length);
    return;
  }
  int first = 0;
  for (; first + kChunk <= length; first += kChunk) f(first, FullChunk{});
  if (first < length) f(length - kChunk, FullChunk{});
}

struct ChunkChange {
  int64_t removed_delta = 0;
  int first = 0, last = -1;  // changed pixels within the chunk; none when last < 0
};

// Applies the brush to one chunk of coverage. Brushing the same pixels again with the same
// kernel changes nothing, which is what makes overlapping chunks safe.
template <class Count, class Limit>
ChunkChange brush_chunk(uint8_t* cov, const uint8_t* alpha, const uint8_t* kernel, Count count,
                        Limit limit) {
  uint8_t before[kChunk], after[kChunk];
  std::memcpy(before, cov, count);
  uint8_t differs = 0;
  uint32_t was_removed = 0, now_removed = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t was = before[i], now = limit(was, kernel[i]);
    after[i] = now;
    differs |= was ^ now;
    const uint32_t counted = alpha[i] >= ScratchSurface::kCountedAlpha;
    was_removed += counted & (was < ScratchSurface::kRemovedBelow);
    now_removed += counted & (now < ScratchSurface::kRemovedBelow);
  }
  ChunkChange change;
  if (differs == 0) return change;
  std::memcpy(cov, after, count);
  change.removed_delta = static_cast<int64_t>(now_removed) - was_removed;
  change.last = count - 1;
  while (before[change.first] == after[change.first]) ++change.first;
  while (before[change.last] == after[change.last]) --change.last;
  return change;
}

// Writes the output alpha of one chunk, a whole RGBA pixel at a time.
template <class Count>
void show_chunk(const uint8_t* alpha, const uint8_t* cov, uint8_t* out, Count count) {
  constexpr int kAlphaShift = std::endian::native == std::endian::little ? 24 : 0;
  constexpr uint32_t kColour = ~(uint32_t{0xFF} << kAlphaShift);
  uint32_t rgba[kChunk];
  std::memcpy(rgba, out, count * 4);
  for (int i = 0; i < count; ++i)
    rgba[i] = (rgba[i] & kColour) | (uint32_t{scaled_alpha(alpha[i], cov[i])} << kAlphaShift);
  std::memcpy(out, rgba, count * 4);
}

// Clips the segment from + t * delta, t in [t0, t1], to the box; false when nothing is left.
bool clip_segment(double fx, double fy, double dx, double dy, double lo_x, double lo_y,
                  double hi_x, double hi_y, double& t0, double& t1) {
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {fx - lo_x, hi_x - fx, fy - lo_y, hi_y - fy};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return t0 <= t1;
}

}  // namespace

ScratchSurface::ScratchSurface(int width, int height, std::span<const uint8_t> rgba,
                               float brush_radius) {
  const bool size_ok = width >= 0 && height >= 0 &&
                       rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (size_ok && width > 0 && height > 0) {
    width_ = width;
    height_ = height;
  } else if (!size_ok) {
    spdlog::error("erasable layer: picture of {} x {} pixels comes with {} bytes; using an empty layer",
                  width, height, rgba.size());
  }
  const size_t count = static_cast<size_t>(width_) * height_;
  output_.assign(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(count * 4));
  alpha_.resize(count);
  coverage_.assign(count, 255);
  for (size_t i = 0; i < count; ++i) {
    alpha_[i] = output_[i * 4 + 3];
    counted_ += alpha_[i] >= kCountedAlpha;
  }

  if (std::isfinite(brush_radius) && brush_radius > 0) {
    base_radius_ = brush_radius;
  } else {
    spdlog::error("erasable layer: brush radius {} is not a positive size; using 1 pixel", brush_radius);
  }
  build_kernel();
  dirty_.add(0, 0, width_ - 1, height_ - 1);  // the output starts as the picture itself
  measure();
}

void ScratchSurface::set_mode(ScratchMode mode) {
  mode_ = mode;
  measure();
}

void ScratchSurface::reset_whole() { fill_coverage(255); }

void ScratchSurface::reset_removed() { fill_coverage(0); }

void ScratchSurface::fill_coverage(uint8_t value) {
  std::fill(coverage_.begin(), coverage_.end(), value);
  removed_ = value < kRemovedBelow ? counted_ : 0;
  mark_changed(0, 0, width_ - 1, height_ - 1);
  measure();
}

// ---- brush and strokes ----------------------------------------------------------------------

void ScratchSurface::set_brush_scale(float scale) {
  if (!std::isfinite(scale) || scale <= 0) {
    spdlog::warn("erasable layer: brush scale {} ignored", scale);
    return;
  }
  if (scale == scale_) return;
  scale_ = scale;
  build_kernel();
}

void ScratchSurface::build_kernel() {
  radius_ = std::max(0.5f, base_radius_ * scale_);
  spacing_ = std::max(1.0f, radius_ * kSpacing);
  kernel_half_ = static_cast<int>(std::floor(radius_));
  const int side = 2 * kernel_half_ + 1;
  kernel_.assign(static_cast<size_t>(side) * side, 0);  // reuses the storage unless it grows
  kernel_rows_.assign(side, KernelRow{});

  const float core = radius_ * kHardCore;
  for (int j = 0; j < side; ++j) {
    KernelRow& row = kernel_rows_[j];
    for (int i = 0; i < side; ++i) {
      const float d = std::hypot(static_cast<float>(i - kernel_half_), static_cast<float>(j - kernel_half_));
      float strength = 1;
      if (d >= radius_) {
        strength = 0;
      } else if (d > core) {
        const float t = (radius_ - d) / (radius_ - core);
        strength = t * t * (3 - 2 * t);
      }
      const auto value = static_cast<uint8_t>(std::lround(strength * 255));
      kernel_[static_cast<size_t>(j) * side + i] = value;
      if (value == 0) continue;
      if (row.last < row.first) row.first = i - kernel_half_;
      row.last = i - kernel_half_;
    }
  }
}

void ScratchSurface::new_stroke() {
  has_last_ = false;
  carried_ = 0;
}

void ScratchSurface::stroke_to(Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kFarAway ||
      std::abs(p.y) > kFarAway) {
    new_stroke();
    return;
  }
  if (!has_last_) {
    stamp(p);
    has_last_ = true;
    last_ = p;
    carried_ = 0;
    return;
  }

  const Vec2 from = last_;
  last_ = p;
  const double dx = static_cast<double>(p.x) - from.x, dy = static_cast<double>(p.y) - from.y;
  const double length = std::hypot(dx, dy);
  const double spacing = spacing_;
  // Stamps sit at distances first + k * spacing along the line, k = 0 .. last_k.
  const double first = std::max(0.0, spacing - carried_);
  if (first > length) {
    carried_ += length;
    return;
  }
  const auto last_k = static_cast<int64_t>(std::floor((length - first) / spacing));
  carried_ = length - (first + static_cast<double>(last_k) * spacing);

  // Only the stamps whose brush can reach the layer.
  const double reach = radius_ + 1.0;
  double t0 = 0, t1 = 1;
  if (!clip_segment(from.x, from.y, dx, dy, -reach, -reach, width_ + reach, height_ + reach, t0, t1))
    return;
  const int64_t k0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil((t0 * length - first) / spacing)));
  const int64_t k1 = std::min(last_k, static_cast<int64_t>(std::floor((t1 * length - first) / spacing)));
  for (int64_t k = k0; k <= k1; ++k) {
    const double t = (first + static_cast<double>(k) * spacing) / length;
    stamp({static_cast<float>(from.x + dx * t), static_cast<float>(from.y + dy * t)});
  }
}

void ScratchSurface::stamp(Vec2 at) {
  const int cx = static_cast<int>(std::floor(at.x));
  const int cy = static_cast<int>(std::floor(at.y));
  if (mode_ == ScratchMode::erase)
    stamp_with(cx, cy, [](uint8_t c, uint8_t k) { return std::min<uint8_t>(c, 255 - k); });
  else
    stamp_with(cx, cy, [](uint8_t c, uint8_t k) { return std::max<uint8_t>(c, k); });
}

template <class Limit>
void ScratchSurface::stamp_with(int cx, int cy, Limit limit) {
  const int half = kernel_half_;
  const int side = 2 * half + 1;
  const int y_lo = std::max(cy - half, 0), y_hi = std::min(cy + half, height_ - 1);
  int64_t removed_delta = 0;
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (int y = y_lo; y <= y_hi; ++y) {
    const int ky = y - cy + half;
    const KernelRow row = kernel_rows_[ky];
    const int x_lo = std::max(cx + row.first, 0), x_hi = std::min(cx + row.last, width_ - 1);
    if (x_lo > x_hi) continue;
    // The run of this row under the brush, from x_lo.
    const size_t at = static_cast<size_t>(y) * width_ + x_lo;
    uint8_t* cov = &coverage_[at];
    const uint8_t* alpha = &alpha_[at];
    const uint8_t* kernel = &kernel_[static_cast<size_t>(ky) * side + (x_lo - cx + half)];
    int row_x0 = INT_MAX, row_x1 = -1;
    for_each_chunk(x_hi - x_lo + 1, [&](int first, auto count) {
      const ChunkChange change = brush_chunk(cov + first, alpha + first, kernel + first, count, limit);
      if (change.last < 0) return;
      removed_delta += change.removed_delta;
      row_x0 = std::min(row_x0, first + change.first);
      row_x1 = std::max(row_x1, first + change.last);
    });
    if (row_x1 < 0) continue;
    x0 = std::min(x0, x_lo + row_x0);
    x1 = std::max(x1, x_lo + row_x1);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0) return;
  removed_ += removed_delta;
  touched_ = true;
  mark_changed(x0, y0, x1, y1);
}

// ---- progress -------------------------------------------------------------------------------

void ScratchSurface::measure() {
  touched_ = false;
  if (counted_ == 0) {
    progress_ = 0;
    return;
  }
  const int64_t done = mode_ == ScratchMode::erase ? removed_ : counted_ - removed_;
  // done / counted rounded to the nearest 1/255, in integers so the ends come out exact.
  const int64_t steps = (done * 510 + counted_) / (2 * counted_);
  progress_ = static_cast<float>(steps) / 255.0f;
}

int64_t ScratchSurface::full_recount() const {
  const uint8_t* alpha = alpha_.data();
  const uint8_t* cov = coverage_.data();
  const size_t count = coverage_.size();
  auto removed_at = [&](size_t i) {
    return static_cast<uint32_t>((alpha[i] >= kCountedAlpha) & (cov[i] < kRemovedBelow));
  };
  // Fixed-size blocks so the compiler vectorises the count even at -O2.
  constexpr size_t kBlock = 64;
  int64_t removed = 0;
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    uint32_t block = 0;
    for (size_t k = 0; k < kBlock; ++k) block += removed_at(i + k);
    removed += block;
  }
  for (; i < count; ++i) removed += removed_at(i);
  return removed;
}

// ---- output ---------------------------------------------------------------------------------

void ScratchSurface::ChangeBox::add(int ax0, int ay0, int ax1, int ay1) {
  if (ax1 < ax0 || ay1 < ay0) return;
  if (x1 < x0) {
    x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
    return;
  }
  x0 = std::min(x0, ax0);
  y0 = std::min(y0, ay0);
  x1 = std::max(x1, ax1);
  y1 = std::max(y1, ay1);
}

RectI ScratchSurface::ChangeBox::take() {
  if (x1 < x0) return {};
  const RectI rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  *this = ChangeBox{};
  return rect;
}

void ScratchSurface::mark_changed(int x0, int y0, int x1, int y1) {
  dirty_.add(x0, y0, x1, y1);
  stale_.add(x0, y0, x1, y1);
}

RectI ScratchSurface::take_dirty_rect() { return dirty_.take(); }

const uint8_t* ScratchSurface::pixels() {
  const RectI stale = stale_.take();
  for (int y = stale.y; y < stale.y + stale.h; ++y) {
    const size_t at = static_cast<size_t>(y) * width_ + stale.x;
    const uint8_t* alpha = &alpha_[at];
    const uint8_t* cov = &coverage_[at];
    uint8_t* out = &output_[at * 4];
    for_each_chunk(stale.w, [&](int first, auto count) {
      show_chunk(alpha + first, cov + first, out + first * 4, count);
    });
  }
  return output_.data();
}

}  // namespace eng
