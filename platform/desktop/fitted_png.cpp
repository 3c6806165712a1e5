// Row-at-a-time PNG decoding with a box filter, through libpng's progressive row reader.
#include "platform/desktop/fitted_png.h"

#include <fmt/format.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>


namespace eng {

// Decodes a PNG to RGBA at the size it is shown at, while bounding the memory that concurrent
// decodes hold together. decode_png_fitted reads the header, picks the result's size with
// fitted_size, reserves its estimated bytes in the DecodeBudget, and then feeds rows to a box
// filter that sums each destination cell until its last source row arrives. Each exit after the
// reservation has to give the same number of bytes back. libpng errors come back by longjmp to the
// setjmp branch, which does that cleanup itself.
bool DecodeBudget::acquire(size_t bytes, const std::atomic<bool>* cancel) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancel && cancel->load()) return false;
    // The zero test lets an oversized request through: with a limit of 64 MB, a decode needing 100
    // MB starts once nothing else runs, where the sum alone would keep it waiting for ever.
    if (in_use_ == 0 || in_use_ + bytes <= limit_) break;
    // Setting the cancel flag does not signal freed_, so the wait ends after 20 ms at the latest
    // to look at it again.
    freed_.wait_for(lock, std::chrono::milliseconds(20));
  }
  in_use_ += bytes;
  peak_ = std::max(peak_, in_use_);
  return true;
}

void DecodeBudget::release(size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    in_use_ -= std::min(bytes, in_use_);
  }
  // Waiters ask for different sizes, so all of them wake and test again whether they fit.
  freed_.notify_all();
}

size_t DecodeBudget::in_use() const {
  std::lock_guard lock(mutex_);
  return in_use_;
}

size_t DecodeBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

Vec2i fitted_size(int width, int height, int max_size) {
  const int longest = std::max(width, height);
  if (max_size <= 0 || longest <= max_size) return {width, height};
  const double scale = static_cast<double>(max_size) / longest;
  // 4000 x 3000 at max_size 300 gives a scale of 0.075 and 300 x 225. A 5000 x 2 strip at 100
  // would round to a height of 0, which the clamp raises to 1.
  return {std::clamp(static_cast<int>(std::lround(width * scale)), 1, max_size),
          std::clamp(static_cast<int>(std::lround(height * scale)), 1, max_size)};
}

namespace {

// libpng reports errors by longjmp; the message is kept for the caller.
struct ErrorSink {
  // A plain array, so nothing here needs a destructor when the longjmp leaves the handler; longer
  // messages are cut.
  char message[256] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "unknown error");
  // libpng requires that an error handler never returns to it.
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Source span [from, to) of destination cell d: the same boxes as scale_picture.
std::pair<int, int> span(int d, int dst, int src) {
  // Neighbouring cells share their boundary, so no source pixel is skipped or counted twice when
  // scaling down: 10 pixels into 3 cells give [0,3), [3,6) and [6,10). The product is 64-bit
  // because d * src can pass the range of int.
  const int from = static_cast<int>(static_cast<int64_t>(d) * src / dst);
  const int to = static_cast<int>(static_cast<int64_t>(d + 1) * src / dst);
  return {from, std::max(to, from + 1)};
}

// Everything the decode allocates, made before setjmp so a longjmp skips no destructor.
struct Work {
  std::vector<uint8_t> row;         // one row of the file, RGBA
  std::vector<uint8_t> whole;       // interlaced files only
  std::vector<uint64_t> sums;       // per destination column: r*a, g*a, b*a, a
  std::vector<std::pair<int, int>> columns;
  std::vector<png_bytep> row_pointers;  // into `whole`
  Picture out;
};

}  // namespace

