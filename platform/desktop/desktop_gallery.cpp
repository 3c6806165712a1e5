// The desktop gallery: the Pictures folder lookup, name cleaning, PNG writing through libpng's
// row API and reading through its simplified API, the box-filter scale, and the pending pick.
#include "platform/desktop/desktop_gallery.h"

#include <fmt/format.h>
#include <png.h>
#include <pwd.h>
#include <spdlog/spdlog.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameBytes = 100;

bool is_png_name(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ext(name.substr(name.size() - 4));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png";
}

fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

struct PngError {
  char message[256] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Encodes the picture as 8-bit RGB, libpng dropping each pixel's fourth byte. libpng reports
// errors by a long jump back to the setjmp here, so this function keeps only plain locals.
// The fastest zlib level: a photo saves about four times faster than at the default level
// for a file some ten per cent larger.
bool encode_rgb_png(FILE* out, const Picture& pic, PngError& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error,
                                            on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    std::snprintf(error.message, sizeof error.message, "out of memory");
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < pic.height; ++y)
    png_write_row(png, pic.rgba.data() + static_cast<size_t>(y) * pic.width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Writes the picture to `path` as PNG and flushes it to the disk.
bool write_rgb_png(const fs::path& path, const Picture& pic, std::string& error) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    error = std::strerror(errno);
    return false;
  }
  PngError png_error;
  bool ok = encode_rgb_png(out, pic, png_error);
  if (!ok) error = png_error.message;
  if (ok && (std::fflush(out) != 0 || fsync(fileno(out)) != 0)) {
    ok = false;
    error = std::strerror(errno);
  }
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  return ok;
}

}  // namespace

std::string clean_name(std::string_view name, std::string_view fallback) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) continue;
    out += c;
  }
  for (size_t at; (at = out.find("..")) != std::string::npos;) out.erase(at, 2);
  out.erase(0, std::min(out.find_first_not_of(" ."), out.size()));
  if (out.size() > kMaxNameBytes) {
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out.empty() ? std::string(fallback) : out;
}

std::optional<fs::path> parse_user_dirs(std::string_view text, const fs::path& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR";
  std::optional<fs::path> found;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::string_view rest(line);
    auto skip_space = [&rest] {
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    };
    auto take = [&rest](std::string_view word) {
      if (!rest.starts_with(word)) return false;
      rest.remove_prefix(word.size());
      return true;
    };
    skip_space();
    if (!take(kKey)) continue;
    skip_space();
    if (!take("=")) continue;
    skip_space();
    if (!take("\"")) continue;
    const bool relative = take("$HOME");
    if (relative ? !(rest.empty() || rest.front() == '/' || rest.front() == '"')
                 : !rest.starts_with('/'))
      continue;
    std::string value;
    bool closed = false;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '"') {
        closed = true;
        break;
      }
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      value += rest[i];
    }
    if (!closed) continue;
    found = relative ? fs::path(home.string() + value) : fs::path(value);  // the last one wins
  }
  return found;
}

fs::path default_pictures_folder() {
  const fs::path home = home_folder();
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  const fs::path config = config_home && config_home[0] == '/' ? fs::path(config_home)
                                                                : home / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    if (auto pictures = parse_user_dirs(text.str(), home)) return *pictures;
  }
  return home / "Pictures";
}

Picture scale_picture(const Picture& pic, int width, int height) {
  Picture out;
  if (pic.empty() || width < 1 || height < 1 ||
      pic.rgba.size() < static_cast<size_t>(pic.width) * pic.height * 4)
    return out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  // Source span [from, to) of each destination column; at least one pixel wide.
  auto span = [](int d, int dst, int src) {
    const int from = static_cast<int>(static_cast<int64_t>(d) * src / dst);
    const int to = static_cast<int>(static_cast<int64_t>(d + 1) * src / dst);
    return std::pair{from, std::max(to, from + 1)};
  };
  std::vector<std::pair<int, int>> columns(width);
  for (int dx = 0; dx < width; ++dx) columns[dx] = span(dx, width, pic.width);
  for (int dy = 0; dy < height; ++dy) {
    const auto [y0, y1] = span(dy, height, pic.height);
    for (int dx = 0; dx < width; ++dx) {
      const auto [x0, x1] = columns[dx];
      uint64_t r = 0, g = 0, b = 0, a = 0;
      for (int y = y0; y < y1; ++y) {
        const uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * pic.width + x0) * 4];
        for (int x = x0; x < x1; ++x, p += 4) {
          r += uint64_t{p[0]} * p[3];
          g += uint64_t{p[1]} * p[3];
          b += uint64_t{p[2]} * p[3];
          a += p[3];
        }
      }
      const uint64_t count = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      uint8_t* q = &out.rgba[(static_cast<size_t>(dy) * width + dx) * 4];
      if (a > 0) {
        q[0] = static_cast<uint8_t>((r + a / 2) / a);
        q[1] = static_cast<uint8_t>((g + a / 2) / a);
        q[2] = static_cast<uint8_t>((b + a / 2) / a);
      }
      q[3] = static_cast<uint8_t>((a + count / 2) / count);
    }
  }
  return out;
}

