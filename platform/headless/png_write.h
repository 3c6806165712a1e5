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
//  [ ] No file name cleaning: callers that take names from scenes clean them first.
#pragma once
#include <filesystem>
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

}  // namespace eng
