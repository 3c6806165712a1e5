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
constexpr double kFarAway = 1.0e6;    // points further out than this are nonsense input
constexpr float kDabReach = 0.5f;     // moves up to this share of the radius are dabbed, not swept
constexpr int kNone = INT_MAX;


// Runs of pixels go in chunks of kChunk, so the inner loops have a fixed length the
// compiler vectorises. A run's last chunk may overlap the one before it; every chunk
// operation here gives the same result when done twice, so the overlap is harmless.
constexpr int kChunk = 16;
constexpr uint8_t kFull[kChunk] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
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

// Vector types of GCC and Clang: SSE on x86, NEON on ARM, SIMD128 on the web.


using U8x16 = uint8_t __attribute__((vector_size(16)));
using I8x16 = int8_t __attribute__((vector_size(16)));

template <class V>
V load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Lanes set (0xFF) in a byte mask.
int lanes_set(I8x16 mask) {
  uint64_t h[2];
  std::memcpy(h, &mask, sizeof h);
  constexpr uint64_t kOnes = 0x0101010101010101ull;  // a byte of 1 per lane: sum by multiplying
  return static_cast<int>((((h[0] & kOnes) * kOnes) >> 56) + (((h[1] & kOnes) * kOnes) >> 56));
}

// Applies the brush strengths `kernel` to one chunk of coverage. Brushing the same pixels
// again with the same strengths changes nothing, which is what makes overlapping chunks safe.
template <bool kErase>
ChunkChange brush16(uint8_t* cov, const uint8_t* counted, U8x16 k) {
  const U8x16 was = load<U8x16>(cov);
  U8x16 now;
  if constexpr (kErase) {
    const U8x16 limit = 255 - k;
    now = was < limit ? was : limit;
  } else {
    now = was > k ? was : k;
  }
  ChunkChange change;
  const I8x16 differs = reinterpret_cast<I8x16>(was != now);
  uint64_t h[2];
  std::memcpy(h, &differs, sizeof h);
  if ((h[0] | h[1]) == 0) return change;
  std::memcpy(cov, &now, sizeof now);
  // Below half way means the top bit is clear: a signed byte of 0 or more.
  const I8x16 counts = load<I8x16>(counted) > 0;
  const I8x16 was_removed = (reinterpret_cast<I8x16>(was) >= 0) & counts;
  const I8x16 now_removed = (reinterpret_cast<I8x16>(now) >= 0) & counts;
  change.removed_delta = lanes_set(now_removed) - lanes_set(was_removed);
  change.first = h[0] ? __builtin_ctzll(h[0]) / 8 : 8 + __builtin_ctzll(h[1]) / 8;
  change.last = h[1] ? 15 - __builtin_clzll(h[1]) / 8 : 7 - __builtin_clzll(h[0]) / 8;
  return change;
}

// The same for a run shorter than a chunk, a pixel at a time.
template <bool kErase>
ChunkChange brush_short(uint8_t* cov, const uint8_t* counted, const uint8_t* kernel, int count) {
  ChunkChange change;
  for (int i = 0; i < count; ++i) {
    const uint8_t was = cov[i];
    const uint8_t now = kErase ? std::min<uint8_t>(was, 255 - kernel[i]) : std::max<uint8_t>(was, kernel[i]);
    if (now == was) continue;
    cov[i] = now;
    change.removed_delta +=
        counted[i] * (int{now < ScratchSurface::kRemovedBelow} - int{was < ScratchSurface::kRemovedBelow});
    if (change.last < 0) change.first = i;
    change.last = i;
  }
  return change;
}


// Writes the output alpha of one chunk: alpha * coverage / 255, rounded, sixteen lanes at a
// time ((x + 1 + (x >> 8)) >> 8 is x / 255 rounded down for every product of two bytes).
template <class Count>
void show_chunk(const uint8_t* alpha, const uint8_t* cov, uint8_t* out, Count count) {
  using U16x16 = uint16_t __attribute__((vector_size(32)));
  uint8_t a[kChunk] = {}, c[kChunk] = {};
  std::memcpy(a, alpha, count);
  std::memcpy(c, cov, count);
  U8x16 av, cv;
  std::memcpy(&av, a, sizeof av);
  std::memcpy(&cv, c, sizeof cv);
  const U16x16 x = __builtin_convertvector(av, U16x16) * __builtin_convertvector(cv, U16x16) + 127;
  const U8x16 q = __builtin_convertvector((x + 1 + (x >> 8)) >> 8, U8x16);
  uint8_t shown[kChunk];
  std::memcpy(shown, &q, sizeof shown);
  for (int i = 0; i < count; ++i) out[i * 4 + 3] = shown[i];
}

