// PNG writing through libpng's row interface, into a temp file put in place at the end.
#include "platform/headless/png_write.h"

#include <fmt/format.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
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

// libpng reports errors by a long jump back to the setjmp of the function that called it, so
// each of these keeps only plain locals and returns false after a jump.
bool png_start(png_structp png, png_infop info, int width, int height, bool rgb) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_compression_level(png, Z_BEST_SPEED);
  // Each row as the difference from the row above: for screen pictures the file is within a
  // few per cent of what trying every filter on every row gives, at well under half the time.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (rgb) png_set_filler(png, 0, PNG_FILLER_AFTER);  // libpng drops each pixel's fourth byte
  return true;
}

bool png_rows(png_structp png, const uint8_t* rgba, int rows, size_t pitch) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int y = 0; y < rows; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * pitch);
  return true;
}

bool png_end(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, nullptr);
  return true;
}

// A temp name beside the file, hidden from folder listings and unique to this process and
// call, so two writers of the same picture never share one.
fs::path temp_beside(const fs::path& file) {
  static std::atomic<unsigned> count{0};
  return file.parent_path() / fmt::format(".{}.{}-{}.tmp", file.filename().string(), getpid(), count++);
}

// The process id in a temp name made by temp_beside (".NAME.PID-N.tmp"), or 0.
pid_t temp_owner(const std::string& name) {
  if (name.size() < 8 || name.front() != '.' || !name.ends_with(".tmp")) return 0;
  const std::string stem = name.substr(0, name.size() - 4);
  const size_t dash = stem.rfind('-'), dot = stem.rfind('.', dash == std::string::npos ? dash : dash - 1);
  if (dash == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 >= dash) return 0;
  for (size_t i = dot + 1; i < stem.size(); ++i)
    if (i != dash && (stem[i] < '0' || stem[i] > '9')) return 0;
  if (dash + 1 >= stem.size()) return 0;
  errno = 0;
  const long pid = std::strtol(stem.c_str() + dot + 1, nullptr, 10);
  return errno == 0 && pid > 0 && pid <= 0x3fffffff ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

int remove_stale_temps(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const pid_t owner = temp_owner(it->path().filename().string());
    if (owner == 0 || owner == getpid()) continue;
    std::error_code entry_ec;
    if (!fs::is_regular_file(it->symlink_status(entry_ec))) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // its writer may still be at work
    if (fs::remove(it->path(), entry_ec)) ++removed;
  }
  return removed;
}

struct PngRowWriter::State {
  fs::path file, temp;
  int width = 0, height = 0, rows = 0;
  bool rgb = true;
  PngOutput out;
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool failed = false, finished = false;
  std::string error;

  // Stops the write for good: libpng and the file closed, the temp file removed.
  void stop(std::string why) {
    if (png) png_destroy_write_struct(&png, &info);
    png = nullptr, info = nullptr;
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
    if (!temp.empty()) {
      std::error_code ec;
      fs::remove(temp, ec);
      temp.clear();
    }
    if (!failed && !why.empty()) error = std::move(why);
    failed = failed || !error.empty();
  }
};

PngRowWriter::PngRowWriter(fs::path file, int width, int height, PngChannels channels) : s_(std::make_unique<State>()) {
  State& s = *s_;
  s.file = std::move(file);
  s.width = width, s.height = height, s.rgb = channels == PngChannels::Rgb;
  if (width <= 0 || height <= 0) {
    s.stop("not writing " + s.file.string() + ": the picture is empty or its pixels are missing");
    return;
  }
  std::error_code ec;
  if (s.file.has_parent_path()) fs::create_directories(s.file.parent_path(), ec);
  if (ec) {
    s.stop("cannot make the folder " + s.file.parent_path().string() + ": " + ec.message());
    return;
  }
  s.temp = temp_beside(s.file);
  s.out.file = std::fopen(s.temp.c_str(), "wb");
  if (!s.out.file) {
    const std::string why = std::strerror(errno);
    s.temp.clear();  // nothing was made
    s.stop("cannot write " + s.file.string() + ": " + why);
    return;
  }
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.out, on_png_error, on_png_warning);
  s.info = s.png ? png_create_info_struct(s.png) : nullptr;
  if (!s.info) {
    s.stop("cannot write " + s.file.string() + ": out of memory");
    return;
  }
  png_set_write_fn(s.png, &s.out, on_png_write, on_png_flush);
  if (!png_start(s.png, s.info, width, height, s.rgb)) s.stop("cannot write " + s.file.string() + ": " + s.out.message);
}

