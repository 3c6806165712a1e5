// DecodeAhead: a worker decoding the first scene's pictures, handed over one by one.
#include "platform/sdl/decode_ahead.h"

#include <cstring>
#include <optional>

#include "engine/scene/scene_library.h"
#include "engine/ui/png_decode.h"

namespace eng {

namespace {
// The picture as the renderer will want it: RGB888 when every texel is opaque (drawn without
// blending, and the layout every renderer takes without converting), else RGBA32.
SDL_Surface* decode(const std::filesystem::path& file) {
  std::optional<Picture> pic = decode_png(file);
  if (!pic || pic->empty()) return nullptr;
  const int w = pic->width, h = pic->height;
  const uint8_t* px = pic->rgba.data();
  bool opaque = true;
  // Alpha is every fourth byte, from index 3; the scan ends at the first texel that is not 255.
  for (size_t i = 3; opaque && i < pic->rgba.size(); i += 4) opaque = px[i] == 255;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = px + static_cast<size_t>(y) * w * 4;
    // Rows are placed by the surface's own pitch, which may be larger than w * 4, so the picture
    // is not copied as one block.
    auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    if (!opaque) {
      // RGBA32 names the byte order in memory, the same as the picture's, so a row needs no
      // conversion.
      std::memcpy(to, from, static_cast<size_t>(w) * 4);
      continue;
    }
    auto* row = reinterpret_cast<uint32_t*>(to);
    for (int x = 0; x < w; ++x, from += 4)
      row[x] = 0xff000000u | (uint32_t{from[0]} << 16) | (uint32_t{from[1]} << 8) | from[2];
  }
  return surface;
}
}  // namespace

DecodeAhead::DecodeAhead(std::filesystem::path assets_dir) : assets_(std::move(assets_dir)) {
  worker_ = std::thread([this] {
    work();
    SDL_TLSCleanup();  // SDL keeps per-thread data (its error text) for threads it did not start
  });
}

DecodeAhead::~DecodeAhead() {
  // Stopping first keeps the join short: the worker ends after the picture in hand instead of
  // decoding the whole list.
  stop();
  wait();
}

void DecodeAhead::wait() {
  if (worker_.joinable()) worker_.join();
}

void DecodeAhead::work() {
  SceneLibrary scenes(assets_ / "scenes", assets_ / "prefabs");
  scenes.load_index();
  std::vector<std::string> names;
  if (!scenes.names().empty()) names = scenes.first_sprites(scenes.names().front());
  {
    std::lock_guard lock(mutex_);
    // A name listed twice gets one entry; on its second turn the loop below finds it past waiting
    // and skips it. No entry is added or erased after this block, so references into the map stay
    // valid while the lock is released.
    for (auto& name : names) entries_.try_emplace(name);
    order_ = names;
    listed_ = true;
  }
  changed_.notify_all();
  for (const std::string& name : names) {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      Entry& e = entries_.find(name)->second;
      if (e.stage != Stage::waiting) continue;  // the game asked first and loads it itself
      e.stage = Stage::decoding;
    }
    // Decoded without the lock, so take() for other names and stop() need not wait for it.
    SDL_Surface* surface = decode(assets_ / "art" / (name + ".png"));
    {
      std::lock_guard lock(mutex_);
      // stop() leaves a picture that is being decoded to the worker, which frees it here.
      if (stopped_) {
        SDL_FreeSurface(surface);
        entries_.find(name)->second.stage = Stage::taken;
      } else {
        Entry& e = entries_.find(name)->second;
        e.surface = surface;
        // Set even when the surface is null, so a take() waiting for a failed picture wakes and
        // returns null.
        e.stage = Stage::done;
      }
    }
    changed_.notify_all();
  }
}

SDL_Surface* DecodeAhead::take(std::string_view name) {
  std::unique_lock lock(mutex_);
  // Until the list is published, a missing name could still turn out to be planned.
  changed_.wait(lock, [this] { return listed_ || stopped_; });
  if (stopped_) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  if (e.stage == Stage::waiting) {
    // Claims the picture for the caller; the worker sees the stage is no longer waiting and does
    // not decode it a second time.
    e.stage = Stage::taken;
    return nullptr;
  }
  // If stop() comes during this wait, the worker marks the entry taken when its decode ends, and
  // the caller gets null.
  changed_.wait(lock, [&] { return e.stage != Stage::decoding; });
  if (e.stage != Stage::done) return nullptr;
  e.stage = Stage::taken;
  // Ownership moves to the caller; stop() frees only entries still marked done.
  return std::exchange(e.surface, nullptr);
}

void DecodeAhead::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (auto& [name, e] : entries_) {
      if (e.stage == Stage::done) SDL_FreeSurface(std::exchange(e.surface, nullptr));
      // Entries being decoded keep their stage, because the worker still has a surface to free and
      // a waiting take() to release.
      if (e.stage != Stage::decoding) e.stage = Stage::taken;
    }
  }
  // Also wakes callers of take() and planned() that are still waiting for the list.
  changed_.notify_all();
}

std::vector<std::string> DecodeAhead::planned() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return listed_ || stopped_; });
  return order_;
}

}  // namespace eng