std::optional<Picture> decode_png_fitted(const std::filesystem::path& file, const FittedDecode& opts,
                                         std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Picture> {
    if (error) *error = fmt::format("cannot load {}: {}", file.string(), why);
    return std::nullopt;
  };
  const std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
  if (!in) return fail(std::strerror(errno));
  png_byte signature[8];
  if (std::fread(signature, 1, 8, in.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    return fail("not a PNG picture, or its header is damaged");

  ErrorSink sink;
  Work work;
  size_t reserved = 0;
  volatile bool cancelled = false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
  if (!png) return fail("out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail("out of memory");
  }
  // After setjmp only plain values change, and none is read after a longjmp but `sink`, the
  // budget's `reserved` (volatile through the pointer) and the work vectors.
  volatile size_t* reserved_v = &reserved;
  bool header_read = false;
  volatile bool* header_read_v = &header_read;
  // Falls through with 0 at first; a later libpng error lands here a second time with 1.
  // header_read then tells a bad header from damage further on.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (opts.budget && *reserved_v) opts.budget->release(*reserved_v);
    return fail(*header_read_v ? fmt::format("damaged or truncated ({})", sink.message)
                               : fmt::format("not a PNG picture, or its header is damaged ({})", sink.message));
  }
  png_init_io(png, in.get());
  // The signature was already read from the file above, so libpng must not look for it again.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  *header_read_v = true;
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const uint64_t pixels = uint64_t{width} * height;
  // Checked before anything is allocated by the picture's size; a max_pixels of 0 means no limit.
  if (pixels == 0 || (opts.max_pixels && pixels > opts.max_pixels)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return fail(fmt::format("{} x {} pixels is too large or empty", width, height));
  }
  // Whatever the file holds becomes 8-bit RGBA.
  const int colour = png_get_color_type(png, info);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Files without alpha get an opaque fourth byte, so each row is width * 4 bytes from here on.
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const Vec2i size = fitted_size(w, h, opts.max_size);
  const size_t row_bytes = size_t{width} * 4;
  // The 32 bytes a column are its four 64-bit sums. A plain 4000 x 3000 file shown at 300 x 225
  // needs 16,000 + 9,600 + 270,000 = 295,600 bytes; interlaced, the first term becomes 48,000,000.
  const size_t needs = (passes > 1 ? row_bytes * height : row_bytes) + size_t(size.x) * 32 +
                       size_t(size.x) * size.y * 4;
  if (opts.budget) {
    if (!opts.budget->acquire(needs, opts.cancel)) {
      png_destroy_read_struct(&png, &info, nullptr);
      return fail("cancelled");
    }
    *reserved_v = needs;
  }
  try {
    work.out.width = size.x;
    work.out.height = size.y;
    work.out.rgba.assign(size_t(size.x) * size.y * 4, 0);
    work.sums.assign(size_t(size.x) * 4, 0);
    work.columns.resize(size_t(size.x));
    if (passes > 1) work.whole.resize(row_bytes * height), work.row_pointers.resize(height);
    else work.row.resize(row_bytes);
  } catch (const std::bad_alloc&) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (opts.budget) opts.budget->release(needs);
    return fail("out of memory");
  }
  for (int dx = 0; dx < size.x; ++dx) work.columns[size_t(dx)] = span(dx, size.x, w);

  // Adds source row y to the sums and, when it is the last row of destination row dy, writes that
  // row out. Rows must come in order from 0, since dy and row_end move on with them.
  auto take_row = [&](const uint8_t* src, int y, int& dy, int& row_end) {
    for (int dx = 0; dx < size.x; ++dx) {
      const auto [x0, x1] = work.columns[size_t(dx)];
      uint64_t* sum = &work.sums[size_t(dx) * 4];
      for (const uint8_t* p = src + size_t(x0) * 4; p < src + size_t(x1) * 4; p += 4) {
        sum[0] += uint64_t{p[0]} * p[3];
        sum[1] += uint64_t{p[1]} * p[3];
        sum[2] += uint64_t{p[2]} * p[3];
        sum[3] += p[3];
      }
    }
    if (y + 1 < row_end) return;
    const auto [y0, y1] = span(dy, size.y, h);
    for (int dx = 0; dx < size.x; ++dx) {
      const auto [x0, x1] = work.columns[size_t(dx)];
      uint64_t* sum = &work.sums[size_t(dx) * 4];
      // Colour is divided by the summed alpha and alpha by the pixel count. An opaque red pixel
      // beside a transparent one gives red 65025 / 255 = 255 and alpha (255 + 1) / 2 = 128, so the
      // edge fades without darkening. With a at 0 the colour stays at the zeros set earlier.
      const uint64_t count = uint64_t(y1 - y0) * uint64_t(x1 - x0), a = sum[3];
      uint8_t* q = &work.out.rgba[(size_t(dy) * size.x + dx) * 4];
      if (a > 0) {
        q[0] = static_cast<uint8_t>((sum[0] + a / 2) / a);
        q[1] = static_cast<uint8_t>((sum[1] + a / 2) / a);
        q[2] = static_cast<uint8_t>((sum[2] + a / 2) / a);
      }
      q[3] = static_cast<uint8_t>((a + count / 2) / count);
      sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    if (++dy < size.y) row_end = span(dy, size.y, h).second;
  };

  int dy = 0, row_end = span(0, size.y, h).second;
  const bool same_size = size.x == w && size.y == h;
  if (passes > 1) {
    // Interlaced passes each touch rows all over the picture, so no row is final until the last
    // pass and the filter has to wait for the whole image.
    for (png_uint_32 y = 0; y < height; ++y) work.row_pointers[y] = &work.whole[row_bytes * y];
    png_read_image(png, work.row_pointers.data());
    for (int y = 0; y < h; ++y) {
      if (same_size) std::memcpy(&work.out.rgba[row_bytes * size_t(y)], &work.whole[row_bytes * size_t(y)], row_bytes);
      else take_row(&work.whole[row_bytes * size_t(y)], y, dy, row_end);
    }
  } else {
    for (int y = 0; y < h; ++y) {
      if ((y & 63) == 0 && opts.cancel && opts.cancel->load()) {
        cancelled = true;
        break;
      }
      // At the file's own size the row is decoded straight into the result and the filter is
      // skipped.
      png_read_row(png, same_size ? &work.out.rgba[row_bytes * size_t(y)] : work.row.data(), nullptr);
      if (!same_size) take_row(work.row.data(), y, dy, row_end);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (opts.budget) opts.budget->release(needs);
  if (cancelled) return fail("cancelled");
  return std::move(work.out);
}

}  // namespace eng
