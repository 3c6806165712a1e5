// Reads a PNG file into an RGBA picture (rows top to bottom). Used where the game needs a
// picture's pixels and not only its texture: the erasable layers' shapes.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/services/services.h"

namespace eng {

// nullopt when the file is missing, not a PNG, damaged, or larger than max_pixels; *error
// says why.
std::optional<Picture> decode_png(const std::filesystem::path& file, std::string* error = nullptr,
                                  size_t max_pixels = 8192u * 8192u);

}  // namespace eng