// The brush along one segment, in the frame of its start point a.
struct Capsule {
  float dx = 0, dy = 0;     // b - a
  float inv_len2 = 0;       // 1 / |b - a|^2, 0 for a dab
  float r2 = 1;             // radius squared
  float inv_rim = 1;        // 1 / (r^2 - core^2)
  float ax = 0, ay = 0;

  // Strengths of the kChunk pixels from column x on the row whose centre is at yc, four
  // lanes at a time (vectors of the machine's native width).
  U8x16 strengths(int x, float yc) const {
    using F4 = float __attribute__((vector_size(16)));
    using I4 = int32_t __attribute__((vector_size(16)));
    const float py = yc - ay, px0 = static_cast<float>(x) + 0.5f - ax;
    const F4 zero = {0, 0, 0, 0}, one = zero + 1.0f, lane = {0, 1, 2, 3};
    const F4 vdx = zero + dx, vdy = zero + dy, vinv = zero + inv_len2, vr2 = zero + r2, vrim = zero + inv_rim;
    const F4 vpy = zero + py, pydy = zero + py * dy;
    I4 k[kChunk / 4];
    static_assert(kChunk == 16);
    for (int g = 0; g < kChunk / 4; ++g) {
      const F4 px = lane + (px0 + static_cast<float>(g * 4));
      F4 t = (px * vdx + pydy) * vinv;
      t = t < zero ? zero : t;
      t = t > one ? one : t;
      const F4 ex = px - t * vdx, ey = vpy - t * vdy;
      F4 s = (vr2 - (ex * ex + ey * ey)) * vrim;
      s = s < zero ? zero : s;
      s = s > one ? one : s;
      k[g] = __builtin_convertvector(s * s * (3.0f - 2.0f * s) * 255.0f + 0.5f, I4);
    }
    using I16 = int32_t __attribute__((vector_size(64)));
    I16 all;
    std::memcpy(&all, k, sizeof all);
    return __builtin_convertvector(all, U8x16);
  }
};

struct Interval {
  float lo = 1, hi = 0;
  bool empty() const { return hi < lo; }
  void add(float x) {
    if (empty()) {
      lo = hi = x;
      return;
    }
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
};

// Where horizontal lines cross the points within r of the segment a..b; with skip_back,
// only those at or in front of a (along a -> b). Set up once per segment, asked per row.
class CapsuleRows {
 public:
  CapsuleRows(Vec2 a, Vec2 b, float r, bool skip_back) : a_(a), b_(b), r2_(r * r) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    dab_ = len < 1e-4f;
    with_a_ = !skip_back;
    if (dab_) return;
    const float nx = -dy / len * r, ny = dx / len * r;
    const Vec2 c[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    for (int i = 0; i < 4; ++i) {
      Edge& e = edges_[i];
      const Vec2 p = c[i], q = c[(i + 1) % 4];
      e.y0 = std::min(p.y, q.y), e.y1 = std::max(p.y, q.y);
      e.flat = p.y == q.y;
      e.px = p.x, e.py = p.y, e.qx = q.x;
      e.slope = e.flat ? 0 : (q.x - p.x) / (q.y - p.y);
    }
    clip_ = skip_back;
    // In front of a: (x - a.x) dx + (y - a.y) dy >= 0, as a bound on x per row.
    clip_kind_ = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    clip_slope_ = dx != 0 ? dy / dx : 0;
    dy_ = dy;
  }

