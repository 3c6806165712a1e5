// The picture picker on the desktop: the game's own full-screen list that answers a pick
// waiting in the desktop gallery, drawn over the game like the advertisement panel.
//
// Does:
//   [x] follows the gallery: opens when a pick waits (reading the list once, newest first),
//       closes when the pick is answered, by the player, a script or anyone else
//   [x] a dimmed screen, a panel titled "Choose a picture", the pictures as a grid of
//       thumbnails with their file names, scrolled by dragging, and a Cancel button;
//       "No pictures yet" when the gallery is empty
//   [x] thumbnails loaded once each with load_picture(path, 200) as their tiles come into
//       view, a few at once on worker threads (a full-size photo takes tens of milliseconds),
//       and uploaded as textures on the drawing thread; scripts and tests have each draw
//       wait for the loads it started, so their frames are the same every run
//   [x] decodes straight to the thumbnail's size a row at a time, within the gallery's
//       memory budget for decodes; closing (Cancel, a pick, an answer from elsewhere) does
//       not wait: the loads still running are told to stop and their pictures dropped
//   [x] a picture that will not load is a placeholder tile ("Cannot open" over its file
//       name) and a log line
//   [x] a tap (press and release on the same tile without dragging) answers the pick with
//       the tile's path; a tap on Cancel answers ""; a tap on a placeholder answers nothing
//   [x] takes every press while it shows; releases all its textures when it closes
//   [x] layout and hit tests without a renderer (layout(), Layout::tile_at)
// Does not:
//   [ ] see a pick replaced by a new one while it shows (the list stays as it was read)
//   [ ] watch the folders, scroll by the mouse wheel or keys, or fling
//   [ ] tell pointers apart: the latest press is the one followed
// The renderer it draws with must outlive it (it gives its textures back when destroyed).
#pragma once
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/services/services.h"
#include "platform/desktop/overlay_draw.h"

namespace eng {

class DesktopGallery;

class PicturePicker {
 public:
  static constexpr int kThumbnailSize = 200;  // longest side of a loaded thumbnail, pixels
  static constexpr size_t kLoadsAtOnce = 3;   // thumbnails loading at the same time at most
  static constexpr float kDragSlop = 12;      // screen pixels a press moves before it scrolls

  using Box = OverlayBox;  // the desktop overlays share one box type (origin bottom-left)

  // The panel on screen for `count` pictures: shared by drawing and the hit tests.
  struct Layout {
    Box panel, title, grid, cancel;  // grid: the scrolled window onto the tiles
    int columns = 1;
    float cell = 0;    // a tile's width and its thumbnail's side
    float name_h = 0;  // the file name's line under the thumbnail
    float gap = 0;     // between tiles
    float max_scroll = 0;

    float tile_h() const { return cell + name_h; }
    // Tile `index` (thumbnail over name) with the grid scrolled by `scroll` pixels.
    Box tile(int index, float scroll) const;
    Box thumb(const Box& tile) const { return {tile.x, tile.y + name_h, cell, cell}; }
    // The tile under a screen point inside the grid, or -1 (outside, in a gap, past the end).
    int tile_at(Vec2 p, float scroll, int count) const;
  };
  static Layout layout(Vec2i screen, int count);

  enum class Thumb { Waiting, Loading, Ready, Broken };
  struct Tile {
    std::string path;  // as listed by the gallery
    std::string name;  // its file name as shown
    Thumb thumb = Thumb::Waiting;
    TextureId texture = 0;
    Vec2i size;  // of the thumbnail texture
  };

  // The gallery's load_picture runs on worker threads: it must keep no state between calls.
  explicit PicturePicker(DesktopGallery& gallery);
  ~PicturePicker();  // stops the loads still running and waits for them to end
  PicturePicker(const PicturePicker&) = delete;
  PicturePicker& operator=(const PicturePicker&) = delete;

  // Whether a pick waits (the picker shows).
  bool showing();
  // The pictures as listed when the picker opened, newest first; empty while closed.
  const std::vector<Tile>& tiles();
  float scroll() const { return scroll_; }
  // Each draw waits for the thumbnails it started (scripts, tests); otherwise a thumbnail
  // shows on the first draw after it has loaded.
  void set_wait_for_thumbnails(bool wait) { wait_for_thumbnails_ = wait; }

  // Answers the pick with tile `index`'s path (placeholders too); false (logged) when no pick
  // waits or there is no such tile.
  bool choose(int index);
  // Answers the pick with ""; false (logged) when no pick waits.
  bool cancel();

  // Draws the dimmed screen and the panel while a pick waits, loading thumbnails that came
  // into view; call after the game's frame (and the advertisement panel) are drawn.
  void draw(Renderer& renderer, Vec2i screen);
  // While it shows every press is taken (true) and its move and release should follow here;
  // not showing: false, nothing happens.
  bool handle_pointer_down(Vec2 screen_pos, Vec2i screen);
  bool handle_pointer_move(Vec2 screen_pos, Vec2i screen);
  bool handle_pointer_up(Vec2 screen_pos, Vec2i screen);

 private:
  struct Press {
    Vec2 start;
    float scroll_at_start = 0;
    bool dragging = false;
  };

  void sync();  // opens or closes to match the gallery
  void open();
  void close();             // gives the textures back and forgets the list
  void release_textures();  // thumbnails not loaded yet load again on the next draw
  void answer(std::string path);
  void start_load(size_t index);
  void finish_loads(bool wait);  // uploads the loaded thumbnails; all of them when waiting
  void show_thumbnail(Tile& tile, const std::optional<Picture>& pic);  // through renderer_

  DesktopGallery& gallery_;
  bool open_ = false;
  std::vector<Tile> tiles_;
  float scroll_ = 0;
  std::optional<Press> press_;
  struct Load {
    size_t tile;
    std::future<std::optional<Picture>> picture;
    std::shared_ptr<std::atomic<bool>> cancel;
  };
  void drop_finished();  // forgets the dropped loads that have ended
  std::vector<Load> loads_;    // running or done, not shown yet
  std::vector<Load> dropped_;  // of a closed list: told to stop, ended or not
  bool wait_for_thumbnails_ = false;
  Renderer* renderer_ = nullptr;  // the one its textures belong to
  TextureId white_ = 0;
};

// A file name cut to at most max_bytes (never inside a UTF-8 character), ending in "..."
// when it was cut.
std::string short_name(const std::string& name, size_t max_bytes);

}  // namespace eng
