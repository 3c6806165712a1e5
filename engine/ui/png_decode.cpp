// PNG decoding through libpng's simplified reading interface.
#include "engine/ui/png_decode.h"

#include <fmt/format.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>

namespace eng {

// Turns PNG files into 8-bit RGBA rows, either whole through libpng's simplified interface or in
// bands through its row interface. decode_png() checks the size in the header before it reserves
// pixel memory, so an oversized picture is refused cheaply. PngRowReader expects open() and then
// read() until done(); between calls it holds the file and libpng's structures, and it lets go of
// them after the last row, on failure or when destroyed. For an interlaced file open() goes
// through decode_png(), and read() copies from that picture. A failed reader stays failed until
// the next open().
std::optional<Picture> decode_png(const std::filesystem::path& file, std::string* error, size_t max_pixels) {
  png_image image{};
  // libpng expects a zeroed structure with its version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  auto fail = [&](const std::string& why) -> std::optional<Picture> {
    png_image_free(&image);
    if (error) *error = fmt::format("cannot load {}: {}", file.string(), why);
    return std::nullopt;
  };
  const std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
  if (!in) return fail(std::strerror(errno));
  if (!png_image_begin_read_from_stdio(&image, in.get()))
    return fail(fmt::format("not a PNG picture, or its header is damaged ({})", image.message));
  // Widening one factor first makes this a size_t product; in 32 bits 65536 x 65536 would wrap to
  // 0.
  const size_t pixels = size_t{image.width} * image.height;
  if (pixels == 0 || pixels > max_pixels)
    return fail(fmt::format("{} x {} pixels is too large or empty", image.width, image.height));
  // This has to sit between the two calls: the first fills in the file's own format, and the
  // second converts to whatever it finds here.
  image.format = PNG_FORMAT_RGBA;
  Picture pic;
  try {
    pic.rgba.resize(pixels * 4);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  // A stride of 0 asks for tightly packed rows from the top, which fits the pixels * 4 bytes
  // reserved. The call also releases libpng's own state, so the success path needs no
  // png_image_free().
  if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr))
    return fail(fmt::format("damaged or truncated ({})", image.message));
  pic.width = static_cast<int>(image.width);
  pic.height = static_cast<int>(image.height);
  return pic;
}

// ---- row by row -----------------------------------------------------------------------------

// libpng reports errors by a long jump back to the setjmp of the call that ran into them; the
// functions below keep no C++ objects alive across those calls.
struct PngRowReader::Png {
  png_structp read = nullptr;
  png_infop info = nullptr;
  FILE* in = nullptr;
  char message[200] = {};
};

namespace {
// The error pointer is the message array of Png, so the 200 here must match its size. libpng does
// not allow an error handler to return, hence the jump.
void png_error_to_buffer(png_structp png, png_const_charp msg) {
  auto* p = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(p, 200, "%s", msg ? msg : "unknown error");
  png_longjmp(png, 1);
}
void png_warning_ignored(png_structp, png_const_charp) {}

// Sets the reading up for RGBA bytes; the number of interlace passes, or -1 on damage.
int start_reading(png_structp png, png_infop info, FILE* in, bool& opaque) {
  // The failure path reads no local set after this line, as such values are indeterminate after
  // the jump.
  if (setjmp(png_jmpbuf(png))) return -1;
  png_init_io(png, in);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // This describes the file as stored, so it is worked out before the conversions. Transparency
  // can also come from a tRNS chunk without an alpha channel.
  opaque = !(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS);
  // The steps below bring each colour type to four 8-bit channels: 4-bit grey without tRNS is
  // widened to 8 bits, copied to RGB and given an alpha of 255.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  // Applies the requested conversions to info, so the row size checked next is that of the
  // converted rows.
  png_read_update_info(png, info);
  // Callers lay rows out at width * 4 bytes; another size would make png_read_row() write past or
  // short of them.
  if (png_get_rowbytes(png, info) != size_t{png_get_image_width(png, info)} * 4) return -1;
  return passes;
}

bool read_rows(png_structp png, uint8_t* out, int rows, size_t row_bytes) {
  // Each call needs its own jump target, because the one set in start_reading() ended with that
  // function.
  if (setjmp(png_jmpbuf(png))) return false;
  for (int i = 0; i < rows; ++i) png_read_row(png, out + static_cast<size_t>(i) * row_bytes, nullptr);
  return true;
}
}  // namespace