  Interval row(float y) const {
    Interval in;
    add_disc(in, b_, y);
    if (dab_) {
      if (!with_a_) return {};
      return in;
    }
    if (with_a_) add_disc(in, a_, y);
    for (const Edge& e : edges_) {
      if (y < e.y0 || y > e.y1) continue;
      if (e.flat) {
        in.add(e.px);
        in.add(e.qx);
      } else {
        in.add(e.px + (y - e.py) * e.slope);
      }
    }
    if (!clip_ || in.empty()) return in;
    const float bound = a_.x - (y - a_.y) * clip_slope_;
    if (clip_kind_ > 0) {
      in.lo = std::max(in.lo, bound);
    } else if (clip_kind_ < 0) {
      in.hi = std::min(in.hi, bound);
    } else if ((y - a_.y) * dy_ < 0) {
      return {};
    }
    return in;
  }

 private:
  struct Edge {
    float y0, y1, px, py, qx, slope;
    bool flat;
  };
  void add_disc(Interval& in, Vec2 c, float y) const {
    const float d = y - c.y, h2 = r2_ - d * d;
    if (h2 < 0) return;
    const float h = std::sqrt(h2);
    in.add(c.x - h);
    in.add(c.x + h);
  }

  Vec2 a_, b_;
  float r2_;
  bool dab_ = true, with_a_ = true, clip_ = false;
  Edge edges_[4]{};
  int clip_kind_ = 0;
  float clip_slope_ = 0, dy_ = 0;
};

int floor_int(float v) {
  const int i = static_cast<int>(v);
  return i > v ? i - 1 : i;
}

int ceil_int(float v) {
  const int i = static_cast<int>(v);
  return i < v ? i + 1 : i;
}

void columns(const Interval& in, int width, int& first, int& last) {
  if (in.empty()) {
    first = 0, last = -1;
    return;
  }
  first = std::max(0, ceil_int(std::max(in.lo, -1.0f) - 0.5f));
  last = std::min(width - 1, floor_int(std::min(in.hi, width + 1.0f) - 0.5f));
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
  counted_mask_.resize(count);
  coverage_.assign(count, 255);
  for (size_t i = 0; i < count; ++i) {
    alpha_[i] = output_[i * 4 + 3];
    counted_mask_[i] = alpha_[i] >= kCountedAlpha;
    counted_ += counted_mask_[i];
  }
  dirty_.resize(height_);
  stale_.resize(height_);

  if (std::isfinite(brush_radius) && brush_radius > 0) {
    base_radius_ = brush_radius;
  } else {
    spdlog::error("erasable layer: brush radius {} is not a positive size; using 1 pixel", brush_radius);
  }
  build_brush();
  dirty_.add_all(width_, height_);  // the output starts as the picture itself
  measure();
}

ScratchSurface::ScratchSurface(int width, int height, float brush_radius) {
  if (width > 0 && height > 0 && static_cast<int64_t>(width) * height <= (int64_t{1} << 28)) {
    width_ = width;
    height_ = height;
  } else {
    spdlog::error("erasable layer: a picture of {} x {} pixels cannot be a layer; using an empty layer", width, height);
  }
  const size_t count = static_cast<size_t>(width_) * height_;
  output_.resize(count * 4);  // each row is written when it is loaded
  alpha_.assign(count, 0);
  counted_mask_.assign(count, 0);
  coverage_.assign(count, 255);
  dirty_.resize(height_);
  stale_.resize(height_);
  if (std::isfinite(brush_radius) && brush_radius > 0) {
    base_radius_ = brush_radius;
  } else {
    spdlog::error("erasable layer: brush radius {} is not a positive size; using 1 pixel", brush_radius);
  }
  build_brush();
  dirty_.add_all(width_, height_);
  measure();
}

void ScratchSurface::load_rows(int y0, int rows, const uint8_t* rgba, const uint8_t* visible) {
  if (!rgba || y0 < 0 || rows <= 0 || y0 + rows > height_) return;
  const size_t first = static_cast<size_t>(y0) * width_, count = static_cast<size_t>(rows) * width_;
  std::memcpy(&output_[first * 4], rgba, count * 4);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = first + i;
    const uint8_t a = rgba[i * 4 + 3];
    const uint8_t now = (a >= kCountedAlpha) & (!visible || visible[i] != 0);
    const uint8_t was = counted_mask_[at];
    alpha_[at] = a;
    counted_mask_[at] = now;
    counted_ += int64_t{now} - was;
    removed_ += (int64_t{now} - was) * (coverage_[at] < kRemovedBelow);
  }
  for (int y = y0; y < y0 + rows; ++y) {
    dirty_.add(y, 0, width_ - 1);
    stale_.add(y, 0, width_ - 1);
  }
  measure();
}

