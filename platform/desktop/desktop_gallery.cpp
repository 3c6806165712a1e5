// The desktop gallery: the Pictures folder lookup, name cleaning, saving and loading through
// the shared PNG writer and reader, the box-filter scale, and the pending pick.
#include "platform/desktop/desktop_gallery.h"

#include <pwd.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/utf8.h"
#include "engine/ui/png_decode.h"
#include "platform/headless/png_write.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Saves, lists, loads and deletes PNG pictures in album folders below one base folder, either the
// one passed in or the user's Pictures folder. Album names go through clean_name wherever a path
// is built, so saving, listing and deleting reach the same folder for the same name. A save first
// sweeps the folder's leftovers, then hands its pixels to the PNG writer, whole or row by row.
// Picking stands apart: pick_picture stores a callback, and answer_pick later calls it with a path
// or an empty string.
constexpr size_t kMaxNameBytes = 100;

// Compares the last four bytes without regard to case, so "A.PNG" counts. The unsigned char in the
// conversion matters, as tolower is undefined for negative values.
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
  // pw_dir points into the local buffer, so it is copied into the returned path while the buffer
  // still exists.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

// The order of the steps matters. Separators and control bytes go first, because removing them can
// bring two dots together: "./.x" becomes "..x", and the next step then makes it "x". The length
// is cut before trailing spaces are trimmed, since the cut can leave a space at the end.
std::string clean_name(std::string_view name, std::string_view fallback) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) continue;
    out += c;
  }
  // Repeats until no pair is left: "a...b" becomes "a.b" and "a....b" becomes "ab".
  for (size_t at; (at = out.find("..")) != std::string::npos;) out.erase(at, 2);
  // With only spaces and dots the search returns npos, which min turns into the full length, so
  // all of it is erased. Dropping leading dots also keeps saved names from being hidden, which the
  // lists skip.
  out.erase(0, std::min(out.find_first_not_of(" ."), out.size()));
  if (out.size() > kMaxNameBytes) {
    // Steps back over UTF-8 continuation bytes so that no character is split. If a three-byte
    // character takes bytes 98 to 100, the cut moves from 100 to 98.
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  // If nothing but spaces is left, npos + 1 wraps to 0 and the whole text is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out.empty() ? std::string(fallback) : out;
}

// Accepts lines of the form XDG_PICTURES_DIR="$HOME/..." or ="/..." and passes over anything else,
// including relative paths and values without a closing quote. The result is empty when no line
// fits.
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
    // Asking for the equals sign right after the key also turns away longer keys that merely begin
    // with it.
    if (!take("=")) continue;
    skip_space();
    if (!take("\"")) continue;
    // After $HOME only a slash or the closing quote makes sense; "$HOMEX/a" would name another
    // variable. An empty rest gets through here and is dropped below as unclosed.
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
      // A backslash makes the next character literal, so an escaped quote does not end the value.
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      value += rest[i];
    }
    if (!closed) continue;
    // Joined as text because value begins with a slash: with the path operator an absolute right
    // side would replace home. Home "/h" and "$HOME/Pics" give "/h/Pics".
    found = relative ? fs::path(home.string() + value) : fs::path(value);  // the last one wins
  }
  return found;
}

fs::path default_pictures_folder() {
  const fs::path home = home_folder();
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as is an unset or empty one.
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

// Each destination pixel is the average of the block of source pixels it covers. An empty picture
// comes back for sizes below 1 or when the source holds fewer bytes than its size calls for.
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
    // Neighbouring spans meet without gaps when shrinking: 5 pixels to 2 gives [0, 2) and [2, 5).
    // When enlarging 2 to 4, the first span would be [0, 0) and is widened to [0, 1). The product
    // is taken in 64 bits so that large sizes do not overflow.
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
          // Colours are weighted by alpha so that clear pixels do not tint the result. One opaque
          // red pixel beside a clear one gives red 65025 / 255 = 255, with alpha (255 + 1) / 2 =
          // 128.
          r += uint64_t{p[0]} * p[3];
          g += uint64_t{p[1]} * p[3];
          b += uint64_t{p[2]} * p[3];
          a += p[3];
        }
      }
      const uint64_t count = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      uint8_t* q = &out.rgba[(static_cast<size_t>(dy) * width + dx) * 4];
      // A fully clear block keeps the zeros from resize and avoids a division by zero.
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
  // If the absolute path cannot be worked out, the base stays as it was given.
  if (auto absolute = fs::absolute(base_, ec); !ec) base_ = std::move(absolute);
}

