// Reads a PNG file into an RGBA picture (rows top to bottom): the erasable layers' shapes,
// and the gallery's pictures. Any bit depth, palette, grey or interlaced file is converted.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/services/services.h"

namespace eng {

// nullopt when the file cannot be opened, is not a PNG, is damaged or truncated, has more
// than max_pixels pixels (refused before decoding), or does not fit in memory. *error then
// reads "cannot load <file>: <reason>".
std::optional<Picture> decode_png(const std::filesystem::path& file, std::string* error = nullptr,
                                  size_t max_pixels = 8192u * 8192u);

}  // namespace eng

namespace eng {

// Reads a PNG a band of rows at a time, as RGBA rows top to bottom, so a large picture can
// be decoded over several frames without a decoded copy of the whole of it. Interlaced files
// cannot be read by rows: they are decoded whole when opened and handed out from that copy.
class PngRowReader {
 public:
  PngRowReader() = default;
  ~PngRowReader();
  PngRowReader(const PngRowReader&) = delete;
  PngRowReader& operator=(const PngRowReader&) = delete;

  // Opens the file and reads its header. False when it cannot be opened, is not a PNG, is
  // damaged, or has more than max_pixels pixels; *error then reads "cannot load <file>: ...".
  bool open(const std::filesystem::path& file, std::string* error = nullptr, size_t max_pixels = 8192u * 8192u);
  int width() const { return width_; }
  int height() const { return height_; }
  int rows_read() const { return next_row_; }
  // The file has no alpha channel and no transparent colour: every alpha read is 255.
  bool opaque() const { return opaque_; }
  bool done() const { return next_row_ >= height_; }
  // Reads up to `rows` further rows into out (room for rows * width * 4 bytes). Returns how
  // many were read (0 at the end), or -1 when the file turns out damaged (*error says why;
  // nothing more can be read).
  int read(uint8_t* out, int rows, std::string* error = nullptr);

 private:
  void close();
  struct Png;
  Png* png_ = nullptr;
  std::optional<Picture> whole_;  // an interlaced file, decoded when opened
  std::filesystem::path file_;
  int width_ = 0, height_ = 0, next_row_ = 0;
  bool failed_ = false;
  bool opaque_ = false;
};

}  // namespace eng