void ScratchSurface::set_mode(ScratchMode mode) {
  if (mode != mode_) last_done_ = false;
  mode_ = mode;
  measure();
}

void ScratchSurface::reset_whole() { fill_coverage(255); }

void ScratchSurface::reset_removed() { fill_coverage(0); }

void ScratchSurface::fill_coverage(uint8_t value) {
  std::fill(coverage_.begin(), coverage_.end(), value);
  removed_ = value < kRemovedBelow ? counted_ : 0;
  last_done_ = false;
  dirty_.add_all(width_, height_);
  stale_.add_all(width_, height_);
  measure();
}

void ScratchSurface::restore_coverage(std::span<const uint8_t> coverage) {
  if (coverage.size() != coverage_.size()) {
    spdlog::error("erasable layer: {} coverage values for a layer of {} pixels; ignored", coverage.size(),
                  coverage_.size());
    return;
  }
  std::copy(coverage.begin(), coverage.end(), coverage_.begin());
  last_done_ = false;
  dirty_.add_all(width_, height_);
  stale_.add_all(width_, height_);
  removed_ = full_recount();
  measure();
}

void ScratchSurface::set_visible(std::span<const uint8_t> visible) {
  const size_t count = alpha_.size();
  if (!visible.empty() && visible.size() != count) {
    spdlog::error("erasable layer: {} visibility values for a layer of {} pixels; ignored", visible.size(), count);
    return;
  }
  for (size_t i = 0; i < count; ++i)
    counted_mask_[i] = (alpha_[i] >= kCountedAlpha) & (visible.empty() || visible[i] != 0);
  recount();
  measure();
}

bool ScratchSurface::counts(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return counted_mask_[static_cast<size_t>(y) * width_ + x] != 0;
}

void ScratchSurface::recount() {
  counted_ = 0;
  for (uint8_t c : counted_mask_) counted_ += c;
  removed_ = full_recount();
}

// ---- brush and strokes ----------------------------------------------------------------------

void ScratchSurface::set_brush_scale(float scale) {
  if (!std::isfinite(scale) || scale <= 0) {
    spdlog::warn("erasable layer: brush scale {} ignored", scale);
    return;
  }
  if (scale == scale_) return;
  scale_ = scale;
  build_brush();
}

void ScratchSurface::build_brush() {
  radius_ = std::max(0.5f, base_radius_ * scale_);
  core_ = radius_ * kHardCore;
  last_done_ = false;
  // The dab as a table, with the sweep's profile: full strength in the core, then a smooth
  // fall-off in the squared distance. Pixel centres sit at whole offsets from the dab's.
  kernel_half_ = static_cast<int>(std::floor(radius_));
  const int side = 2 * kernel_half_ + 1;
  kernel_.assign(static_cast<size_t>(side) * side + kChunk, 0);  // room for a chunk's overrun
  kernel_rows_.assign(static_cast<size_t>(side), KernelRow{});
  const float r2 = radius_ * radius_, inv_rim = 1.0f / std::max(1e-6f, r2 - core_ * core_);
  for (int j = 0; j < side; ++j) {
    KernelRow& row = kernel_rows_[static_cast<size_t>(j)];
    for (int i = 0; i < side; ++i) {
      const float dx = static_cast<float>(i - kernel_half_), dy = static_cast<float>(j - kernel_half_);
      const float t = std::clamp((r2 - (dx * dx + dy * dy)) * inv_rim, 0.0f, 1.0f);
      const auto value = static_cast<uint8_t>(static_cast<int>(t * t * (3 - 2 * t) * 255.0f + 0.5f));
      kernel_[static_cast<size_t>(j) * side + i] = value;
      if (value == 0) continue;
      if (row.last < row.first) row.first = i - kernel_half_;
      row.last = i - kernel_half_;
    }
  }
}

