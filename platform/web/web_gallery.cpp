/*
 * Keeps pictures in a DesktopGallery and adds the browser's steps around it. Both ways of saving
 * end alike: once the album returns a path, the folder is flushed and the picture offered as a
 * download. A pick spans two calls, with pending_ holding its callback from pick_picture() until
 * answer_pick() or a newer pick takes it.
 */
#include "platform/web/web_gallery.h"

#include <spdlog/spdlog.h>

#include "platform/web/web_page.h"

namespace eng {

WebGallery::WebGallery(std::filesystem::path album_folder) : album_(std::move(album_folder)) {}

std::string WebGallery::save_png(std::string_view album, std::string_view file, const Picture& pic) {
  std::string path = album_.save_png(album, file, pic);
  if (path.empty()) return path;
  web::flush_saved();
  // The download gets only the last part of the path: "a/b.png" is offered as "b.png".
  web::offer_download(path, std::filesystem::path(path).filename().string());
  return path;
}

namespace {
// The album's own save, flushed to IndexedDB and offered as a download once it is written.
class OfferedSave final : public PictureSave {
 public:
  explicit OfferedSave(std::unique_ptr<PictureSave> inner) : inner_(std::move(inner)) {}
  bool write_rows(const uint8_t* rgba, int rows, size_t pitch) override { return inner_->write_rows(rgba, rows, pitch); }
  std::string finish() override {
    std::string path = inner_->finish();
    // An empty path from the album skips both the flush and the download.
    if (path.empty()) return path;
    web::flush_saved();
    web::offer_download(path, std::filesystem::path(path).filename().string());
    return path;
  }

 private:
  std::unique_ptr<PictureSave> inner_;
};
}  // namespace

std::unique_ptr<PictureSave> WebGallery::begin_png(std::string_view album, std::string_view file, int width,
                                                   int height) {
  return std::make_unique<OfferedSave>(album_.begin_png(album, file, width, height));
}

void WebGallery::pick_picture(std::function<void(std::string)> done) {
  auto waiting = std::move(pending_);
  // Stored before the chooser opens, because without a page object the empty answer comes during
  // that very call.
  pending_ = std::move(done);
  if (waiting) {
    spdlog::info("gallery: a new pick replaces the one still waiting; that one is cancelled");
    waiting({});
  }
  web::open_file_chooser();
}

void WebGallery::answer_pick(std::string path_or_empty) {
  if (!pending_) {
    spdlog::warn("gallery: no picture pick is waiting for an answer");
    return;
  }
  // Taken out and cleared before the call, so a callback that starts another pick does not have
  // its new pending_ wiped afterwards.
  auto done = std::move(pending_);
  pending_ = nullptr;
  done(std::move(path_or_empty));
}

int WebGallery::delete_album(std::string_view album) {
  const int gone = album_.delete_album(album);
  if (gone > 0) web::flush_saved();
  return gone;
}

std::optional<Picture> WebGallery::load_picture(std::string_view path, int max_size) {
  return album_.load_picture(path, max_size);
}

}  // namespace eng
