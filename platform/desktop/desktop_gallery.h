// The desktop gallery: albums are folders under the user's Pictures folder.
//
// Does:
//   [x] find the Pictures folder from the desktop's user-dirs settings
//       ($XDG_CONFIG_HOME or ~/.config, file user-dirs.dirs), else ~/Pictures; --gallery-dir
//       replaces it
//   [x] clean album and file names so that they never leave the gallery folder
//   [x] save 24-bit RGB PNG (alpha dropped), atomically: a temp file in the same folder,
//       flushed to disk, then linked into place; a name already taken (two photos in one
//       second) gets a numeric suffix ("x_2.png"), so a saved picture is never replaced
//   [x] save a band of rows at a time (begin_png), encoded as they come
//   [x] list one album's pictures, newest first (the game's album viewer)
//   [x] load PNG (any bit depth, palette, grey, interlaced), scaled down with a box filter
//       to fit a maximum size, keeping the aspect, a row at a time (a 64-megapixel photo
//       never sits in memory whole); refuse missing, damaged, truncated or absurdly large
//       files, and anything but a plain file (a link, a device), with a log line
//   [x] list only plain files and folders inside the gallery: links are never followed
//   [x] picking: the game's own picker UI shows list_pictures() and answers the pending pick
// Does not:
//   [ ] read JPEG or any format other than PNG
//   [ ] show a system file dialog, or watch the folders for changes
#pragma once
#include <cstdint>
#include <filesystem>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/services.h"
#include "platform/desktop/fitted_png.h"

namespace eng {

class DesktopGallery final : public Gallery {
 public:
  // base empty: the Pictures folder (default_pictures_folder()).
  explicit DesktopGallery(std::filesystem::path base = {});
  const std::filesystem::path& base() const { return base_; }

  std::string save_png(std::string_view album, std::string_view file,
                       const Picture& pic) override;
  // Each band of rows is encoded into the album's temp file as it comes; finish flushes the
  // file to the disk and links it into place as save_png does.
  std::unique_ptr<PictureSave> begin_png(std::string_view album, std::string_view file, int width,
                                         int height) override;
  std::optional<Picture> load_picture(std::string_view path, int max_size) override;
  // The same, stopped early (nullopt, logged as cancelled) once `cancel` is set. Decodes run
  // a row at a time straight to the size asked, and the memory of the decodes running at
  // once is bounded by kDecodeBudget; safe to call from several threads.
  std::optional<Picture> load_picture(std::string_view path, int max_size, const std::atomic<bool>* cancel);
  DecodeBudget& decode_budget() { return *budget_; }

  // Keeps `done` until answer_pick; a pick still waiting is cancelled first (answered "").
  void pick_picture(std::function<void(std::string)> done) override;
  bool picking() const { return static_cast<bool>(pending_pick_); }
  // Completes the waiting pick with a path, or "" for cancel, on the caller's thread.
  // Without a waiting pick it only logs.
  void answer_pick(std::string path_or_empty);
  // Every *.png in the base folder and its album folders, newest first.
  std::vector<std::string> list_pictures() const;
  std::vector<std::string> list_album(std::string_view album) override;
  int delete_album(std::string_view album) override;

  // Pictures with more pixels than this are refused before decoding.
  static constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;
  // Bytes the decodes running at once may hold together (one larger decode runs alone).
  static constexpr size_t kDecodeBudget = 64ull * 1024 * 1024;

 private:
  void sweep_temps(const std::filesystem::path& folder);
  std::set<std::string> swept_;  // album folders already cleared of stale temp files
  std::filesystem::path base_;
  std::unique_ptr<DecodeBudget> budget_ = std::make_unique<DecodeBudget>(kDecodeBudget);
  std::function<void(std::string)> pending_pick_;
};

// A name safe as one path component: no '/', '\\', control characters, "..", leading dots
// or surrounding spaces, at most 100 bytes (never splitting a UTF-8 character). `fallback`
// when nothing is left.
std::string clean_name(std::string_view name, std::string_view fallback);

// The Pictures folder named in a user-dirs.dirs text (XDG_PICTURES_DIR="$HOME/..." or an
// absolute path), nullopt when the text does not name one.
std::optional<std::filesystem::path> parse_user_dirs(std::string_view text,
                                                     const std::filesystem::path& home);

// The user's Pictures folder from the environment and the user-dirs settings.
std::filesystem::path default_pictures_folder();

// Box-filter scale of an RGBA8 picture to width x height (both >= 1), colour weighted by
// alpha so transparent pixels do not darken the edges.
Picture scale_picture(const Picture& pic, int width, int height);

}  // namespace eng