template <bool kErase>
void ScratchSurface::dab_with(Vec2 at) {
  if (width_ == 0) return;
  const int cx = floor_int(at.x), cy = floor_int(at.y);
  const int half = kernel_half_, side = 2 * half + 1;
  const int y_lo = std::max(cy - half, 0), y_hi = std::min(cy + half, height_ - 1);
  int64_t removed_delta = 0;
  bool any = false;
  for (int y = y_lo; y <= y_hi; ++y) {
    const int ky = y - cy + half;
    const KernelRow kr = kernel_rows_[static_cast<size_t>(ky)];
    const int x_lo = std::max(cx + kr.first, 0), x_hi = std::min(cx + kr.last, width_ - 1);
    if (x_lo > x_hi) continue;
    const size_t row = static_cast<size_t>(y) * width_;
    const uint8_t* kernel = &kernel_[static_cast<size_t>(ky) * side + (x_lo - cx + half)];
    int row_x0 = kNone, row_x1 = -1;
    for_each_chunk(x_hi - x_lo + 1, [&](int first, auto count) {
      ChunkChange change;
      if constexpr (std::is_same_v<decltype(count), FullChunk>)
        change = brush16<kErase>(&coverage_[row + x_lo + first], &counted_mask_[row + x_lo + first], load<U8x16>(kernel + first));
      else
        change = brush_short<kErase>(&coverage_[row + x_lo + first], &counted_mask_[row + x_lo + first], kernel + first, count);
      if (change.last < 0) return;
      removed_delta += change.removed_delta;
      row_x0 = std::min(row_x0, x_lo + first + change.first);
      row_x1 = std::max(row_x1, x_lo + first + change.last);
    });
    if (row_x1 < 0) continue;
    dirty_.add(y, row_x0, row_x1);
    stale_.add(y, row_x0, row_x1);
    any = true;
  }
  if (!any) return;
  removed_ += removed_delta;
  touched_ = true;
}

void ScratchSurface::dab(Vec2 at) {
  if (mode_ == ScratchMode::erase)
    dab_with<true>(at);
  else
    dab_with<false>(at);
}

void ScratchSurface::new_stroke() {
  has_last_ = false;
  last_done_ = false;
}

void ScratchSurface::stamp(Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kFarAway || std::abs(p.y) > kFarAway) return;
  sweep(p, p, false);  // exact, wherever the point falls in its pixel
}