PngRowReader::~PngRowReader() { close(); }

// Copes with a half-built state, since open() also calls it on failure: no file, no read struct,
// or a read struct without info. Clearing png_ makes a repeated call harmless.
void PngRowReader::close() {
  if (!png_) return;
  if (png_->read) png_destroy_read_struct(&png_->read, png_->info ? &png_->info : nullptr, nullptr);
  if (png_->in) std::fclose(png_->in);
  delete png_;
  png_ = nullptr;
}

bool PngRowReader::open(const std::filesystem::path& file, std::string* error, size_t max_pixels) {
  close();
  whole_.reset();
  file_ = file;
  width_ = height_ = next_row_ = 0;
  failed_ = false;
  opaque_ = false;
  auto fail = [&](const std::string& why) {
    close();
    failed_ = true;
    width_ = height_ = 0;
    if (error) *error = fmt::format("cannot load {}: {}", file.string(), why);
    return false;
  };
  png_ = new Png;
  png_->in = std::fopen(file.c_str(), "rb");
  if (!png_->in) return fail(std::strerror(errno));
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, 8, png_->in) != 8 || png_sig_cmp(signature, 0, 8) != 0) return fail("not a PNG picture");
  png_->read = png_create_read_struct(PNG_LIBPNG_VER_STRING, png_->message, png_error_to_buffer, png_warning_ignored);
  if (png_->read) png_->info = png_create_info_struct(png_->read);
  if (!png_->read || !png_->info) return fail("out of memory");
  // fread() has already consumed the signature, so libpng must be told to start after it.
  png_set_sig_bytes(png_->read, 8);
  const int passes = start_reading(png_->read, png_->info, png_->in, opaque_);
  if (passes < 0) return fail(fmt::format("its header is damaged ({})", png_->message));
  const size_t w = png_get_image_width(png_->read, png_->info), h = png_get_image_height(png_->read, png_->info);
  if (w == 0 || h == 0 || w * h > max_pixels) return fail(fmt::format("{} x {} pixels is too large or empty", w, h));
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  if (passes > 1) {  // interlaced: every pass covers the whole picture, so it is read whole
    // The row decoder goes first, so its buffers are not held during the full decode. width_ and
    // height_ survive and are compared with the result, because read() sizes its copies by them.
    close();
    std::string why;
    whole_ = decode_png(file, &why, max_pixels);
    if (!whole_ || whole_->width != width_ || whole_->height != height_) {
      whole_.reset();
      failed_ = true;
      width_ = height_ = 0;
      if (error) *error = why.empty() ? fmt::format("cannot load {}: damaged", file.string()) : why;
      return false;
    }
  }
  return true;
}

int PngRowReader::read(uint8_t* out, int rows, std::string* error) {
  if (failed_) return -1;
  // With 96 of 100 rows read, a request for 16 becomes 4. After the last row this gives 0, so the
  // closed png_ is not taken for an error.
  rows = std::min(rows, height_ - next_row_);
  if (rows <= 0) return 0;
  const size_t row_bytes = static_cast<size_t>(width_) * 4;
  if (whole_) {
    std::memcpy(out, whole_->rgba.data() + static_cast<size_t>(next_row_) * row_bytes, row_bytes * rows);
    next_row_ += rows;
    if (done()) whole_.reset();
    return rows;
  }
  if (!png_ || !read_rows(png_->read, out, rows, row_bytes)) {
    failed_ = true;
    // The text must be built before close(), which deletes the buffer holding the message.
    if (error) *error = fmt::format("cannot load {}: damaged or truncated ({})", file_.string(), png_ ? png_->message : "closed");
    close();
    return -1;
  }
  next_row_ += rows;
  if (done()) close();  // the file and libpng's buffers go as soon as the last row is in
  return rows;
}

}  // namespace eng
