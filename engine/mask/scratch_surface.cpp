// Erasable layer maths: coverage, the soft brush kernel, strokes, the running count of
// removed pixels and the 8-bit progress value. See scratch_surface.h for the choices made.
#include "engine/mask/scratch_surface.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include <spdlog/spdlog.h>

namespace eng {

namespace {

constexpr float kHardCore = 0.7f;     // share of the radius at full strength
constexpr double kFarAway = 1.0e6;    // points further out than this are nonsense input
constexpr int kNone = INT_MAX;
// How far inside the core of the brush's last point a pixel centre must lie to be left out
// of the next segment as already done: above the end tables' shift of the point (an eighth
// of a pixel at most on each axis) and float rounding.
constexpr float kDoneMargin = 0.5f;
// The brush round a point comes from tables for each quarter pixel the point may sit at,
// for brushes up to kMaxEndSide pixels across (bigger ones sum every pixel).
constexpr int kEndSteps = 4;
constexpr int kMaxEndSide = 301;
constexpr int kPrefetchRows = 4;  // how far ahead a sweep asks for the rows it will brush

// Runs of pixels go in chunks of kChunk, so the inner loops have a fixed length the
// compiler vectorises. A run's last chunk may overlap the one before it; every chunk
// operation here gives the same result when done twice, so the overlap is harmless.
constexpr int kChunk = 16;

// What brushing a run changed.
struct ChunkChange {
  int64_t removed_delta = 0;
  int first = 0, last = -1;  // changed pixels within the run; none when last < 0
};

// Vector types of GCC and Clang: SSE on x86, NEON on ARM, SIMD128 on the web (scalar code
// where there is none).
using U8x16 = uint8_t __attribute__((vector_size(16)));
using I8x16 = int8_t __attribute__((vector_size(16)));

template <class V>
V load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Puts 16 shown alphas, each in the high byte of a 16-bit lane (s_lo the first eight, s_hi
// the last), into the top byte of their RGBA words: each lane above a zero one.
[[gnu::always_inline]] inline void put_top_bytes(uint16_t __attribute__((vector_size(16))) s_lo,
                                                 uint16_t __attribute__((vector_size(16))) s_hi, uint8_t* out) {
  using U16x8 = uint16_t __attribute__((vector_size(16)));
  using U32x4 = uint32_t __attribute__((vector_size(16)));
  const U16x8 z16 = {};
  const U32x4 top[4] = {
      reinterpret_cast<U32x4>(__builtin_shufflevector(z16, s_lo, 0, 8, 1, 9, 2, 10, 3, 11)),
      reinterpret_cast<U32x4>(__builtin_shufflevector(z16, s_lo, 4, 12, 5, 13, 6, 14, 7, 15)),
      reinterpret_cast<U32x4>(__builtin_shufflevector(z16, s_hi, 0, 8, 1, 9, 2, 10, 3, 11)),
      reinterpret_cast<U32x4>(__builtin_shufflevector(z16, s_hi, 4, 12, 5, 13, 6, 14, 7, 15)),
  };
  for (int g = 0; g < 4; ++g) {
    U32x4 words;
    std::memcpy(&words, out + g * 16, sizeof words);
    words = (words & 0x00FFFFFFu) | top[g];
    std::memcpy(out + g * 16, &words, sizeof words);
  }
}

// Writes the output alpha of 16 pixels: alpha * coverage / 255, rounded ((x + 1 + (x >> 8))
// >> 8 is x / 255 rounded down for every x = a * c + 127 of two bytes), into the top byte of
// each RGBA word.
[[gnu::always_inline]] inline void show16(const uint8_t* alpha, const uint8_t* cov, uint8_t* out) {
  static_assert(std::endian::native == std::endian::little);
  using U16x8 = uint16_t __attribute__((vector_size(16)));
  const U8x16 a = load<U8x16>(alpha), c = load<U8x16>(cov), z8 = {};
  // Bytes to 16-bit lanes, low and high halves: each byte next to a zero.
  const auto lo = [&](U8x16 v) {
    return reinterpret_cast<U16x8>(__builtin_shufflevector(v, z8, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  };
  const auto hi = [&](U8x16 v) {
    return reinterpret_cast<U16x8>(__builtin_shufflevector(v, z8, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
  };
  const auto div255 = [](U16x8 x) {
    x += 127;
    return (x + 1 + (x >> 8)) >> 8;
  };
  // Shown alpha in the high byte of each 16-bit lane, then into the top byte of each word.
  // Where the picture is opaque (most of a layer) the shown alpha is the coverage itself.
  const U8x16 opaque = a == 255;
  uint64_t all[2];
  std::memcpy(all, &opaque, sizeof all);
  const bool solid = (all[0] & all[1]) == ~uint64_t{0};
  const U16x8 s_lo = (solid ? lo(c) : div255(lo(a) * lo(c))) << 8, s_hi = (solid ? hi(c) : div255(hi(a) * hi(c))) << 8;
  put_top_bytes(s_lo, s_hi, out);
}

// show16 for 16 pixels of an opaque picture: the shown alpha is the coverage itself.
[[gnu::always_inline]] inline void show16_opaque(U8x16 c, uint8_t* out) {
  using U16x8 = uint16_t __attribute__((vector_size(16)));
  const U8x16 z8 = {};
  const U16x8 s_lo = reinterpret_cast<U16x8>(__builtin_shufflevector(z8, c, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)),
              s_hi = reinterpret_cast<U16x8>(__builtin_shufflevector(z8, c, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
  put_top_bytes(s_lo, s_hi, out);
}

void show_run(const uint8_t* alpha, const uint8_t* cov, uint8_t* out, int length) {
  if (length < kChunk) {
    for (int i = 0; i < length; ++i) {
      const uint32_t x = uint32_t{alpha[i]} * cov[i] + 127;
      out[i * 4 + 3] = static_cast<uint8_t>((x + 1 + (x >> 8)) >> 8);
    }
    return;
  }
  int at = 0;
  for (; at + kChunk <= length; at += kChunk) show16(alpha + at, cov + at, out + at * 4);
  if (at < length) show16(alpha + length - kChunk, cov + length - kChunk, out + (length - kChunk) * 4);
}

// The sum of 16 signed bytes, each -127..127: biased to unsigned, added in pairs and fours
// within two 64-bit words.
int lane_sum(I8x16 v) {
  uint64_t w[2];
  const U8x16 biased = reinterpret_cast<U8x16>(v) ^ 0x80;  // x + 128, 1..255
  std::memcpy(w, &biased, sizeof w);
  constexpr uint64_t kLow8 = 0x00FF00FF00FF00FFull;
  const uint64_t pairs = (w[0] & kLow8) + ((w[0] >> 8) & kLow8) + (w[1] & kLow8) + ((w[1] >> 8) & kLow8);
  const uint64_t total = (pairs * 0x0001000100010001ull) >> 48;  // four 16-bit sums, at most 4 * 510
  return static_cast<int>(total) - 16 * 128;
}

// Applies the brush strengths `kernel` to a run of `length` coverage values: erase lowers
// each to at most 255 - strength, restore raises each to at least the strength. Counts the
// counted pixels that went from present to removed (less those that came back) and finds
// the first and last value that changed. Sixteen lanes at a time, no branch per pixel but
// the test for any change; a run's last chunk may overlap the one before it, which changes
// nothing twice (brushing again with the same strengths is a no-op), so nothing is counted
// twice either. Every changed chunk's output alpha (`alpha`, `out`) is written at once,
// while its values are at hand.
//
// kSolid: every pixel of the run is opaque and counts (a stretch of the row's solid span), so
// neither `counted` nor `alpha` is read; the run is at least kChunk long.
template <bool kErase, bool kSolid = false>
ChunkChange brush_run(uint8_t* cov, const uint8_t* counted, const uint8_t* kernel, int length, const uint8_t* alpha,
                      uint8_t* out) {
  ChunkChange change;
  if (!kSolid && length < kChunk) {
    for (int i = 0; i < length; ++i) {
      const uint8_t was = cov[i];
      const uint8_t now = kErase ? std::min<uint8_t>(was, 255 - kernel[i]) : std::max<uint8_t>(was, kernel[i]);
      if (now == was) continue;
      cov[i] = now;
      show_run(alpha + i, cov + i, out + i * 4, 1);
      change.removed_delta +=
          counted[i] * (int{now < ScratchSurface::kRemovedBelow} - int{was < ScratchSurface::kRemovedBelow});
      if (change.last < 0) change.first = i;
      change.last = i;
    }
    return change;
  }
  const I8x16 zero = {};
  I8x16 net = zero;  // per lane: pixels newly removed less pixels back, as a signed byte
  uint64_t first_lo = 0, first_hi = 0, last_lo = 0, last_hi = 0;  // which lanes stayed
  int first_at = -1, last_at = -1;
  auto chunk = [&](int at) __attribute__((always_inline)) {
    const U8x16 was = load<U8x16>(cov + at), k = load<U8x16>(kernel + at);
    U8x16 now;
    if constexpr (kErase) {
      const U8x16 limit = 255 - k;
      now = was < limit ? was : limit;
    } else {
      now = was > k ? was : k;
    }
    // All ones where a value stays: the chunk changed unless both halves are all ones.
    const I8x16 same = reinterpret_cast<I8x16>(was == now);
    uint64_t h[2];
    std::memcpy(h, &same, sizeof h);
    if ((h[0] & h[1]) == ~uint64_t{0}) return;
    std::memcpy(cov + at, &now, sizeof now);
    // Removed is below half way: the top bit clear. Erasing only lowers a value and
    // restoring only raises it, so a pixel can only cross one way: from top bit set to
    // clear (erase, one more removed) or back (restore, one fewer). The crossing's top bit
    // makes a signed byte negative, a mask of -1.
    I8x16 crossed = kErase ? reinterpret_cast<I8x16>(was & ~now) : reinterpret_cast<I8x16>(now & ~was);
    if constexpr (kSolid) {
      show16_opaque(now, out + at * 4);
    } else {
      show16(alpha + at, cov + at, out + at * 4);
      crossed &= load<I8x16>(counted + at) > 0;
    }
    const I8x16 mask = crossed < 0;
    if constexpr (kErase)
      net -= mask;
    else
      net += mask;
    if (first_at < 0) first_at = at, first_lo = h[0], first_hi = h[1];
    last_at = at, last_lo = h[0], last_hi = h[1];
  };
  // Whole chunks in blocks of at most 126, the lanes summed after each so none can overflow
  // (with the overlapping last chunk a lane gains at most 127).
  const int full_end = length - kChunk;  // where the last whole chunk starts
  int at = 0;
  for (;;) {
    const int stop = std::min(full_end, at + 125 * kChunk);
    for (; at <= stop; at += kChunk) chunk(at);
    if (at > full_end) break;
    change.removed_delta += lane_sum(net);
    net = zero;
  }
  if (at < length) chunk(full_end);  // the last chunk overlaps
  if (first_at < 0) return change;
  change.removed_delta += lane_sum(net);
  first_lo = ~first_lo, first_hi = ~first_hi, last_lo = ~last_lo, last_hi = ~last_hi;
  change.first = first_at + (first_lo ? __builtin_ctzll(first_lo) / 8 : 8 + __builtin_ctzll(first_hi) / 8);
  change.last = last_at + (last_hi ? 15 - __builtin_clzll(last_hi) / 8 : 7 - __builtin_clzll(last_lo) / 8);
  return change;
}

// Runs of the row's strengths are short (tens of pixels), written left to right: whole
// chunks, spilling up to kChunk - 1 bytes past the end like rim_strengths, cost less than a
// call to the library for each. The table rows read from have the same room after them.
inline void fill_run(uint8_t* out, uint8_t value, int count) {
  U8x16 v = {};
  v += value;
  for (int i = 0; i < count; i += kChunk) std::memcpy(out + i, &v, sizeof v);
}

inline void copy_run(uint8_t* out, const uint8_t* from, int count) {
  for (int i = 0; i < count; i += kChunk) std::memcpy(out + i, from + i, kChunk);
}

// Brush strengths 0..255 along one row, for pixels whose centre X lies at distance
// |p + q X| from the brush's line (its segment, or a point of it): from the squared
// distance, full strength out to the core, then the smooth fall-off to the radius.
// `lin0` = r^2 / (r^2 - core^2) less the row's part, `lin2` = 1 / (r^2 - core^2).
// Writes whole chunks: up to kChunk - 1 bytes past `count` (the buffer has room; a later run
// to the right overwrites them). Lane j of group g holds pixel g + 4 j, so the four groups
// pack into bytes in pixel order with shifts alone.
void rim_strengths(uint8_t* out, int x0, int count, float p, float q, float lin0, float lin2) {
  using F4 = float __attribute__((vector_size(16)));
  using I4 = int32_t __attribute__((vector_size(16)));
  using U4 = uint32_t __attribute__((vector_size(16)));
  static_assert(kChunk == 16 && std::endian::native == std::endian::little);
  const F4 zero = {0, 0, 0, 0}, one = zero + 1.0f;
  const F4 lane = F4{0.5f, 4.5f, 8.5f, 12.5f} * q;  // pixel centres, already times q
  for (int i = 0; i < count; i += kChunk) {
    const float base = static_cast<float>(x0 + i) * q + p;
    U4 packed = {0, 0, 0, 0};
    for (int g = 0; g < 4; ++g) {
      const F4 v = lane + (base + static_cast<float>(g) * q);
      F4 t = lin0 - v * v * lin2;
      t = t > zero ? t : zero;
      t = t < one ? t : one;
      const I4 k = __builtin_convertvector(t * t * (765.0f - 510.0f * t) + 0.5f, I4);
      packed |= reinterpret_cast<U4>(k) << (8 * g);
    }
    std::memcpy(out + i, &packed, kChunk);
  }
}

inline int floor_int(float v) {
  const int i = static_cast<int>(v);
  return i > v ? i - 1 : i;
}

inline int ceil_int(float v) {
  const int i = static_cast<int>(v);
  return i < v ? i + 1 : i;
}

// The columns whose centres lie in lo..hi (none when last < first), for bounds that may be
// far out, infinite or not a number. Called several times a row, so always inlined.
[[gnu::always_inline]] inline void span_columns(float lo, float hi, int width, int& first, int& last) {
  const float edge = static_cast<float>(width) + 2;
  lo = lo > -2.0f ? lo : -2.0f;
  lo = lo < edge ? lo : edge;
  hi = hi < edge ? hi : edge;
  hi = hi > -2.0f ? hi : -2.0f;
  first = std::max(0, ceil_int(lo - 0.5f));
  last = std::min(width - 1, floor_int(hi - 0.5f));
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
  find_solid_spans(0, height_ - 1);
  finish_setup(brush_radius);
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
  solid_x0_.assign(static_cast<size_t>(height_), 0);  // no solid runs until the rows come
  solid_x1_.assign(static_cast<size_t>(height_), -1);
  finish_setup(brush_radius);
}

// What both ways of making a layer share once its pixel buffers are filled: the row records,
// the brush and the first measure. The whole output starts out to be uploaded.
void ScratchSurface::finish_setup(float brush_radius) {
  dirty_.resize(height_);
  stale_.resize(height_);
  row_strength_.assign(static_cast<size_t>(width_) + 2 * kChunk, 0);
  forget_done();

  if (std::isfinite(brush_radius) && brush_radius > 0) {
    base_radius_ = brush_radius;
  } else {
    spdlog::error("erasable layer: brush radius {} is not a positive size; using 1 pixel", brush_radius);
  }
  build_brush();
  dirty_.add_all(width_, height_);  // the output starts as the picture itself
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
  find_solid_spans(y0, y0 + rows - 1);
  for (int y = y0; y < y0 + rows; ++y) {
    dirty_.add(y, 0, width_ - 1);
    stale_.add(y, 0, width_ - 1);
  }
  measure();
}

void ScratchSurface::forget_done() {
  done_x0_.assign(static_cast<size_t>(height_), 0);
  done_x1_.assign(static_cast<size_t>(height_), -1);
}

void ScratchSurface::all_done() {
  done_x0_.assign(static_cast<size_t>(height_), 0);
  done_x1_.assign(static_cast<size_t>(height_), width_ - 1);
}

void ScratchSurface::set_mode(ScratchMode mode) {
  if (mode != mode_) last_done_ = false, forget_done();
  mode_ = mode;
  measure();
}

void ScratchSurface::reset_whole() { fill_coverage(255); }

void ScratchSurface::reset_removed() { fill_coverage(0); }

void ScratchSurface::fill_coverage(uint8_t value) {
  std::fill(coverage_.begin(), coverage_.end(), value);
  removed_ = value < kRemovedBelow ? counted_ : 0;
  last_done_ = false;
  if (value == (mode_ == ScratchMode::erase ? 0 : 255))
    all_done();
  else
    forget_done();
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
  forget_done();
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
  find_solid_spans(0, height_ - 1);
  recount();
  measure();
}

void ScratchSurface::find_solid_spans(int y0, int y1) {
  solid_x0_.resize(static_cast<size_t>(height_), 0);
  solid_x1_.resize(static_cast<size_t>(height_), -1);
  for (int y = std::max(0, y0); y <= std::min(y1, height_ - 1); ++y) {
    const size_t row = static_cast<size_t>(y) * width_;
    int best0 = 0, best1 = -1, start = -1;
    for (int x = 0; x <= width_; ++x) {
      const bool solid = x < width_ && alpha_[row + x] == 255 && counted_mask_[row + x];
      if (solid && start < 0) start = x;
      if (!solid && start >= 0) {
        if (x - 1 - start > best1 - best0) best0 = start, best1 = x - 1;
        start = -1;
      }
    }
    solid_x0_[static_cast<size_t>(y)] = best0;
    solid_x1_[static_cast<size_t>(y)] = best1;
  }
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
  // The brush round one point, as tables for each quarter-pixel offset of the point, with
  // the same strengths as the sweep's own sums.
  end_half_ = ceil_int(radius_) + 2;
  const int side = 2 * end_half_ + 1;
  if (side > kMaxEndSide) {
    end_tables_.clear();
    return;
  }
  const float r2 = radius_ * radius_, lin2 = 1.0f / std::max(1e-6f, r2 - core_ * core_), lin0 = r2 * lin2;
  const size_t cells = static_cast<size_t>(side) * side;
  end_tables_.assign(cells * kEndSteps * kEndSteps + kChunk, 0);
  for (int fy = 0; fy < kEndSteps; ++fy)
    for (int fx = 0; fx < kEndSteps; ++fx) {
      uint8_t* table = &end_tables_[cells * static_cast<size_t>(fy * kEndSteps + fx)];
      const float cx = static_cast<float>(end_half_) + static_cast<float>(fx) / kEndSteps;
      const float cy = static_cast<float>(end_half_) + static_cast<float>(fy) / kEndSteps;
      for (int j = 0; j < side; ++j) {
        const float d = static_cast<float>(j) + 0.5f - cy;
        // Each row's spill lands on the next row, which is written after it.
        rim_strengths(table + static_cast<size_t>(j) * side, 0, side, -cx, 1.0f, lin0 - d * d * lin2, lin2);
      }
    }
}

void ScratchSurface::new_stroke() {
  has_last_ = false;
  last_done_ = false;
}

void ScratchSurface::stamp(Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kFarAway || std::abs(p.y) > kFarAway) return;
  sweep(p, p, false, true);  // exact, wherever the point falls in its pixel
}

void ScratchSurface::stroke_to(Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kFarAway ||
      std::abs(p.y) > kFarAway) {
    new_stroke();
    return;
  }
  if (!has_last_) {
    sweep(p, p, false);
    has_last_ = true;
    last_done_ = true;
    last_ = p;
    return;
  }
  Vec2 from = last_, to = p;
  const bool skip_back = last_done_;
  last_ = p;
  last_done_ = true;
  // Only the part of the line whose brush can reach the layer. A start cut off this way
  // lies out of the brush's reach, so nothing behind it needs brushing either.
  const double reach = radius_ + 1.0;
  const double dx = static_cast<double>(p.x) - from.x, dy = static_cast<double>(p.y) - from.y;
  double t0 = 0, t1 = 1;
  if (!clip_segment(from.x, from.y, dx, dy, -reach, -reach, width_ + reach, height_ + reach, t0, t1)) return;
  if (t0 > 0 || t1 < 1) {
    to = {static_cast<float>(from.x + dx * t1), static_cast<float>(from.y + dy * t1)};
    from = {static_cast<float>(from.x + dx * t0), static_cast<float>(from.y + dy * t0)};
  }
  sweep(from, to, skip_back && t0 == 0);
}

void ScratchSurface::sweep(Vec2 a, Vec2 b, bool skip_back, bool exact) {
  if (mode_ == ScratchMode::erase)
    sweep_with<true>(a, b, skip_back, exact);
  else
    sweep_with<false>(a, b, skip_back, exact);
}

// A segment's rows lie in memory a whole layer width apart, too far for the processor to
// see them coming: ask for the next rows' values (and the output the upload will need) a
// few rows ahead, so fetching them overlaps the work on this one.
void ScratchSurface::prefetch_rows(int y, int x0, int x1) const {
  if (y >= height_) return;
  const size_t at = static_cast<size_t>(y) * width_;
  // The picture's alpha and count flags are not read over the row's solid span.
  const int solid0 = solid_x0_[static_cast<size_t>(y)], solid1 = solid_x1_[static_cast<size_t>(y)];
  for (int x = x0; x <= x1 + 63; x += 64) {
    const int c = std::min(x, x1);
    const size_t i = at + static_cast<size_t>(c);
    __builtin_prefetch(&coverage_[i], 1);
    if (c < solid0 || c > solid1) {
      __builtin_prefetch(&counted_mask_[i]);
      __builtin_prefetch(&alpha_[i]);
    }
  }
  for (int x = x0; x <= x1 + 15; x += 16) __builtin_prefetch(&output_[(at + static_cast<size_t>(std::min(x, x1))) * 4], 1);
}

ScratchSurface::EndTable ScratchSurface::end_table(Vec2 c) const {
  if (end_tables_.empty()) return {};
  const int qx = floor_int(c.x * kEndSteps + 0.5f), qy = floor_int(c.y * kEndSteps + 0.5f);
  const int ix = qx >= 0 ? qx / kEndSteps : -((-qx + kEndSteps - 1) / kEndSteps);
  const int iy = qy >= 0 ? qy / kEndSteps : -((-qy + kEndSteps - 1) / kEndSteps);
  const int fx = qx - ix * kEndSteps, fy = qy - iy * kEndSteps;
  const int side = 2 * end_half_ + 1;
  EndTable t;
  t.cells = &end_tables_[static_cast<size_t>(side) * side * static_cast<size_t>(fy * kEndSteps + fx)];
  t.x0 = ix - end_half_;
  t.y0 = iy - end_half_;
  return t;
}

template <bool kErase>
void ScratchSurface::sweep_with(Vec2 a, Vec2 b, bool skip_back, bool exact) {
  if (width_ == 0) return;
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy, len = std::sqrt(len2);
  const bool dab = len < 1e-4f;  // a point, not a line
  const float r2 = radius_ * radius_, core2 = core_ * core_;
  const float lin2 = 1.0f / std::max(1e-6f, r2 - core2), lin0 = r2 * lin2;
  // Distance from the line through a and b, w(X) = band_p + band_q X on a row (band_p per row).
  const float band_q = dab ? 0.0f : dy / len;

  if (dab && skip_back) return;  // no move from a finished point: nothing new
  const float inv_dx = dx != 0 ? 1.0f / dx : 0.0f, inv_q = band_q != 0 ? 1.0f / band_q : 0.0f;
  constexpr float kInf = std::numeric_limits<float>::infinity();

  const int y_lo = std::max(0, floor_int(std::max(-1.0f, std::min(a.y, b.y) - radius_)));
  const int y_hi = std::min(height_ - 1, ceil_int(std::min(height_ + 1.0f, std::max(a.y, b.y) + radius_)));
  const EndTable end_a = exact ? EndTable{} : end_table(a), end_b = exact ? EndTable{} : end_table(b);
  uint8_t* strength = row_strength_.data();
  int64_t removed_delta = 0;
  int dirty_y0 = INT_MAX, dirty_y1 = -1;  // first and last row changed
  for (int y = y_lo; y <= y_hi; ++y) {
    const float yc = static_cast<float>(y) + 0.5f, ya = yc - a.y;
    // The row across the capsule: the band between the ends (where the centre projects onto
    // a..b and lies within the radius of the line) and the discs round the ends. With
    // skip_back, only what lies in front of a.
    float lo = kInf, hi = -kInf;
    auto disc = [&](Vec2 c) {
      const float d = yc - c.y, h2 = r2 - d * d;
      if (h2 < 0) return;
      const float h = std::sqrt(h2);
      lo = std::min(lo, c.x - h);
      hi = std::max(hi, c.x + h);
    };
    disc(b);
    if (!skip_back && !dab) disc(a);
    // Band columns (projection between the ends) and which end lies to their left.
    float pl = kInf, ph = -kInf, front = -kInf;  // front: a bound on X for skip_back
    bool a_left = dx >= 0, row_behind = false;
    float band_p = 0;  // distance from the line: band_p + band_q X
    if (!dab) {
      const float p0 = ya * dy - a.x * dx;  // projection (times len2) = X dx + p0
      if (dx != 0) {
        const float xa = -p0 * inv_dx, xb = (len2 - p0) * inv_dx;
        pl = std::min(xa, xb), ph = std::max(xa, xb);
        front = xa;
      } else if (p0 >= 0 && p0 <= len2) {
        pl = -kInf, ph = kInf;
      } else {
        a_left = p0 < 0;  // the whole row is nearest one end: put that end on the left
        row_behind = p0 < 0;
      }
      band_p = (-a.x * dy - ya * dx) / len;
      float wl = -kInf, wh = kInf;
      if (band_q != 0) {
        const float e0 = (-radius_ - band_p) * inv_q, e1 = (radius_ - band_p) * inv_q;
        wl = std::min(e0, e1), wh = std::max(e0, e1);
      } else if (std::abs(band_p) > radius_) {
        wl = kInf, wh = -kInf;
      }
      const float bl = std::max(pl, wl), bh = std::min(ph, wh);
      if (bl <= bh) lo = std::min(lo, bl), hi = std::max(hi, bh);
      if (skip_back) {
        if (row_behind) continue;
        if (dx > 0) lo = std::max(lo, front);
        else if (dx < 0) hi = std::min(hi, front);
      }
    } else {
      a_left = false;  // all of it nearest b
    }
    if (!(lo <= hi)) continue;
    int ox0, ox1;
    span_columns(lo, hi, width_, ox0, ox1);
    if (ox1 < ox0) continue;
    // The core of the brush at a is already at full strength: nothing there can change.
    int sx0 = 0, sx1 = -1;
    if (skip_back) {
      const float d = yc - a.y, h2 = core2 - d * d;
      if (h2 > 0) {
        const float h = std::sqrt(h2) - kDoneMargin;
        if (h > 0) span_columns(a.x - h, a.x + h, width_, sx0, sx1);
      }
    }
    // Left out too: the row's finished run. What is left is brushed in up to three pieces,
    // each with its own strengths; a row with nothing left costs no more.
    int& done0 = done_x0_[static_cast<size_t>(y)];
    int& done1 = done_x1_[static_cast<size_t>(y)];
    int pieces[3][2], n_pieces = 0;
    {
      int c0 = sx0, c1 = sx1, e0 = done0, e1 = done1;  // the two cuts, c left of e
      if (c1 < c0 || (e1 >= e0 && e0 < c0)) std::swap(c0, e0), std::swap(c1, e1);
      if (c1 >= c0 && e1 >= e0 && e0 <= c1 + 1) c1 = std::max(c1, e1), e0 = 0, e1 = -1;  // they meet: one cut
      auto piece = [&](int x0, int x1) {
        x0 = std::max(x0, ox0), x1 = std::min(x1, ox1);
        if (x1 < x0) return;
        pieces[n_pieces][0] = x0, pieces[n_pieces][1] = x1, ++n_pieces;
      };
      if (c1 < c0) {
        piece(ox0, ox1);
      } else if (e1 < e0) {
        piece(ox0, c0 - 1);
        piece(c1 + 1, ox1);
      } else {
        piece(ox0, c0 - 1);
        piece(c1 + 1, e0 - 1);
        piece(e1 + 1, ox1);
      }
    }
    if (n_pieces == 0) continue;
    prefetch_rows(y + kPrefetchRows, ox0, ox1);
    int bx0 = width_, bx1 = width_ - 1;  // band columns; none: all nearest the left end
    if (pl <= ph) span_columns(pl, ph, width_, bx0, bx1);
    // The band's core, where the distance from the line is within the core radius.
    int kx0 = 0, kx1 = -1;
    if (!dab) {
      if (band_q != 0) {
        const float e0 = (-core_ - band_p) * inv_q, e1 = (core_ - band_p) * inv_q;
        span_columns(std::min(e0, e1), std::max(e0, e1), width_, kx0, kx1);
      } else if (std::abs(band_p) <= core_) {
        kx0 = 0, kx1 = width_ - 1;
      }
    }
    // Nearest an end point c: from its table, or summed for an exact stamp or a brush too
    // big for tables.
    auto end_strengths = [&](int x0, int x1, Vec2 c, const EndTable& table) {
      if (x1 < x0) return;
      if (!table.cells) {
        const float d = yc - c.y;
        return rim_strengths(strength + x0, x0, x1 - x0 + 1, -c.x, 1.0f, lin0 - d * d * lin2, lin2);
      }
      const int side = 2 * end_half_ + 1, j = y - table.y0;
      if (j < 0 || j >= side) {
        fill_run(strength + x0, 0, x1 - x0 + 1);
        return;
      }
      // Columns off the table lie beyond the brush.
      const int i0 = std::max(x0, table.x0), i1 = std::min(x1, table.x0 + side - 1);
      if (i1 < i0) {
        fill_run(strength + x0, 0, x1 - x0 + 1);
        return;
      }
      if (i0 > x0) fill_run(strength + x0, 0, i0 - x0);
      copy_run(strength + i0, table.cells + static_cast<size_t>(j) * side + (i0 - table.x0), i1 - i0 + 1);
      if (i1 < x1) fill_run(strength + i1 + 1, 0, x1 - i1);
    };
    auto band_strengths = [&](int x0, int x1) {
      if (x1 < x0) return;
      const int c0 = std::max(kx0, x0), c1 = std::min(kx1, x1);
      if (c1 < c0) {
        if (band_q != 0) return rim_strengths(strength + x0, x0, x1 - x0 + 1, band_p, band_q, lin0, lin2);
        // A level line keeps its distance along the row: one strength for the whole run.
        uint8_t one[kChunk];
        rim_strengths(one, x0, 1, band_p, 0.0f, lin0, lin2);
        fill_run(strength + x0, one[0], x1 - x0 + 1);
        return;
      }
      if (c0 > x0) rim_strengths(strength + x0, x0, c0 - x0, band_p, band_q, lin0, lin2);
      fill_run(strength + c0, 255, c1 - c0 + 1);
      if (c1 < x1) rim_strengths(strength + c1 + 1, c1 + 1, x1 - c1, band_p, band_q, lin0, lin2);
    };
    // Strengths of columns x0..x1, left to right (each run may spill into the next).
    auto strengths = [&](int x0, int x1) {
      end_strengths(x0, std::min(x1, bx0 - 1), a_left ? a : b, a_left ? end_a : end_b);
      band_strengths(std::max(x0, bx0), std::min(x1, bx1));
      end_strengths(std::max(x0, bx1 + 1), x1, a_left ? b : a, a_left ? end_b : end_a);
    };

    const size_t row = static_cast<size_t>(y) * width_;
    int row_x0 = kNone, row_x1 = -1;
    auto run = [&]<bool kSolid>(int x0, int x1) {
      const ChunkChange change = brush_run<kErase, kSolid>(&coverage_[row + x0], &counted_mask_[row + x0], strength + x0,
                                                           x1 - x0 + 1, &alpha_[row + x0], &output_[(row + x0) * 4]);
      if (change.last < 0) return;
      removed_delta += change.removed_delta;
      row_x0 = std::min(row_x0, x0 + change.first);
      row_x1 = std::max(row_x1, x0 + change.last);
    };
    const int solid0 = solid_x0_[static_cast<size_t>(y)], solid1 = solid_x1_[static_cast<size_t>(y)];
    auto brush = [&](int x0, int x1) {
      if (x1 < x0) return;
      // The stretch over the row's solid span skips the picture's alpha and count flags; the
      // pieces either side are brushed in full, grown to a whole chunk where they are short
      // (brushing a pixel twice with the same strength changes and counts it once).
      const int s0 = std::max(x0, solid0), s1 = std::min(x1, solid1);
      if (s1 - s0 + 1 < kChunk) return run.template operator()<false>(x0, x1);
      if (s0 > x0) run.template operator()<false>(x0, std::max(s0 - 1, x0 + kChunk - 1));
      run.template operator()<true>(s0, s1);
      if (s1 < x1) run.template operator()<false>(std::min(s1 + 1, x1 - kChunk + 1), x1);
    };
    for (int i = 0; i < n_pieces; ++i) {
      strengths(pieces[i][0], pieces[i][1]);
      brush(pieces[i][0], pieces[i][1]);
    }
    // The band's core, now at full strength, joins the row's finished run when the two meet
    // (or takes its place when longer). Runs of full strength that are missed, like the
    // cores round the ends, only leave work for later.
    if (!dab) {
      const int x0 = std::max({kx0, bx0, ox0}), x1 = std::min({kx1, bx1, ox1});
      if (x1 >= x0) {
        if (x0 <= done1 + 1 && x1 >= done0 - 1)
          done0 = std::min(done0, x0), done1 = std::max(done1, x1);
        else if (x1 - x0 > done1 - done0)
          done0 = x0, done1 = x1;
      }
    }
    if (row_x1 < 0) continue;
    // The row's span; the rows the spans cover are set once for the whole sweep.
    dirty_.x0[static_cast<size_t>(y)] = std::min(dirty_.x0[static_cast<size_t>(y)], row_x0);
    dirty_.x1[static_cast<size_t>(y)] = std::max(dirty_.x1[static_cast<size_t>(y)], row_x1);
    dirty_y0 = std::min(dirty_y0, y);
    dirty_y1 = y;
  }
  if (dirty_y1 < 0) return;
  dirty_.add_rows(dirty_y0, dirty_y1);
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

void ScratchSurface::Spans::add_rows(int ry0, int ry1) {
  if (empty()) {
    y0 = ry0, y1 = ry1;
  } else {
    y0 = std::min(y0, ry0);
    y1 = std::max(y1, ry1);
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
    show_run(alpha, cov, out, x1 - x0 + 1);
  });
  return output_.data();
}

}  // namespace eng