// What a game killed in the middle of a save left in the album: the first save of a run
// into a folder clears it.
void DesktopGallery::sweep_temps(const fs::path& folder) {
  // insert reports false for a folder already in the set, so later saves there skip the scan.
  if (!swept_.insert(folder.string()).second) return;
  if (const int n = remove_stale_temps(folder); n > 0)
    spdlog::info("gallery: removed {} unfinished picture file{} left in {} by a game that closed while saving", n,
                 n == 1 ? "" : "s", printable_name(folder.string()));
}

std::string DesktopGallery::save_png(std::string_view album, std::string_view file,
                                     const Picture& pic) {
  const fs::path folder = base_ / clean_name(album, "Album");
  std::string name = clean_name(file, "picture");
  // Added after cleaning, so a name whose ending was lost in the cut gets it back; the result can
  // then reach 104 bytes.
  if (!is_png_name(name)) name += ".png";
  const fs::path target = folder / name;
  sweep_temps(folder);
  std::string error;
  const fs::path written = write_png_new(pic, target, PngChannels::Rgb, &error);
  if (written.empty()) {
    spdlog::error("gallery: {}", printable_name(error));
    return {};
  }
  // The path returned is the one the writer reports, which callers should use instead of building
  // it from the name they asked for. An empty string means the save failed.
  return written.string();
}

namespace {
// The row by row counterpart of save_png. It owns its writer and holds nothing of the gallery;
// finish gives the final path, or an empty string after logging the error.
class PngFileSave final : public PictureSave {
 public:
  PngFileSave(const fs::path& target, int width, int height) : writer_(target, width, height, PngChannels::Rgb) {}
  bool write_rows(const uint8_t* rgba, int rows, size_t pitch) override { return writer_.write_rows(rgba, rows, pitch); }
  std::string finish() override {
    const fs::path written = writer_.finish_new();
    if (written.empty()) spdlog::error("gallery: {}", printable_name(writer_.error()));
    return written.string();
  }
  bool finishes_off_thread() const override { return true; }  // its own file, and the log

 private:
  PngRowWriter writer_;
};
}  // namespace

std::unique_ptr<PictureSave> DesktopGallery::begin_png(std::string_view album, std::string_view file, int width,
                                                       int height) {
  std::string name = clean_name(file, "picture");
  if (!is_png_name(name)) name += ".png";
  const fs::path folder = base_ / clean_name(album, "Album");
  // Swept before the writer for this save is created, as in save_png.
  sweep_temps(folder);
  return std::make_unique<PngFileSave>(folder / name, width, height);
}

std::optional<Picture> DesktopGallery::load_picture(std::string_view path, int max_size) {
  return load_picture(path, max_size, nullptr);
}

std::optional<Picture> DesktopGallery::load_picture(std::string_view path_text, int max_size,
                                                    const std::atomic<bool>* cancel) {
  const fs::path path{std::string(path_text)};
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link is refused even when it leads to a
  // picture, as are folders, devices and missing files.
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular) {
    spdlog::warn("gallery: cannot load {}: no such file (or not a plain file)", printable_name(path.string()));
    return std::nullopt;
  }
  std::string error;
  std::optional<Picture> pic = decode_png_fitted(path, {max_size, kMaxPixels, budget_.get(), cancel}, &error);
  if (!pic) {
    // A cancelled load is an expected end, so it is logged as information and not as a warning.
    if (cancel && cancel->load()) spdlog::info("gallery: {}", printable_name(error));
    else spdlog::warn("gallery: {}", printable_name(error));
  }
  return pic;
}

