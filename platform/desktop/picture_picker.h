// The picture picker on the desktop: the game's own full-screen list that answers a pick
// waiting in the desktop gallery.
//
// It is ordinary nodes kept across loads (built by attach) on a canvas of its own, sorted
// above every canvas of the game (the grown-ups' corner sits at 900) and below the
// advertisement panel (1000), so that an advertisement asked for while a picture is being
// chosen shows in front and can be closed; the parental gate (10000) stays above both. It is
// drawn in the world's render step and pressed through the world's input dispatch, so a
// script's `tap /PicturePicker/Screen/Panel/Cancel` meets it exactly as a player's press does.
//
//   /PicturePicker                      Canvas, and the panel that follows the gallery
//     Screen                            shown while a pick waits
//       Dim                             darkens the game and takes every press around the panel
//       Panel/Title                     "Choose a picture"
//       Panel/Well                      the grid's backing
//       Panel/Grid                      ClipRect + ScrollView: the scrolled, clipped window
//         List/Tile<i>                  Button: tile i (thumbnail Thumb, file name Name,
//                                       "Cannot open" Note on a picture that will not load)
//       Panel/Empty                     "No pictures yet"
//       Panel/ScrollBar                 where the window sits in the whole list
//       Panel/Cancel                    Button, label "Cancel"
//
// Does:
//   [x] follows the gallery: opens when a pick waits (reading the list once, newest first),
//       closes when the pick is answered, by the player, a script or anyone else
//   [x] a grid of thumbnails with their file names, three columns on a phone (more on a
//       tablet), scrolled by dragging (with a glide after a fling), cut at the grid's edges;
//       "No pictures yet" when the gallery is empty
//   [x] each thumbnail a run-time picture of the sprite catalogue (load_picture(path, 200)),
//       loaded once as its tile comes into view, a few at once on worker threads (a full-size
//       photo takes tens of milliseconds), shown on the first frame after it has loaded;
//       scripts and tests have each frame wait for the loads it started, so their frames are
//       the same every run
//   [x] decodes straight to the thumbnail's size a row at a time, within the gallery's memory
//       budget for decodes; closing (Cancel, a pick, an answer from elsewhere) does not wait:
//       the loads still running are told to stop and their pictures dropped
//   [x] a picture that will not load is a placeholder tile ("Cannot open" under a crossed
//       frame, over its file name) and a log line; a tap there chooses nothing (logged)
//   [x] a tap on a tile (press and release on it without dragging) answers the pick with its
//       path; Cancel answers ""; choose() and cancel() press those same buttons
//   [x] gives every thumbnail back to the catalogue (and its texture to the renderer) when it
//       closes, and when it is destroyed while it shows
// Does not:
//   [ ] see a pick replaced by a new one while it shows (the list stays as it was read)
//   [ ] watch the folders, or scroll by the mouse wheel or keys
#pragma once
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/services/services.h"

namespace eng {

class DesktopGallery;
class World;
class Node;
class Image;
class Text;
class Button;
class ScrollView;

class PicturePicker {
 public:
  static constexpr int kThumbnailSize = 200;  // longest side of a loaded thumbnail, pixels
  static constexpr size_t kLoadsAtOnce = 3;   // thumbnails loading at the same time at most
  static constexpr int kSortOrder = 950;      // its canvas: above the game's, below the ads'

  // Where everything sits for a canvas of `canvas` reference pixels and `count` pictures, in
  // the canvas's units with the origin at its centre. Tiles are placed in the list, whose
  // top edge is the grid's while it is not scrolled.
  struct Layout {
    RectF panel, title, grid, cancel;
    int columns = 1;
    float cell = 0;    // a tile's width
    float tile_h = 0;  // a tile's height: its thumbnail's well over its file name's line
    float gap = 0;     // between tiles
    float content_h = 0;  // the whole list
    float max_scroll = 0;

    // Tile `index` in the list's own space (x from the list's centre, y from its top edge
    // down: all tops are <= 0).
    RectF tile(int index) const;
    // The square well of a tile's thumbnail, in the tile's space (origin at its centre).
    RectF well() const;
  };
  static Layout layout(Vec2 canvas, int count);

