// The services the engine and the game reach through their base class, never as globals.
// Interfaces only: engine/services/ and platform/ implement them; tests/support/game_world.h
// puts test-friendly ones together.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

// Persistent key-value store of 32-bit ints and strings. No cache above it: a read always
// sees the latest write. Reading an absent key (or a key holding the other type) gives 0 or
// "". A write replaces the key whatever type it held.
class ProgressStore {
 public:
  virtual ~ProgressStore() = default;
  virtual int32_t get_int(std::string_view key) = 0;
  virtual void set_int(std::string_view key, int32_t value) = 0;
  virtual std::string get_string(std::string_view key) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual void remove(std::string_view key) = 0;  // absent key: nothing happens
  virtual bool has(std::string_view key) = 0;     // for tools and scripts; the game never asks
  virtual std::vector<std::string> keys() = 0;    // sorted

  // The writes of one action (a purchase: the balance and the unlock flag) land together or
  // not at all. Scopes nest: only the outermost commit writes. Reads inside a transaction see
  // its own writes. Use StoreTransaction rather than calling these directly.
  virtual void begin_transaction() {}
  virtual bool commit_transaction() { return true; }  // false: nothing of it was kept (logged)
  virtual void rollback_transaction() {}

  // A moment when no player waits on the store (a scene change): a store that keeps a
  // journal folds it into its file here rather than inside a write.
  virtual void checkpoint() {}
  // True when the journal has grown so far that it should be folded at the end of this
  // frame rather than wait for the next scene change.
  virtual bool checkpoint_due() { return false; }
};

// One action's writes as a scope: commit() keeps them; a scope left without commit() (an
// early return, an exception) rolls them back.
class StoreTransaction {
 public:
  explicit StoreTransaction(ProgressStore& store) : store_(&store) { store_->begin_transaction(); }
  ~StoreTransaction() {
    if (store_) store_->rollback_transaction();
  }
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;
  // True when the writes are kept; false when the store refused them (and they are gone).
  bool commit() {
    if (!store_) return false;
    ProgressStore* s = store_;
    store_ = nullptr;
    return s->commit_transaction();
  }

 private:
  ProgressStore* store_;
};

using SysSeconds = std::chrono::sys_seconds;

// UTC and local wall clock. Settable in tests and scripts.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual SysSeconds utc_now() = 0;
  virtual std::chrono::seconds local_offset() = 0;  // local = utc + offset
  SysSeconds local_now() { return utc_now() + local_offset(); }
};

// General date-time text ("12/18/2024 8:32:05 AM"), written and read in one fixed culture.
class Culture {
 public:
  virtual ~Culture() = default;
  virtual std::string format_general(SysSeconds t) = 0;
  virtual std::optional<SysSeconds> parse_general(std::string_view text) = 0;  // nullopt: no parse
};

class Random {
 public:
  virtual ~Random() = default;
  virtual int range_int(int min, int max_exclusive) = 0;  // max <= min gives min
  virtual float range_float(float min, float max_inclusive) = 0;
  // Hue, saturation and value each uniform over 0..1, alpha 1.
  virtual Color color() = 0;
  // A separate generator of doubles in [0, 1), seeded with the given value.
  virtual std::function<double()> seeded_doubles(int seed) = 0;
};

using ClipId = int;    // 0 = no clip
using VoiceId = int64_t;  // 0 = no voice

// Sound playback. Clips are named by their file stem under the sounds folder.
class AudioService {
 public:
  virtual ~AudioService() = default;
  virtual ClipId load_clip(std::string_view name) = 0;  // 0 when it cannot be loaded (logged)
  virtual std::string clip_name(ClipId clip) = 0;
  virtual float clip_length(ClipId clip) = 0;  // seconds
  virtual VoiceId play(ClipId clip, bool loop, float volume, bool muted) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual bool is_playing(VoiceId voice) = 0;
  virtual void set_muted(VoiceId voice, bool muted) = 0;
  // Game time moves on; silent audio ends its voices by it. Real audio ignores it.
  virtual void advance(double /*dt*/) {}
};

// Advertisements. Interstitials are fire-and-forget; a rewarded video calls back once, on the
// frame loop, after the reward is earned, or never when no video is ready.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual void show_interstitial() = 0;
  // Whether an interstitial would show now; the loading screen promises one only then.
  virtual bool interstitial_ready() { return true; }
  // Whether an advertisement covers the game now (a phone's game waits behind it).
  virtual bool covering() { return false; }
  virtual bool rewarded_ready() = 0;
  virtual void show_rewarded(std::function<void()> on_reward) = 0;
  virtual int interstitials_requested() = 0;
  virtual int rewarded_requested() = 0;
};

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual bool reachable() = 0;
};

// RGBA8 picture, rows top to bottom.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0; }
};

// One picture handed to the gallery a band of rows at a time, so that a photo's save can be
// spread over several frames. Dropped before finish(), it leaves nothing in the gallery.
class PictureSave {
 public:
  virtual ~PictureSave() = default;
  // The next `rows` rows (top to bottom), each width x 4 bytes of RGBA, `pitch` bytes after
  // the one before. False once the save has failed (later rows are ignored; finish says so).
  virtual bool write_rows(const uint8_t* rgba, int rows, size_t pitch) = 0;
  // After the last row: the path written, as save_png returns it; empty on failure (logged).
  virtual std::string finish() = 0;
  // Whether finish() may run on another thread than the rows were written on (it touches
  // nothing but this save's own file), so that a caller can keep the disk's flush out of its
  // frame.
  virtual bool finishes_off_thread() const { return false; }
};