void ScratchSurface::stroke_to(Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kFarAway ||
      std::abs(p.y) > kFarAway) {
    new_stroke();
    return;
  }
  if (!has_last_) {
    dab(p);
    has_last_ = true;
    last_done_ = true;
    last_ = p;
    return;
  }
  Vec2 from = last_, to = p;
  const bool skip_back = last_done_;
  last_ = p;
  last_done_ = true;
  // A short move on from a finished dab: one more dab at its end covers the gap (the table
  // is far cheaper than sweeping a capsule this short).
  const float moved = std::hypot(p.x - from.x, p.y - from.y);
  if (skip_back && moved <= radius_ * kDabReach) {
    dab(p);
    return;
  }
  // Only the part of the line whose brush can reach the layer.
  const double reach = radius_ + 1.0;
  const double dx = static_cast<double>(p.x) - from.x, dy = static_cast<double>(p.y) - from.y;
  double t0 = 0, t1 = 1;
  if (!clip_segment(from.x, from.y, dx, dy, -reach, -reach, width_ + reach, height_ + reach, t0, t1)) return;
  const bool clipped_start = t0 > 0;
  if (t0 > 0 || t1 < 1) {
    to = {static_cast<float>(from.x + dx * t1), static_cast<float>(from.y + dy * t1)};
    from = {static_cast<float>(from.x + dx * t0), static_cast<float>(from.y + dy * t0)};
  }
  // Dabs at most half a radius apart along the part that can reach the layer, the first at
  // the start unless the last point's dab is already there. Measured against sweeping the
  // segment's capsule (sweep(), which stamp() uses), the table dabs cost about half as much
  // at the game's brush sizes, while covering the same to within the rim.
  const float len = std::hypot(to.x - from.x, to.y - from.y);
  const int n = std::max(1, static_cast<int>(std::ceil(len / (radius_ * kDabReach))));
  if (!skip_back || clipped_start) dab(from);
  for (int k = 1; k <= n; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(n);
    dab({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
}

void ScratchSurface::sweep(Vec2 a, Vec2 b, bool skip_back) {
  if (mode_ == ScratchMode::erase)
    sweep_with<true>(a, b, skip_back);
  else
    sweep_with<false>(a, b, skip_back);
}

template <bool kErase>
void ScratchSurface::sweep_with(Vec2 a, Vec2 b, bool skip_back) {
  if (width_ == 0) return;
  Capsule cap;
  cap.ax = a.x, cap.ay = a.y;
  cap.dx = b.x - a.x, cap.dy = b.y - a.y;
  const float len2 = cap.dx * cap.dx + cap.dy * cap.dy;
  cap.inv_len2 = len2 > 1e-8f ? 1.0f / len2 : 0.0f;
  cap.r2 = radius_ * radius_;
  cap.inv_rim = 1.0f / std::max(1e-6f, cap.r2 - core_ * core_);

  const int y_lo = std::max(0, floor_int(std::max(-1.0f, std::min(a.y, b.y) - radius_)));
  const int y_hi = std::min(height_ - 1, ceil_int(std::min(height_ + 1.0f, std::max(a.y, b.y) + radius_)));
  const CapsuleRows outer(a, b, radius_, skip_back), inner(a, b, core_, skip_back);
  int64_t removed_delta = 0;
  bool any = false;
  for (int y = y_lo; y <= y_hi; ++y) {
    const float yc = static_cast<float>(y) + 0.5f;
    int ox0, ox1, cx0, cx1;
    columns(outer.row(yc), width_, ox0, ox1);
    if (ox1 < ox0) continue;
    columns(inner.row(yc), width_, cx0, cx1);
    if (cx1 < cx0) cx0 = ox1 + 1, cx1 = ox1;  // no core on this row: all rim
    cx0 = std::max(cx0, ox0);
    cx1 = std::min(cx1, ox1);

    const size_t row = static_cast<size_t>(y) * width_;
    int row_x0 = kNone, row_x1 = -1;
    auto note = [&](int x, const ChunkChange& change) {
      if (change.last < 0) return;
      removed_delta += change.removed_delta;
      row_x0 = std::min(row_x0, x + change.first);
      row_x1 = std::max(row_x1, x + change.last);
    };
    // A run of columns x0..x1; full strength in the core, else from the distance.
    auto run = [&](int x0, int x1, bool core) {
      const int length = x1 - x0 + 1;
      if (length <= 0) return;
      auto chunk = [&](int x, auto count) {
        const U8x16 k = core ? load<U8x16>(kFull) : cap.strengths(x, yc);
        if constexpr (std::is_same_v<decltype(count), FullChunk>) {
          note(x, brush16<kErase>(&coverage_[row + x], &counted_mask_[row + x], k));
        } else {
          uint8_t kb[kChunk];
          std::memcpy(kb, &k, sizeof kb);
          note(x, brush_short<kErase>(&coverage_[row + x], &counted_mask_[row + x], kb, count));
        }
      };
      for_each_chunk(length, [&](int first, auto count) { chunk(x0 + first, count); });
    };
    run(ox0, cx0 - 1, false);
    run(cx0, cx1, true);
    run(std::max(cx1 + 1, cx0), ox1, false);
    if (row_x1 < 0) continue;
    dirty_.add(y, row_x0, row_x1);
    stale_.add(y, row_x0, row_x1);
    any = true;
  }
  if (!any) return;
  removed_ += removed_delta;
  touched_ = true;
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
  const uint8_t* counted = counted_mask_.data();
  const uint8_t* cov = coverage_.data();
  const size_t count = coverage_.size();
  auto removed_at = [&](size_t i) { return static_cast<uint32_t>(counted[i] & (cov[i] < kRemovedBelow)); };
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

void ScratchSurface::remaining_spots(std::vector<Vec2>& out, int max, int cell) const {
  out.clear();
  if (max <= 0 || cell <= 0 || width_ == 0) return;
  const int cols = (width_ + cell - 1) / cell, rows = (height_ + cell - 1) / cell;
  std::vector<int> left(static_cast<size_t>(cols) * rows, 0);
  const bool erase = mode_ == ScratchMode::erase;
  for (int y = 0; y < height_; ++y) {
    const size_t row = static_cast<size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) {
      const size_t i = row + x;
      const bool removed = coverage_[i] < kRemovedBelow;
      if (counted_mask_[i] && removed != erase) ++left[static_cast<size_t>(y / cell) * cols + x / cell];
    }
  }
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(left.size()); ++i)
    if (left[static_cast<size_t>(i)] > 0) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int p, int q) { return left[static_cast<size_t>(p)] > left[static_cast<size_t>(q)]; });
  if (static_cast<int>(order.size()) > max) order.resize(static_cast<size_t>(max));
  // The centre of what is left in each cell, so the hint lands on the spot itself.
  for (int c : order) {
    const int cx = c % cols, cy = c / cols;
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = cy * cell; y < std::min(height_, (cy + 1) * cell); ++y)
      for (int x = cx * cell; x < std::min(width_, (cx + 1) * cell); ++x) {
        const size_t i = static_cast<size_t>(y) * width_ + x;
        if (counted_mask_[i] && (coverage_[i] < kRemovedBelow) != erase) sx += x + 0.5, sy += y + 0.5, ++n;
      }
    out.push_back({static_cast<float>(sx / n), static_cast<float>(sy / n)});
  }
}

