// Erasable layer maths: coverage, the soft brush kernel, strokes, the running count of
// removed pixels and the 8-bit progress value. See scratch_surface.h for the choices made.
#include "engine/mask/scratch_surface.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <spdlog/spdlog.h>

namespace eng {

namespace {

constexpr float kHardCore = 0.7f;     // share of the radius at full strength
constexpr float kSpacing = 0.25f;     // stamp spacing along a line, in radii
constexpr double kFarAway = 1.0e6;    // points further out than this are nonsense input

uint8_t scaled_alpha(uint8_t alpha, uint8_t coverage) {
  return static_cast<uint8_t>((alpha * coverage + 127) / 255);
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
  mark_dirty(0, 0, width_ - 1, height_ - 1);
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
  for (size_t i = 0; i < alpha_.size(); ++i) output_[i * 4 + 3] = scaled_alpha(alpha_[i], value);
  removed_ = value < kRemovedBelow ? counted_ : 0;
  mark_dirty(0, 0, width_ - 1, height_ - 1);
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
    const size_t line = static_cast<size_t>(y) * width_;
    const uint8_t* kernel = &kernel_[static_cast<size_t>(ky) * side];
    uint8_t* cov = &coverage_[line];
    const uint8_t* alpha = &alpha_[line];
    uint8_t* out = &output_[line * 4];
    int row_x0 = INT_MAX, row_x1 = -1;
    for (int x = x_lo; x <= x_hi; ++x) {
      const uint8_t was = cov[x];
      const uint8_t now = limit(was, kernel[x - cx + half]);
      if (now == was) continue;
      cov[x] = now;
      out[x * 4 + 3] = scaled_alpha(alpha[x], now);
      if (alpha[x] >= kCountedAlpha)
        removed_delta += static_cast<int>(now < kRemovedBelow) - static_cast<int>(was < kRemovedBelow);
      row_x0 = std::min(row_x0, x);
      row_x1 = x;
    }
    if (row_x1 < 0) continue;
    x0 = std::min(x0, row_x0);
    x1 = std::max(x1, row_x1);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0) return;
  removed_ += removed_delta;
  touched_ = true;
  mark_dirty(x0, y0, x1, y1);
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
  int64_t removed = 0;
  for (size_t i = 0; i < coverage_.size(); ++i)
    removed += (alpha_[i] >= kCountedAlpha) & (coverage_[i] < kRemovedBelow);
  return removed;
}

// ---- output ---------------------------------------------------------------------------------

void ScratchSurface::mark_dirty(int x0, int y0, int x1, int y1) {
  if (x1 < x0 || y1 < y0) return;
  if (dirty_x1_ < dirty_x0_) {
    dirty_x0_ = x0, dirty_y0_ = y0, dirty_x1_ = x1, dirty_y1_ = y1;
    return;
  }
  dirty_x0_ = std::min(dirty_x0_, x0);
  dirty_y0_ = std::min(dirty_y0_, y0);
  dirty_x1_ = std::max(dirty_x1_, x1);
  dirty_y1_ = std::max(dirty_y1_, y1);
}

RectI ScratchSurface::take_dirty_rect() {
  if (dirty_x1_ < dirty_x0_) return {};
  const RectI rect{dirty_x0_, dirty_y0_, dirty_x1_ - dirty_x0_ + 1, dirty_y1_ - dirty_y0_ + 1};
  dirty_x0_ = 0, dirty_y0_ = 0, dirty_x1_ = -1, dirty_y1_ = -1;
  return rect;
}

}  // namespace eng
