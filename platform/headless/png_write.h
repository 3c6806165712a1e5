// Writes a Picture to a PNG file with libpng: the automation language's `screenshot FILE`,
// the gallery's saved photos, and anything else that needs a picture on disk.
//
// What it does
//  [x] 24-bit RGB (alpha dropped) or 32-bit RGBA, rows streamed from the picture as they are
//      (no packed copy), at zlib's fastest level: a photo saves about four times faster than
//      at the default level for a file some ten per cent larger.
//  [x] Creates missing parent folders; writes a hidden temp file in the same folder, flushes
//      it to the disk and renames it over the file, so a failed or interrupted write never
//      leaves half a picture under the real name (an existing file is replaced whole).
//  [x] Failures (empty picture, folder not writable, disk full) return false and say why.
//  [x] PngRowWriter: the same file written a band of rows at a time (a photo saved over
//      several frames); dropped before it is finished, it leaves nothing behind.
//  [ ] No file name cleaning: callers that take names from scenes clean them first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/services.h"

namespace eng {

enum class PngChannels { Rgb, Rgba };

bool write_png(const Picture& picture, const std::filesystem::path& file, PngChannels channels = PngChannels::Rgb,
               std::string* error = nullptr);

// Like write_png, but never replaces a file: when `file` exists the picture goes under the
// first free name with a numeric suffix before the extension ("a.png", "a_2.png", "a_3.png").
// The temp file is linked into place, which fails rather than replaces, so two writers of
// the same name at once both keep their pictures. Returns the path written, empty on failure.
std::filesystem::path write_png_new(const Picture& picture, const std::filesystem::path& file,
                                    PngChannels channels = PngChannels::Rgb, std::string* error = nullptr);

// Removes the hidden temp files that writers of a process no longer running left in
// `folder` (a game killed while it saved a picture); those of running processes stay.
// Returns how many went.
int remove_stale_temps(const std::filesystem::path& folder);

// A PNG of width x height written a band of rows at a time (top to bottom) into a hidden
// temp file beside `file`, then flushed to the disk and put in place by one of the finishes.
// The folder is made and the temp file opened when it is made; a failure there, or in any
// later step (a full disk, an I/O error), makes every later call return false and error()
// say why. Dropped before a finish succeeds, it removes its temp file.
class PngRowWriter {
 public:
  PngRowWriter(std::filesystem::path file, int width, int height, PngChannels channels = PngChannels::Rgb);
  ~PngRowWriter();
  PngRowWriter(const PngRowWriter&) = delete;
  PngRowWriter& operator=(const PngRowWriter&) = delete;

  bool ok() const;
  const std::string& error() const;
  int rows_written() const;
  // The next `rows` rows of RGBA pixels, each `pitch` bytes after the one before. Rows past
  // the picture's height are ignored. False once the write has failed.
  bool write_rows(const uint8_t* rgba, int rows, size_t pitch);
  // After the last row: under the file's name, replacing a file of that name (write_png).
  bool finish_replace();
  // After the last row: under the first free name (write_png_new); empty on failure.
  std::filesystem::path finish_new();

 private:
  struct State;
  bool end_file();  // the PNG's end, flush, sync, close
  std::unique_ptr<State> s_;
};

}  // namespace eng
