// WebGallery: pictures in a web browser.
//
//  [x] the game's album is a folder under the page's IndexedDB folder (kept across reloads),
//      written and read as the desktop gallery does (same names, same PNG files)
//  [x] a saved picture is flushed to IndexedDB and offered to the player as a download
//  [x] a pick opens the browser's file chooser; the chosen file is copied into the program's
//      file system (as PNG: the page converts what the browser can decode) and its path
//      answers the pick; a closed chooser answers ""
//  [x] a picture that will not load answers nullopt (the game shows its placeholder)
//  [x] an album is listed and deleted as on the desktop; a deletion is flushed at once
#pragma once
#include <functional>
#include <string>

#include "platform/desktop/desktop_gallery.h"

namespace eng {

class WebGallery final : public Gallery {
 public:
  explicit WebGallery(std::filesystem::path album_folder);

  std::string save_png(std::string_view album, std::string_view file, const Picture& pic) override;
  // Encoded as the rows come, as on the desktop; flushed and offered at finish.
  std::unique_ptr<PictureSave> begin_png(std::string_view album, std::string_view file, int width,
                                         int height) override;
  void pick_picture(std::function<void(std::string)> done) override;
  std::optional<Picture> load_picture(std::string_view path, int max_size) override;
  std::vector<std::string> list_album(std::string_view album) override { return album_.list_album(album); }
  int delete_album(std::string_view album) override;  // then flushed to IndexedDB

  bool picking() const { return static_cast<bool>(pending_); }
  // Answers the waiting pick (the file chooser's answer, or a script's); logs when none waits.
  void answer_pick(std::string path_or_empty);
  // The album's pictures, newest first.
  std::vector<std::string> list_pictures() const { return album_.list_pictures(); }
  DesktopGallery& album() { return album_; }

 private:
  DesktopGallery album_;
  std::function<void(std::string)> pending_;
};

}  // namespace eng