class Gallery {
 public:
  virtual ~Gallery() = default;
  // Saves as 24-bit RGB PNG; album and file are cleaned of separators and "..". Never
  // replaces a saved picture: a name already taken gets a numeric suffix before ".png".
  // Returns the path written, or empty on failure (logged).
  virtual std::string save_png(std::string_view album, std::string_view file, const Picture& pic) = 0;
  // The same save given a band of rows at a time. A gallery that cannot write as the rows
  // come keeps them and calls save_png once they are all there (this default).
  virtual std::unique_ptr<PictureSave> begin_png(std::string_view album, std::string_view file, int width, int height);
  // Lets the player pick a picture; calls back with its path, or empty when cancelled.
  virtual void pick_picture(std::function<void(std::string)> done) = 0;
  // Loads and scales down to fit max_size (<= 0: no limit). nullopt when it cannot be loaded.
  virtual std::optional<Picture> load_picture(std::string_view path, int max_size) = 0;
  // The pictures saved in one album (album cleaned as in save_png), newest first. A gallery
  // that cannot list its albums gives none.
  virtual std::vector<std::string> list_album(std::string_view /*album*/) { return {}; }
  // Deletes the pictures (PNG files) of one album, album cleaned as in save_png; nothing
  // else in the folder is touched. How many went, or -1 when the album could not be read.
  virtual int delete_album(std::string_view /*album*/) { return 0; }
};

// The gallery's save of rows kept until the last one came: one save_png at finish.
class KeptRowsSave final : public PictureSave {
 public:
  KeptRowsSave(Gallery& gallery, std::string_view album, std::string_view file, int width, int height)
      : gallery_(gallery), album_(album), file_(file) {
    pic_.width = width > 0 ? width : 0;
    pic_.height = height > 0 ? height : 0;
    pic_.rgba.reserve(static_cast<size_t>(pic_.width) * pic_.height * 4);
  }
  bool write_rows(const uint8_t* rgba, int rows, size_t pitch) override {
    const size_t row = static_cast<size_t>(pic_.width) * 4;
    for (int y = 0; y < rows && pic_.rgba.size() < row * pic_.height; ++y)
      pic_.rgba.insert(pic_.rgba.end(), rgba + y * pitch, rgba + y * pitch + row);
    return true;
  }
  std::string finish() override {
    // Rows missing: the picture is not whole, and the gallery is told so (it refuses it).
    if (pic_.rgba.size() < static_cast<size_t>(pic_.width) * pic_.height * 4) pic_.height = 0;
    return gallery_.save_png(album_, file_, pic_);
  }

 private:
  Gallery& gallery_;
  std::string album_, file_;
  Picture pic_;
};

inline std::unique_ptr<PictureSave> Gallery::begin_png(std::string_view album, std::string_view file, int width,
                                                       int height) {
  return std::make_unique<KeptRowsSave>(*this, album, file, width, height);
}

class Permissions {
 public:
  virtual ~Permissions() = default;
  virtual bool granted(std::string_view permission) = 0;
  virtual void request(std::string_view permission, std::function<void(bool)> done) = 0;
};

using TextureId = int;  // 0 = none

struct TextDraw {
  std::string_view text;     // valid for the draw call only
  float font_px = 40;        // screen pixels
  Color color;
  Vec2 corners[4];           // screen pixels, origin bottom-left: bl, br, tr, tl of the box
  int align_h = 1;           // 0 left, 1 centre, 2 right
  int align_v = 1;           // 0 top, 1 middle, 2 bottom
  bool bold = false;
};

// Draws the frame. Screen coordinates have their origin at the bottom-left, in pixels.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual Vec2i screen_size() = 0;
  virtual TextureId load_texture(std::string_view sprite_name) = 0;  // 0 when missing (logged)
  virtual TextureId create_texture(int width, int height) = 0;       // RGBA, updatable
  virtual void update_texture(TextureId tex, RectI region, const uint8_t* rgba, int pitch_bytes) = 0;
  virtual void destroy_texture(TextureId tex) = 0;
  virtual Vec2i texture_size(TextureId tex) = 0;
  virtual void begin_frame(Color clear) = 0;
  // A textured quad: corners bl, br, tr, tl in screen pixels, uv in 0..1 (v down).
  virtual void draw_quad(TextureId tex, const Vec2 corners[4], const Vec2 uv[4], Color color) = 0;
  virtual void draw_text(const TextDraw& text) = 0;
  // Cuts the quads and texts drawn after it to `box` (screen pixels, origin bottom-left)
  // until the next call or the end of the frame; null: nothing is cut. A renderer that
  // draws nothing has nothing to cut and may ignore it.
  virtual void set_clip(const RectF* /*box*/) {}
  virtual void end_frame() = 0;
  virtual Picture read_screen() = 0;  // the last frame drawn
  // Frames begun so far (each begin_frame counts one), and the frame in which a texture was
  // last drawn, or made when it has not been drawn since. The sprite catalog gives back the
  // pictures that have not been drawn for a while by these. A renderer that keeps no count
  // answers 0 to both, so no texture of it ever looks unused.
  virtual uint64_t frames_begun() { return 0; }
  virtual uint64_t last_drawn(TextureId /*tex*/) { return 0; }
  // Forgets what was kept to draw text quickly (rendered lines, open fonts); a text drawn
  // later is rendered again. Called at a scene change, so the old scene's texts go with it.
  virtual void release_cached_text() {}
};

}  // namespace eng