DesktopGallery::DesktopGallery(fs::path base)
    : base_(base.empty() ? default_pictures_folder() : std::move(base)) {
  std::error_code ec;
  if (auto absolute = fs::absolute(base_, ec); !ec) base_ = std::move(absolute);
}

std::string DesktopGallery::save_png(std::string_view album, std::string_view file,
                                     const Picture& pic) {
  const fs::path folder = base_ / clean_name(album, "Album");
  std::string name = clean_name(file, "picture");
  if (!is_png_name(name)) name += ".png";
  const fs::path target = folder / name;
  if (pic.empty() || pic.rgba.size() < static_cast<size_t>(pic.width) * pic.height * 4) {
    spdlog::error("gallery: not saving {}: the picture is empty or its pixels are missing",
                  target.string());
    return {};
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    spdlog::error("gallery: cannot make the album folder {}: {}", folder.string(), ec.message());
    return {};
  }
  const fs::path temp = folder / fmt::format(".{}.{}.tmp", name, getpid());
  std::string error;
  if (!write_rgb_png(temp, pic, error)) {
    spdlog::error("gallery: cannot write {}: {}", target.string(), error);
    fs::remove(temp, ec);
    return {};
  }
  fs::rename(temp, target, ec);
  if (ec) {
    spdlog::error("gallery: cannot put {} in place: {}", target.string(), ec.message());
    fs::remove(temp, ec);
    return {};
  }
  return target.string();
}

std::optional<Picture> DesktopGallery::load_picture(std::string_view path_text, int max_size) {
  const fs::path path{std::string(path_text)};
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    spdlog::warn("gallery: cannot load {}: no such file", path.string());
    return std::nullopt;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    spdlog::warn("gallery: cannot load {}: not a PNG picture, or its header is damaged ({})",
                 path.string(), image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  const uint64_t pixels = uint64_t{image.width} * image.height;
  if (pixels == 0 || pixels > kMaxPixels) {
    spdlog::warn("gallery: cannot load {}: {} x {} pixels is too large", path.string(),
                 image.width, image.height);
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  Picture pic;
  try {
    pic.rgba.resize(PNG_IMAGE_SIZE(image));
  } catch (const std::bad_alloc&) {
    spdlog::warn("gallery: cannot load {}: out of memory", path.string());
    png_image_free(&image);
    return std::nullopt;
  }
  if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr)) {
    spdlog::warn("gallery: cannot load {}: damaged or truncated ({})", path.string(),
                 image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  pic.width = static_cast<int>(image.width);
  pic.height = static_cast<int>(image.height);
  png_image_free(&image);

  const int longest = std::max(pic.width, pic.height);
  if (max_size <= 0 || longest <= max_size) return pic;
  const double scale = static_cast<double>(max_size) / longest;
  const int width = std::clamp(static_cast<int>(std::lround(pic.width * scale)), 1, max_size);
  const int height = std::clamp(static_cast<int>(std::lround(pic.height * scale)), 1, max_size);
  return scale_picture(pic, width, height);
}

void DesktopGallery::pick_picture(std::function<void(std::string)> done) {
  auto waiting = std::move(pending_pick_);
  pending_pick_ = std::move(done);
  if (waiting) {
    spdlog::info("gallery: a new pick replaces the one still waiting; that one is cancelled");
    waiting({});
  }
}

void DesktopGallery::answer_pick(std::string path_or_empty) {
  if (!pending_pick_) {
    spdlog::warn("gallery: no picture pick is waiting for an answer");
    return;
  }
  auto done = std::move(pending_pick_);
  pending_pick_ = nullptr;
  done(std::move(path_or_empty));
}

std::vector<std::string> DesktopGallery::list_pictures() const {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::vector<fs::path> folders{base_};
  for (size_t i = 0; i < folders.size(); ++i) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folders[i], ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.starts_with('.')) continue;
      std::error_code entry_ec;
      if (it->is_regular_file(entry_ec) && is_png_name(name)) {
        found.emplace_back(it->last_write_time(entry_ec), it->path().string());
      } else if (i == 0 && it->is_directory(entry_ec)) {
        folders.push_back(it->path());  // an album, one level down only
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (auto& [time, path] : found) paths.push_back(std::move(path));
  return paths;
}

}  // namespace eng