// ---- output ---------------------------------------------------------------------------------

void ScratchSurface::Spans::resize(int height) {
  x0.assign(static_cast<size_t>(height), kNone);
  x1.assign(static_cast<size_t>(height), -1);
  y0 = 0, y1 = -1;
}

void ScratchSurface::Spans::add(int y, int ax0, int ax1) {
  const size_t i = static_cast<size_t>(y);
  x0[i] = std::min(x0[i], ax0);
  x1[i] = std::max(x1[i], ax1);
  if (empty()) {
    y0 = y1 = y;
  } else {
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
}

void ScratchSurface::Spans::add_all(int width, int height) {
  for (int y = 0; y < height; ++y) add(y, 0, width - 1);
}

template <class F>
void ScratchSurface::Spans::take(F each_row) {
  for (int y = y0; y <= y1; ++y) {
    const size_t i = static_cast<size_t>(y);
    if (x1[i] >= x0[i]) each_row(y, x0[i], x1[i]);
    x0[i] = kNone;
    x1[i] = -1;
  }
  y0 = 0, y1 = -1;
}

RectI ScratchSurface::take_dirty_rect() {
  int bx0 = kNone, by0 = kNone, bx1 = -1, by1 = -1;
  dirty_.take([&](int y, int x0, int x1) {
    bx0 = std::min(bx0, x0), bx1 = std::max(bx1, x1);
    by0 = std::min(by0, y), by1 = y;
  });
  if (bx1 < 0) return {};
  return {bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1};
}

void ScratchSurface::take_dirty_bands(std::vector<RectI>& out, int rows) {
  out.clear();
  rows = std::max(1, rows);
  int band = -1, bx0 = kNone, by0 = 0, bx1 = -1, by1 = -1;
  auto flush = [&] {
    if (bx1 >= 0) out.push_back({bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1});
    bx0 = kNone, bx1 = -1;
  };
  dirty_.take([&](int y, int x0, int x1) {
    if (y / rows != band) {
      flush();
      band = y / rows;
      by0 = y;
    }
    bx0 = std::min(bx0, x0), bx1 = std::max(bx1, x1);
    by1 = y;
  });
  flush();
}

const uint8_t* ScratchSurface::pixels() {
  stale_.take([&](int y, int x0, int x1) {
    const size_t at = static_cast<size_t>(y) * width_ + x0;
    const uint8_t* alpha = &alpha_[at];
    const uint8_t* cov = &coverage_[at];
    uint8_t* out = &output_[at * 4];
    for_each_chunk(x1 - x0 + 1, [&](int first, auto count) {
      show_chunk(alpha + first, cov + first, out + first * 4, count);
    });
  });
  return output_.data();
}

}  // namespace eng
