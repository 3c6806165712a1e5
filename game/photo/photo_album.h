// PhotoAlbum: the pictures this game saved in its gallery album (GameName), newest first, as
// a grid of thumbnails and one at a time with next and previous, wrapping at both ends. The
// list comes from the gallery service each time the album is enabled; that is also when it
// asks for an interstitial. An empty album shows the Empty node instead of a grid.
//
// Thumbnails (and the picture on show) load off the frame loop through the gallery's
// load_picture, a few at once, and are shown on the first frame after they are ready; a
// picture that will not load shows Placeholder_sp and writes a log line. On screens more than
// 1000 pixels wide a cell is 45 % of the screen width by 35 % of its height (whole pixels);
// on smaller screens it keeps the authored size of Cell.
#pragma once
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/services/services.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

namespace salon {

class PhotoAlbum : public eng::Component {
  ENG_COMPONENT(PhotoAlbum)
 public:
  static constexpr int kThumbSize = 320;   // longest side of a thumbnail, pixels
  static constexpr int kViewSize = 1024;   // longest side of the picture on show
  static constexpr size_t kLoadsAtOnce = 3;

  std::string GameName;              // the album
  eng::Ref<eng::Node> GridPanel;     // the grid view
  eng::Ref<eng::ScrollView> Scroll;  // scrolls Grid
  eng::Ref<eng::Node> Grid;          // holds the cells (pivot at its top)
  eng::Ref<eng::Node> Cell;          // the cell template (inactive): a button with child 0 "Thumb" image
  eng::Ref<eng::Node> Viewer;        // the one-at-a-time view
  eng::Ref<eng::Image> ViewerImage;
  eng::Ref<eng::Text> Counter;       // "2 / 7"
  eng::Ref<eng::Node> Empty;         // shown when the album has no picture
  eng::Sprite Placeholder_sp;        // a picture that will not load
  eng::Sprite Loading_sp;            // a thumbnail still loading
  int columns = 2;
  float gap = 30;                    // between cells, reference pixels

  // The picture on show (-1: the grid), and how many pictures the album lists.
  int current = -1;
  int pictures = 0;  // how many the album lists (scripts)
  int count() const { return static_cast<int>(paths_.size()); }
  const std::vector<std::string>& paths() const { return paths_; }
  int broken_count() const;
  int ready_count() const;
  // Pixels held for the pictures shown (thumbnails and the one on show), in RGBA bytes.
  size_t picture_bytes();

  void Refresh();           // reads the album again and rebuilds the grid
  void Open(int i);         // shows picture i alone
  void ShowGrid();
  void NextPicture();       // wraps from the last to the first
  void PreviousPicture();   // wraps from the first to the last
  void FinishLoads();       // waits for every load started (scripts want the same frames every run)

  void on_enable() override;
  void on_update() override;
  void on_destroy() override;
  static void reflect(eng::TypeBuilder<PhotoAlbum>& t);

 private:
  enum class State { Waiting, Loading, Ready, Broken };
  struct Entry {
    State state = State::Waiting;
    eng::Ref<eng::Image> thumb;
    std::string sprite;  // in the sprite catalogue once ready
    eng::Vec2 box;       // the thumbnail's room in its cell
  };
  struct Load {
    int index;  // -1: the picture on show
    std::string path;
    std::future<std::optional<eng::Picture>> picture;
  };
  void clear();
  void build_cells();
  eng::Vec2 cell_size();
  void start_loads();
  void finish(Load& load);
  void show_current();
  void fit(eng::Image& img, eng::Vec2 box, eng::Vec2i pic);
  std::string sprite_name(int index) const;

  std::vector<std::string> paths_;
  std::vector<Entry> entries_;
  std::vector<eng::Ref<eng::Node>> cells_;
  std::vector<Load> loads_;
  eng::Vec2 view_box_;
  std::string view_sprite_;
  int view_index_ = -1;  // the picture the view sprite holds
};

}  // namespace salon