void DesktopGallery::pick_picture(std::function<void(std::string)> done) {
  auto waiting = std::move(pending_pick_);
  // The new callback is in place before the old one is told of its cancellation, so a pick started
  // from within the old callback is not overwritten here.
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
  // Taken out and cleared before the call, so the callback may start another pick at once.
  auto done = std::move(pending_pick_);
  pending_pick_ = nullptr;
  done(std::move(path_or_empty));
}

std::vector<std::string> DesktopGallery::list_pictures() const {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::vector<fs::path> folders{base_};
  // Albums found in the base are appended while the loop runs. It goes by index because push_back
  // can move the vector's elements.
  for (size_t i = 0; i < folders.size(); ++i) {
    std::error_code ec;
    // An unreadable folder ends its own inner loop through ec, and the remaining folders are still
    // listed.
    for (auto it = fs::directory_iterator(folders[i], ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.starts_with('.')) continue;
      // What the entry is itself: a link is never followed, so nothing outside the gallery
      // (another folder, the gallery again, a device or /proc) is listed.
      std::error_code entry_ec;
      const fs::file_type type = it->symlink_status(entry_ec).type();
      if (type == fs::file_type::regular && is_png_name(name)) {
        // If the time cannot be read, the library returns the smallest time value, which sorts the
        // picture last.
        found.emplace_back(it->last_write_time(entry_ec), it->path().string());
      } else if (i == 0 && type == fs::file_type::directory) {
        folders.push_back(it->path());  // an album, one level down only
      }
    }
  }
  // Newest first; pictures of one moment (a file system with coarse times) by name, later
  // names first, as list_album orders them.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second > b.second;
  });
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (auto& [time, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::vector<std::string> DesktopGallery::list_album(std::string_view album) {
  const fs::path folder = base_ / clean_name(album, "Album");
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::error_code ec;
  // A missing or unreadable album sets ec and yields an empty list.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code entry_ec;
    // The album's own pictures: plain PNG files, never what a link points at.
    if (name.starts_with('.') || !is_png_name(name) || !fs::is_regular_file(it->symlink_status(entry_ec))) continue;
    found.emplace_back(it->last_write_time(entry_ec), it->path().string());
  }
  // Newest first; pictures of one moment by name, later names ("x_2") first.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second > b.second;
  });
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (auto& [time, path] : found) paths.push_back(std::move(path));
  return paths;
}

// Removes the pictures but leaves the folder and other files. Returns the number removed, 0 if
// there is no such folder, and -1 if it is not a folder, cannot be read, or had failures and no
// success. Three removed and one failed gives 3.
int DesktopGallery::delete_album(std::string_view album) {
  const fs::path folder = base_ / clean_name(album, "Album");
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return 0;
  // A link standing in the album's place is not followed and counts as no folder.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) {
    spdlog::warn("gallery: {} is not an album folder; nothing deleted", folder.string());
    return -1;
  }
  int removed = 0;
  bool failed = false;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code entry_ec;
    // Only the album's own pictures: regular PNG files, never what a link points at.
    if (!is_png_name(name) || !fs::is_regular_file(it->symlink_status(entry_ec))) continue;
    // remove gives false without an error when the file is already gone, which counts neither as
    // removed nor as failed.
    if (fs::remove(it->path(), entry_ec)) {
      ++removed;
    } else if (entry_ec) {
      spdlog::warn("gallery: cannot delete {}: {}", it->path().string(), entry_ec.message());
      failed = true;
    }
  }
  // A listing that broke off gives -1 even if some pictures were already removed.
  if (ec) {
    spdlog::warn("gallery: cannot read {}: {}", folder.string(), ec.message());
    return -1;
  }
  return failed && removed == 0 ? -1 : removed;
}

}  // namespace eng