PngRowWriter::~PngRowWriter() {
  if (!s_->finished) s_->stop({});
}

bool PngRowWriter::ok() const { return !s_->failed; }
const std::string& PngRowWriter::error() const { return s_->error; }
int PngRowWriter::rows_written() const { return s_->rows; }

bool PngRowWriter::write_rows(const uint8_t* rgba, int rows, size_t pitch) {
  State& s = *s_;
  if (s.failed || s.finished || !s.png) return false;
  rows = std::min(rows, s.height - s.rows);
  if (rows <= 0) return true;
  if (!png_rows(s.png, rgba, rows, pitch)) {
    s.stop("cannot write " + s.file.string() + ": " + s.out.message);
    return false;
  }
  s.rows += rows;
  return true;
}

bool PngRowWriter::end_file() {
  State& s = *s_;
  if (s.failed || s.finished || !s.png) return false;
  if (s.rows < s.height) {
    s.stop(fmt::format("cannot write {}: {} of its {} rows were given", s.file.string(), s.rows, s.height));
    return false;
  }
  if (!png_end(s.png)) {
    s.stop("cannot write " + s.file.string() + ": " + s.out.message);
    return false;
  }
  png_destroy_write_struct(&s.png, &s.info);
  s.png = nullptr, s.info = nullptr;
  if (std::fflush(s.out.file) != 0 || fsync(fileno(s.out.file)) != 0) {
    s.stop("cannot write " + s.file.string() + ": " + std::strerror(errno));
    return false;
  }
  const int closed = std::fclose(s.out.file);
  s.out.file = nullptr;
  if (closed != 0) {
    s.stop("cannot write " + s.file.string() + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool PngRowWriter::finish_replace() {
  if (!end_file()) return false;
  State& s = *s_;
  std::error_code ec;
  fs::rename(s.temp, s.file, ec);
  if (ec) {
    s.stop("cannot put " + s.file.string() + " in place: " + ec.message());
    return false;
  }
  s.temp.clear();
  s.finished = true;
  return true;
}

fs::path PngRowWriter::finish_new() {
  if (!end_file()) return {};
  State& s = *s_;
  std::error_code ec;
  const std::string stem = s.file.stem().string(), ext = s.file.extension().string();
  for (int n = 1; n < 10000; ++n) {
    const fs::path target = n == 1 ? s.file : s.file.parent_path() / fmt::format("{}_{}{}", stem, n, ext);
    if (::link(s.temp.c_str(), target.c_str()) == 0) {
      fs::remove(s.temp, ec);
      s.temp.clear();
      s.finished = true;
      return target;
    }
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
      // A file system without hard links: rename onto a name that does not exist yet.
      if (fs::exists(target, ec)) continue;
      fs::rename(s.temp, target, ec);
      if (ec) {
        s.stop("cannot put " + target.string() + " in place: " + ec.message());
        return {};
      }
      s.temp.clear();
      s.finished = true;
      return target;
    }
    if (errno != EEXIST) {
      s.stop("cannot put " + target.string() + " in place: " + std::strerror(errno));
      return {};
    }
  }
  s.stop("cannot put " + s.file.string() + " in place: every numbered name is taken");
  return {};
}

namespace {
bool has_pixels(const Picture& pic) {
  return !pic.empty() && pic.rgba.size() >= static_cast<size_t>(pic.width) * pic.height * 4;
}
}  // namespace

bool write_png(const Picture& pic, const fs::path& file, PngChannels channels, std::string* error) {
  if (!has_pixels(pic))
    return fail(error, "not writing " + file.string() + ": the picture is empty or its pixels are missing");
  PngRowWriter w(file, pic.width, pic.height, channels);
  w.write_rows(pic.rgba.data(), pic.height, static_cast<size_t>(pic.width) * 4);
  if (w.finish_replace()) return true;
  return fail(error, w.error());
}

fs::path write_png_new(const Picture& pic, const fs::path& file, PngChannels channels, std::string* error) {
  if (!has_pixels(pic)) {
    fail(error, "not writing " + file.string() + ": the picture is empty or its pixels are missing");
    return {};
  }
  PngRowWriter w(file, pic.width, pic.height, channels);
  w.write_rows(pic.rgba.data(), pic.height, static_cast<size_t>(pic.width) * 4);
  fs::path written = w.finish_new();
  if (written.empty()) fail(error, w.error());
  return written;
}

}  // namespace eng
