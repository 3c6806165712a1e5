// DecodeAhead: the first scene's pictures decoded on a worker thread while the window, its
// renderer and the progress store open, so the first frame only has to upload them.
//
// What it does
//  [x] Reads the scene index and the first scene's file (SceneLibrary::first_sprites) on the
//      worker, then decodes each picture the scene shows at once, in the file's order, into
//      a surface the renderer takes as it stands (a picture with no see-through texel as
//      RGB888, drawn without blending; others as RGBA32), so the upload is a plain copy.
//      The worker uses libpng alone, no SDL_image, whose start-up is not thread-safe.
//  [x] take(name) hands a decoded picture over: it waits for one the worker is decoding,
//      and gives null at once for one it has not started (the caller decodes it itself; the
//      worker then skips it) or will never decode (not in its list, or it failed to decode:
//      the caller's own load says why).
//  [x] stop() (after the first frame): the worker ends after the picture in hand, what was
//      not taken is freed, and take() gives null from then on. Nothing the game draws later
//      comes from here: every other picture loads on first use.
//  [ ] Not in the browser build, which starts no worker threads.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace eng {

class DecodeAhead {
 public:
  // Starts the worker on the scenes and art under assets_dir.
  explicit DecodeAhead(std::filesystem::path assets_dir);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // The decoded picture of sprite `name`, now owned by the caller; null when there is none.
  SDL_Surface* take(std::string_view name);
  void stop();
  // The names the worker found to decode (known once it has read the scene; for tests).
  std::vector<std::string> planned();
  // Waits for the worker to end (tests).
  void wait();

 private:
  enum class Stage { waiting, decoding, done, taken };
  struct Entry {
    Stage stage = Stage::waiting;
    SDL_Surface* surface = nullptr;  // done: null when it did not decode
  };
  void work();

  std::filesystem::path assets_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool listed_ = false;  // the worker has read the scene (entries_ is complete)
  bool stopped_ = false;
  std::vector<std::string> order_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::thread worker_;
};

}  // namespace eng
