// PNG writing through libpng's row interface, into a temp file renamed into place.
#include "platform/headless/png_write.h"

#include <fmt/format.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// What libpng's callbacks share: the file being written and the first error's text.
struct PngOutput {
  FILE* file = nullptr;
  char message[256] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(out->message, sizeof out->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error"; this one says why (disk full, I/O error).
void on_png_write(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, out->file) != length) png_error(png, std::strerror(errno));
}

void on_png_flush(png_structp png) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fflush(out->file) != 0) png_error(png, std::strerror(errno));
}

// Encodes the picture row by row straight from its RGBA bytes; for RGB libpng drops each
// pixel's fourth byte. libpng reports errors by a long jump back to the setjmp here, so this
// function keeps only plain locals.
bool encode_png(PngOutput& out, const Picture& pic, bool rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    std::snprintf(out.message, sizeof out.message, "out of memory");
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, on_png_write, on_png_flush);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
               rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (rgb) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < pic.height; ++y) png_write_row(png, pic.rgba.data() + static_cast<size_t>(y) * pic.width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Writes the whole file and flushes it to the disk; the reason in `why` when it fails.
bool write_file(const fs::path& path, const Picture& pic, bool rgb, std::string& why) {
  PngOutput out;
  out.file = std::fopen(path.c_str(), "wb");
  if (!out.file) {
    why = std::strerror(errno);
    return false;
  }
  bool ok = encode_png(out, pic, rgb);
  if (!ok) why = out.message;
  if (ok && (std::fflush(out.file) != 0 || fsync(fileno(out.file)) != 0)) {
    ok = false;
    why = std::strerror(errno);
  }
  if (std::fclose(out.file) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  return ok;
}

// A temp name beside the file, hidden from folder listings and unique to this process and
// call, so two writers of the same picture never share one.
fs::path temp_beside(const fs::path& file) {
  static std::atomic<unsigned> count{0};
  return file.parent_path() / fmt::format(".{}.{}-{}.tmp", file.filename().string(), getpid(), count++);
}

}  // namespace

bool write_png(const Picture& pic, const fs::path& file, PngChannels channels, std::string* error) {
  if (pic.empty() || pic.rgba.size() < static_cast<size_t>(pic.width) * pic.height * 4)
    return fail(error, "not writing " + file.string() + ": the picture is empty or its pixels are missing");
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) return fail(error, "cannot make the folder " + file.parent_path().string() + ": " + ec.message());

  const fs::path temp = temp_beside(file);
  std::string why;
  if (!write_file(temp, pic, channels == PngChannels::Rgb, why)) {
    fs::remove(temp, ec);
    return fail(error, "cannot write " + file.string() + ": " + why);
  }
  fs::rename(temp, file, ec);
  if (ec) {
    why = ec.message();
    fs::remove(temp, ec);
    return fail(error, "cannot put " + file.string() + " in place: " + why);
  }
  return true;
}

fs::path write_png_new(const Picture& pic, const fs::path& file, PngChannels channels, std::string* error) {
  if (pic.empty() || pic.rgba.size() < static_cast<size_t>(pic.width) * pic.height * 4) {
    fail(error, "not writing " + file.string() + ": the picture is empty or its pixels are missing");
    return {};
  }
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    fail(error, "cannot make the folder " + file.parent_path().string() + ": " + ec.message());
    return {};
  }
  const fs::path temp = temp_beside(file);
  std::string why;
  if (!write_file(temp, pic, channels == PngChannels::Rgb, why)) {
    fs::remove(temp, ec);
    fail(error, "cannot write " + file.string() + ": " + why);
    return {};
  }
  const std::string stem = file.stem().string(), ext = file.extension().string();
  for (int n = 1; n < 10000; ++n) {
    const fs::path target = n == 1 ? file : file.parent_path() / fmt::format("{}_{}{}", stem, n, ext);
    if (::link(temp.c_str(), target.c_str()) == 0) {
      fs::remove(temp, ec);
      return target;
    }
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
      // A file system without hard links: rename onto a name that does not exist yet.
      if (fs::exists(target, ec)) continue;
      fs::rename(temp, target, ec);
      if (!ec) return target;
      why = ec.message();
      fs::remove(temp, ec);
      fail(error, "cannot put " + target.string() + " in place: " + why);
      return {};
    }
    if (errno != EEXIST) {
      why = std::strerror(errno);
      fs::remove(temp, ec);
      fail(error, "cannot put " + target.string() + " in place: " + why);
      return {};
    }
  }
  fs::remove(temp, ec);
  fail(error, "cannot put " + file.string() + " in place: every numbered name is taken");
  return {};
}

}  // namespace eng
