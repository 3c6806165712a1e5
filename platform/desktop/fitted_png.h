// Decoding a PNG straight to the size it is shown at, a row at a time, so a photo of 64
// megapixels never sits in memory whole: the gallery's thumbnails and picked pictures.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "engine/services/services.h"

namespace eng {

// Bounds the memory of the decodes running at once: a decode waits until what it needs fits
// beside the others (one that needs more than the whole budget runs alone). Thread-safe.
class DecodeBudget {
 public:
  explicit DecodeBudget(size_t bytes) : limit_(bytes) {}
  // Waits for room for `bytes`; false (without taking any) when `cancel` was set meanwhile.
  bool acquire(size_t bytes, const std::atomic<bool>* cancel);
  void release(size_t bytes);
  size_t in_use() const;
  size_t peak() const;  // the most in use at once so far

 private:
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  size_t limit_, in_use_ = 0, peak_ = 0;
};

struct FittedDecode {
  int max_size = 0;               // longest side of the result; <= 0: the file's own size
  uint64_t max_pixels = 0;        // larger files are refused before decoding
  DecodeBudget* budget = nullptr;  // optional
  const std::atomic<bool>* cancel = nullptr;  // optional: stops the decode between rows
};

// The picture scaled down (box filter weighted by alpha, the same pixels as scale_picture of
// the whole picture) to fit opts.max_size, keeping its aspect; never scaled up. Memory: a row
// of the file and the result, except for interlaced files, which are read whole (and count
// whole against the budget). nullopt with *error "cannot load <file>: <reason>" when the
// file is missing, not a PNG, damaged, truncated, too large, or the decode was cancelled.
std::optional<Picture> decode_png_fitted(const std::filesystem::path& file, const FittedDecode& opts,
                                         std::string* error = nullptr);

// The size that `width` x `height` scales down to for a longest side of max_size.
Vec2i fitted_size(int width, int height, int max_size);

}  // namespace eng
