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