  enum class Thumb { Waiting, Loading, Ready, Broken };
  struct Tile {
    std::string path;    // as listed by the gallery
    std::string name;    // its file name as shown, on one or two lines
    Thumb thumb = Thumb::Waiting;
    std::string sprite;  // the thumbnail's name in the sprite catalogue, once Ready
    Vec2i size;          // of the thumbnail
  };

  // The gallery's load_picture runs on worker threads: it must keep no state between calls.
  explicit PicturePicker(DesktopGallery& gallery);
  ~PicturePicker();  // stops the loads still running and waits for them to end
  PicturePicker(const PicturePicker&) = delete;
  PicturePicker& operator=(const PicturePicker&) = delete;

  // Builds the picker's nodes in `world` (kept across loads, hidden until a pick waits).
  void attach(World& world);

  // Whether a pick waits (the picker shows).
  bool showing();
  // The pictures as listed when the picker opened, newest first; empty while closed.
  const std::vector<Tile>& tiles();
  // How far the list has been scrolled up, in the canvas's units (0: its top shows).
  float scroll() const;
  // Where everything sits now (the layout it was built with when it opened).
  const Layout& current_layout() const { return layout_; }
  // Each frame waits for the thumbnails it started (scripts, tests); otherwise a thumbnail
  // shows on the first frame after it has loaded.
  void set_wait_for_thumbnails(bool wait) { wait_for_thumbnails_ = wait; }

  // Presses tile `index`'s button (a placeholder's too: its path is the answer, so a script
  // can hand the game a picture that will not load); false (logged) when no pick waits or
  // there is no such tile.
  bool choose(int index);
  // Presses Cancel (answers ""); false (logged) when no pick waits.
  bool cancel();

  // Once a frame, from the picker's own component: follows the gallery, starts the loads of
  // the tiles in view, shows the thumbnails that have loaded, moves the scroll bar.
  void update();

  // ---- the nodes (null before attach, and while closed for the tiles) ----------------------
  Node* root() const;
  Node* cancel_button() const;
  Node* tile_node(int index) const;
  ScrollView* scroll_view() const;

 private:
  struct TileNodes {
    Ref<Node> node;
    Ref<Image> back, thumb;
    Ref<Text> name;
    Ref<Node> note;
    Ref<Button> button;
  };

  void sync();  // opens or closes to match the gallery
  void open();
  void close();  // drops the loads and the thumbnails and hides the nodes
  void answer(std::string path);
  void clicked(size_t index);
  void build_tiles();  // places the tiles of tiles_ for layout_
  TileNodes& tile_nodes(size_t index);  // made on first use
  void place_thumb(size_t index);       // the thumbnail's picture and box for its state
  void start_load(size_t index);
  void finish_loads(bool wait);  // shows the loaded thumbnails; all of them when waiting
  void show_thumbnail(size_t index, const std::optional<Picture>& pic);
  void drop_finished();          // forgets the dropped loads that have ended
  void release_thumbnails();
  bool in_view(size_t index) const;
  Vec2 canvas_size() const;
  World* world() const;

  DesktopGallery& gallery_;
  bool open_ = false;
  int opened_ = 0;  // how many times it opened: thumbnails of each list have their own names
  std::vector<Tile> tiles_;
  Layout layout_;
  struct Load {
    size_t tile;
    std::future<std::optional<Picture>> picture;
    std::shared_ptr<std::atomic<bool>> cancel;
  };
  std::vector<Load> loads_;    // running or done, not shown yet
  std::vector<Load> dropped_;  // of a closed list: told to stop, ended or not
  bool wait_for_thumbnails_ = false;

  Ref<Node> root_, screen_, panel_, title_, well_, grid_, list_, empty_, bar_, cancel_;
  Ref<ScrollView> scroll_;
  std::vector<TileNodes> tile_nodes_;  // a pool: the tiles of the list now, then spares
  float bar_scroll_ = -1;              // the scroll the bar was placed for
};

// A file name cut to at most max_bytes (never inside a UTF-8 character), ending in "..."
// when it was cut.
std::string short_name(const std::string& name, size_t max_bytes);
// A file name on at most two lines of line_bytes each: broken after a separator ('_', '-',
// '.', ' ') when one falls in the second half of the first line, the rest cut by short_name.
std::string name_lines(const std::string& name, size_t line_bytes);

}  // namespace eng
