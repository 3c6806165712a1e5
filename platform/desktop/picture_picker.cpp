// The picture picker: its layout, following the gallery's pending pick, the kept nodes it
// shows the pictures with, and the thumbnails loaded off the frame loop.
#include "platform/desktop/picture_picker.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/core/utf8.h"
#include "engine/tree/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite_catalog.h"
#include "engine/ui/text.h"
#include "platform/desktop/desktop_gallery.h"

namespace eng {
namespace {

// Shows the gallery's pictures as a grid while a pick is pending, and answers the pick with the
// chosen path or an empty one. The panel component calls update, which first brings open_ in line
// with the gallery, lays the nodes out again if the canvas changed, then collects finished
// thumbnails and starts loads for tiles in view. Worker threads just decode; nodes and sprites are
// touched by the thread that runs update. tiles_ holds the current pick, while tile_nodes_ is a
// pool kept between picks and may be longer.
constexpr Color kDim{0, 0, 0, 0.7f};
constexpr Color kInk{0.42f, 0.25f, 0.39f, 1};  // the outline colour of the game's art
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kScrollBar{0.42f, 0.25f, 0.39f, 0.45f};
constexpr size_t kLineBytes = 17;  // about what fits on a line under a thumbnail
constexpr Vec2 kFallbackCanvas{1080, 1920};

// The panel's pieces, in the canvas's units.
constexpr float kMargin = 30;        // around the panel
constexpr float kRibbonW = 760, kRibbonH = 150;
constexpr float kCancelW = 440, kCancelH = 144;
constexpr float kSide = 56;          // between the panel's sides and the grid
constexpr float kGap = 24;           // between tiles
constexpr float kWantedCell = 280;   // a tile's width, about
constexpr float kTileShape = 1.26f;  // a tile's height over its width
constexpr float kWellInset = 0.06f;  // of a tile's width, around its thumbnail's well
constexpr float kWellPad = 18;       // the grid's backing beyond the grid

// The largest size of the shape `pic` that fits in `room`.
Vec2 fit(Vec2 room, Vec2i pic) {
  // The tighter side decides: a 300 x 400 picture in a 200 x 200 room gets the scale 0.5 and
  // becomes 150 x 200. The floor of 1 avoids dividing by zero.
  const float scale = std::min(room.x / std::max(1, pic.x), room.y / std::max(1, pic.y));
  return {pic.x * scale, pic.y * scale};
}

Vec2 centre(const RectF& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

Node* box(World& world, Node* parent, const char* name, Vec2 pos, Vec2 size) {
  Node* n = world.create_node(name, parent);
  n->set_local_position({pos.x, pos.y, 0});
  n->set_size(size);
  return n;
}

// The rectangles of the layout start at their bottom-left corner while these nodes are positioned
// by their centre, so this converts. A null node is skipped.
void place(Node* n, const RectF& r) {
  if (!n) return;
  const Vec2 c = centre(r);
  n->set_local_position({c.x, c.y, 0});
  n->set_size({r.w, r.h});
}

// The label takes its parent's size at this moment and does not follow it later; build_tiles
// resizes the title's label for that reason.
Text& label(World& world, Node* parent, const char* name, std::string s, float px, Color c, bool bold) {
  Text& t = box(world, parent, name, {0, 0}, parent->rect().size)->add_component<Text>();
  t.text = std::move(s);
  t.font_size = px;
  t.color = c;
  t.bold = bold;
  return t;
}

// A text filling its node's rectangle.
Text& text_on(Node* n, std::string s, float px, Color c, bool bold) {
  Text& t = n->add_component<Text>();
  t.text = std::move(s);
  t.font_size = px;
  t.color = c;
  t.bold = bold;
  return t;
}

Image& image(Node* n, const char* sprite, Color c = kWhite) {
  Image& img = n->add_component<Image>();
  img.sprite = Sprite{sprite};
  img.color = c;
  return img;
}

}  // namespace

// Runs the picker's frame from inside the world's update step.
class PicturePickerPanel final : public Component {
  ENG_COMPONENT(PicturePickerPanel)
 public:
  PicturePicker* picker = nullptr;
  void on_update() override {
    // The picker's destructor clears this pointer, so an update that still reaches the panel
    // afterwards does nothing.
    if (picker) picker->update();
  }
};

// The dots count towards the limit: "holiday_photo.png" with max_bytes 10 keeps 7 bytes and
// becomes "holiday...". A limit below 3 still returns the three dots.
std::string short_name(const std::string& name, size_t max_bytes) {
  static constexpr std::string_view kMore = "...";
  if (name.size() <= max_bytes) return name;
  // name[cut] is the first byte dropped. While it is a UTF-8 continuation byte the cut moves back,
  // so no character is split.
  size_t cut = max_bytes > kMore.size() ? max_bytes - kMore.size() : 0;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + std::string(kMore);
}

// Breaks a long name into two lines. With 17 bytes a line, "IMG_2024_holiday_beach.png" splits
// after its third underscore into "IMG_2024_holiday_" and "beach.png"; a rest that is still too
// long is shortened by short_name.
std::string name_lines(const std::string& name, size_t line_bytes) {
  if (name.size() <= line_bytes) return name;
  // The first line ends after the last separator that fits, else where the line is full.
  size_t cut = 0;
  for (size_t i = 0; i < line_bytes && i < name.size(); ++i)
    if (name[i] == '_' || name[i] == '-' || name[i] == ' ' || name[i] == '.') cut = i + 1;
  // A separator in the first half would leave a stubby first line and push too much onto the
  // second. With 17 bytes, a cut below 8 is dropped in favour of a full line, moved back to the
  // start of a character.
  if (cut < line_bytes / 2) {
    cut = line_bytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  }
  return name.substr(0, cut) + "\n" + short_name(name.substr(cut), line_bytes);
}

// ---- layout ---------------------------------------------------------------------------------

PicturePicker::Layout PicturePicker::layout(Vec2 canvas, int count) {
  // The floor keeps the widths below positive on a tiny canvas. Coordinates have their origin at
  // the canvas centre, with y upwards.
  const float w = std::max(canvas.x, 400.0f), h = std::max(canvas.y, 600.0f);
  Layout at;
  at.panel = {-w / 2 + kMargin, -h / 2 + kMargin, w - 2 * kMargin, h - 2 * kMargin};
  const float ribbon_w = std::min(kRibbonW, at.panel.w - 80);
  at.title = {-ribbon_w / 2, at.panel.top() - 24 - kRibbonH, ribbon_w, kRibbonH};
  const float cancel_w = std::min(kCancelW, at.panel.w - 80);
  at.cancel = {-cancel_w / 2, at.panel.y + 40, cancel_w, kCancelH};
  // The grid gets the height left between the cancel button and the title. On a 1080 x 1920 canvas
  // it starts at y = -698 and is 908 wide and 1410 high.
  const float grid_y = at.cancel.top() + 48;
  at.grid = {at.panel.x + kSide, grid_y, at.panel.w - 2 * kSide, std::max(0.0f, at.title.y - 44 - grid_y)};

  at.gap = kGap;
  // n tiles have n - 1 gaps, so one gap is added to the width before dividing: (908 + 24) / 304
  // gives 3 columns. The next line then widens the cells to fill the row, here to about 286.7.
  at.columns = std::clamp(static_cast<int>((at.grid.w + at.gap) / (kWantedCell + at.gap)), 2, 6);
  at.cell = std::max(1.0f, (at.grid.w - at.gap * static_cast<float>(at.columns - 1)) / static_cast<float>(at.columns));
  at.tile_h = at.cell * kTileShape;
  // Rounds up, so a part-filled last row counts: 10 pictures in 3 columns take 4 rows.
  const int rows = (std::max(0, count) + at.columns - 1) / at.columns;
  at.content_h = rows > 0 ? static_cast<float>(rows) * at.tile_h + static_cast<float>(rows - 1) * at.gap : 0;
  at.max_scroll = std::max(0.0f, at.content_h - at.grid.h);
  return at;
}

// The tile's place relative to the top centre of the scrolled list, so y is negative and falls row
// by row. With 3 columns, index 4 is column 1 of row 1. columns is at least 2 in a Layout made by
// layout(), which keeps the division valid.
RectF PicturePicker::Layout::tile(int index) const {
  const int column = index % columns, row = index / columns;
  const float top = -static_cast<float>(row) * (tile_h + gap);
  return {-grid.w / 2 + static_cast<float>(column) * (cell + gap), top - tile_h, cell, tile_h};
}

// The square for the thumbnail, measured from the tile's centre rather than from the list as
// tile() is.
RectF PicturePicker::Layout::well() const {
  const float inset = cell * kWellInset, side = cell - 2 * inset;
  return {-cell / 2 + inset, tile_h / 2 - inset - side, side, side};
}

// ---- the nodes ------------------------------------------------------------------------------

PicturePicker::PicturePicker(DesktopGallery& gallery) : gallery_(gallery) {}

PicturePicker::~PicturePicker() {
  // Moves the running loads into dropped_ with their cancel flags set, so the clear that follows
  // covers them as well. They hold a reference to the gallery and have to end before it goes away.
  close();
  dropped_.clear();  // each waits for its load, told to stop, to end
  if (Node* r = root_.get()) {  // the world is still there: its nodes go with it
    if (auto* panel = r->get_component<PicturePickerPanel>()) panel->picker = nullptr;
    r->world().destroy(r);
  }
}

World* PicturePicker::world() const { return root_ ? &root_->world() : nullptr; }

void PicturePicker::attach(World& world) {
  if (root_) return;
  Node* root = world.create_node("PicturePicker");
  root->add_component<Canvas>().sort_order = kSortOrder;
  root->add_component<PicturePickerPanel>().picker = this;
  // A pick may be waiting while the game loads another scene, so the nodes stay.
  world.keep_across_loads(root);
  root_ = Ref<Node>(root);

  Node* screen = world.create_node("Screen", root);
  screen_ = Ref<Node>(screen);
  image(box(world, screen, "Dim", {0, 0}, {4000, 4000}), "white", kDim);  // every press around the panel stops here

  Node* panel = box(world, screen, "Panel", {0, 0}, {1020, 1860});
  image(panel, "picker_panel");
  panel_ = Ref<Node>(panel);

  Node* title = box(world, panel, "Title", {0, 0}, {kRibbonW, kRibbonH});
  image(title, "picker_ribbon");
  label(world, title, "Label", "Choose a picture", 60, kInk, true).node().set_local_position({0, 6, 0});
  title_ = Ref<Node>(title);

  Node* well = box(world, panel, "Well", {0, 0}, {900, 1400});
  image(well, "picker_well");
  well_ = Ref<Node>(well);

  Node* grid = box(world, panel, "Grid", {0, 0}, {900, 1400});
  image(grid, "white", {1, 1, 1, 0});  // drags over the gaps between tiles scroll too
  grid->add_component<ClipRect>();
  ScrollView& scroll = grid->add_component<ScrollView>();
  Node* list = box(world, grid, "List", {0, 700}, {900, 1});
  // The top-centre pivot makes the list grow downwards from its position, which the negative y
  // values of Layout::tile rely on.
  list->set_rect({{900, 1}, {0.5f, 1}});
  scroll.set_content(list);
  grid_ = Ref<Node>(grid);
  list_ = Ref<Node>(list);
  scroll_ = Ref<ScrollView>(&scroll);

  Node* empty = box(world, panel, "Empty", {0, 0}, {800, 200});
  label(world, empty, "Label", "No pictures yet", 56, kInk, false);
  empty_ = Ref<Node>(empty);

  Node* bar = box(world, panel, "ScrollBar", {0, 0}, {10, 100});
  // The bar just shows the position; it takes no presses away from what lies under it.
  image(bar, "white", kScrollBar).raycast_target = false;
  bar_ = Ref<Node>(bar);

  Node* cancel = box(world, panel, "Cancel", {0, 0}, {kCancelW, kCancelH});
  image(cancel, "btn_pill");
  cancel->add_component<Button>().on_click_event.add_listener([this] {
    // A press that arrives after the pick was closed has nothing left to answer.
    if (open_) answer({});
  });
  label(world, cancel, "Label", "Cancel", 58, kWhite, true).node().set_local_position({0, 6, 0});
  cancel_ = Ref<Node>(cancel);

  screen->set_active(false);
  if (open_) open();  // a pick was already waiting: show it now that there are nodes
}

Node* PicturePicker::root() const { return root_.get(); }
Node* PicturePicker::cancel_button() const { return cancel_.get(); }
ScrollView* PicturePicker::scroll_view() const { return scroll_.get(); }

Node* PicturePicker::tile_node(int index) const {
  // Pool nodes beyond the current pick's tiles exist but are hidden, so both sizes are tested.
  if (!open_ || index < 0 || static_cast<size_t>(index) >= tiles_.size() ||
      static_cast<size_t>(index) >= tile_nodes_.size())
    return nullptr;
  return tile_nodes_[static_cast<size_t>(index)].node.get();
}

Vec2 PicturePicker::canvas_size() const {
  Node* r = root_.get();
  if (!r) return kFallbackCanvas;
  if (auto* canvas = r->get_component<Canvas>()) canvas->fit();  // shown mid-frame: today's camera
  const Vec2 size = r->has_rect() ? r->rect().size : Vec2{};
  // Without nodes, or before the canvas has a size, the layout uses the fallback; update lays it
  // out again once the real size gives another panel.
  return size.x > 0 && size.y > 0 ? size : kFallbackCanvas;
}

float PicturePicker::scroll() const {
  const Node* list = list_.get();
  // At rest the list's top sits on the grid's top, at grid.h / 2, and scrolling moves it up. With
  // a grid 1410 high, a list at y = 805 is scrolled by 100.
  return list ? list->local_position().y - layout_.grid.h / 2 : 0.0f;
}

// Makes pool nodes up to `index` on demand. It needs an attached world, and growing the pool can
// move its elements, so a reference from an earlier call must not be kept.
PicturePicker::TileNodes& PicturePicker::tile_nodes(size_t index) {
  while (tile_nodes_.size() <= index) {
    World& w = *world();
    const size_t i = tile_nodes_.size();
    TileNodes t;
    Node* n = box(w, list_.get(), fmt::format("Tile{}", i).c_str(), {0, 0}, {100, 100});
    t.node = Ref<Node>(n);
    t.back = Ref<Image>(&image(n, "picker_tile"));
    Button& button = n->add_component<Button>();
    // The listener keeps the index and not a path, because the same node shows a different picture
    // at the next pick; clicked looks the path up in tiles_.
    button.on_click_event.add_listener([this, i] { clicked(i); });
    t.button = Ref<Button>(&button);
    t.thumb = Ref<Image>(&image(box(w, n, "Thumb", {0, 0}, {100, 100}), "album_loading"));
    t.name = Ref<Text>(&text_on(box(w, n, "Name", {0, 0}, {100, 40}), "", 30, kInk, false));
    Node* note = box(w, n, "Note", {0, 0}, {100, 40});
    text_on(note, "Cannot open", 30, kInk, true);
    t.note = Ref<Node>(note);
    tile_nodes_.push_back(std::move(t));
  }
  return tile_nodes_[index];
}

// Applies layout_ to the nodes and fills the tiles from tiles_. It also returns the list to its
// top, so a change of the canvas loses the scroll position.
void PicturePicker::build_tiles() {
  const Layout& at = layout_;
  if (Node* s = screen_.get()) {
    if (Node* dim = s->find_child("Dim")) {
      const Vec2 c = canvas_size();
      dim->set_size({c.x + 400, c.y + 400});
    }
  }
  place(panel_.get(), {at.panel.x - 10, at.panel.y - 10, at.panel.w + 20, at.panel.h + 20});
  place(title_.get(), at.title);
  if (Node* t = title_.get())
    if (Node* l = t->find_child("Label")) l->set_size({at.title.w - 60, at.title.h});
  place(well_.get(), {at.grid.x - kWellPad, at.grid.y - kWellPad, at.grid.w + 2 * kWellPad, at.grid.h + 2 * kWellPad});
  place(grid_.get(), at.grid);
  place(empty_.get(), at.grid);
  place(cancel_.get(), at.cancel);
  if (Node* e = empty_.get()) e->set_active(tiles_.empty());
  if (Node* list = list_.get()) {
    list->set_rect({{at.grid.w, std::max(1.0f, at.content_h)}, {0.5f, 1}});
    list->set_local_position({0, at.grid.h / 2, 0});
  }
  // A fling left over from before would otherwise carry the freshly placed list away.
  if (ScrollView* s = scroll_.get()) s->stop_movement();

  // The name's room: from above the card's bottom rim up to the well.
  const float rim = at.cell * 0.05f;
  // well().y is measured from the tile's centre, so adding half the tile's height gives the room
  // below the well. For a cell of 286.7 that is about 91.7, less a rim of 14.3, which leaves 77.4
  // for the name.
  const float name_h = at.well().y + at.tile_h / 2 - rim;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    TileNodes& t = tile_nodes(i);
    Node* n = t.node.get();
    place(n, at.tile(static_cast<int>(i)));
    n->set_active(true);
    if (Node* name = t.name ? &t.name->node() : nullptr) {
      name->set_local_position({0, -at.tile_h / 2 + rim + name_h / 2, 0});
      name->set_size({at.cell - 16, name_h});
      t.name->set_text(tiles_[i].name);
      t.name->font_size = std::clamp(at.cell * 0.085f, 20.0f, 30.0f);
    }
    if (Node* note = t.note.get()) {
      const RectF well = at.well();
      note->set_local_position({0, well.y + well.h * 0.12f, 0});
      note->set_size({well.w, well.h * 0.2f});
      if (auto* text = note->get_component<Text>()) text->font_size = std::clamp(at.cell * 0.1f, 22.0f, 34.0f);
    }
    place_thumb(i);
  }
  // Leftover nodes of a longer earlier pick are hidden and kept for reuse.
  for (size_t i = tiles_.size(); i < tile_nodes_.size(); ++i)
    if (Node* n = tile_nodes_[i].node.get()) n->set_active(false);
  // The scroll was just reset to 0, so -1 makes the next update see a change and place the bar for
  // the new content.
  bar_scroll_ = -1;
}

void PicturePicker::place_thumb(size_t index) {
  // Before attach there are tiles but no nodes; build_tiles calls this again for each tile later.
  if (index >= tile_nodes_.size()) return;
  TileNodes& t = tile_nodes_[index];
  const Tile& tile = tiles_[index];
  Image* img = t.thumb.get();
  if (!img) return;
  const RectF well = layout_.well();
  Node& n = img->node();
  Vec2 size{well.w * 0.6f, well.h * 0.6f};
  Vec2 at = centre(well);
  switch (tile.thumb) {
    case Thumb::Ready:
      img->sprite = Sprite{tile.sprite};
      size = fit({well.w, well.h}, tile.size);
      break;
    case Thumb::Broken:
      img->sprite = Sprite{"album_broken"};
      // The broken picture is smaller and sits higher, leaving the lower part of the well to the
      // "Cannot open" note.
      size = fit({well.w * 0.7f, well.h * 0.62f}, {300, 400});
      at.y += well.h * 0.1f;
      break;
    case Thumb::Waiting:
    case Thumb::Loading: img->sprite = Sprite{"album_loading"}; break;
  }
  n.set_local_position({at.x, at.y, 0});
  n.set_size(size);
  if (Node* note = t.note.get()) note->set_active(tile.thumb == Thumb::Broken);
}

// ---- following the gallery ------------------------------------------------------------------

void PicturePicker::drop_finished() {
  // The future of a std::async task waits in its destructor for the task to end. Erasing just the
  // ready ones keeps this from stalling the frame.
  std::erase_if(dropped_, [](Load& load) {
    return load.picture.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

// Makes the picker follow the gallery: a new pick opens it, and a pick answered by other code
// closes it. The public queries call this first, so they are right even between frames.
void PicturePicker::sync() {
  drop_finished();
  if (gallery_.picking() == open_) return;
  if (open_) close();
  else open();
}

void PicturePicker::open() {
  open_ = true;
  // Goes into the sprite names, so a thumbnail of this pick cannot share a name with one of the
  // last.
  ++opened_;
  tiles_.clear();
  for (std::string& path : gallery_.list_pictures()) {
    Tile tile;
    // Has to come before the next statement, which moves the path away.
    tile.name = name_lines(std::filesystem::path(path).filename().string(), kLineBytes);
    tile.path = std::move(path);
    tiles_.push_back(std::move(tile));
  }
  // Also worked out without nodes, from the fallback size; attach calls open again when a pick is
  // already waiting.
  layout_ = layout(canvas_size(), static_cast<int>(tiles_.size()));
  if (root_) {
    build_tiles();
    if (Node* s = screen_.get()) s->set_active(true);
  }
  spdlog::info("picture picker: {} pictures to choose from", tiles_.size());
}

void PicturePicker::release_thumbnails() {
  World* w = world();
  for (size_t i = 0; i < tiles_.size(); ++i) {
    Tile& tile = tiles_[i];
    // The node is switched to the placeholder first, so it does not name a sprite that the next
    // step removes.
    if (i < tile_nodes_.size())
      if (Image* img = tile_nodes_[i].thumb.get()) img->sprite = Sprite{"album_loading"};
    if (!tile.sprite.empty() && w) w->sprites().remove_picture(tile.sprite);
    tile.sprite.clear();
    // The pixels are gone, so the tile would have to load again to be shown.
    if (tile.thumb == Thumb::Ready) tile.thumb = Thumb::Waiting;
  }
}

void PicturePicker::close() {
  // No waiting here: a load still running stops at its next rows and its picture is dropped.
  for (Load& load : loads_) {
    load.cancel->store(true);
    // Keeping the future in dropped_ puts off its blocking destructor; drop_finished erases it
    // once the load has ended.
    dropped_.push_back(std::move(load));
  }
  loads_.clear();
  release_thumbnails();
  tiles_.clear();
  open_ = false;
  if (Node* s = screen_.get()) s->set_active(false);
}

// The path is taken by value because callers pass one out of tiles_, and close empties tiles_
// before the gallery is answered.
void PicturePicker::answer(std::string path) {
  close();  // first: the answer's callback may start the next pick at once
  gallery_.answer_pick(std::move(path));
}

void PicturePicker::clicked(size_t index) {
  if (!open_ || index >= tiles_.size()) return;
  const Tile& tile = tiles_[index];
  // A picture that failed to load cannot be picked by pressing it; the pick stays open for another
  // choice.
  if (tile.thumb == Thumb::Broken) {
    spdlog::info("picture picker: {} cannot be opened; it is not chosen", printable_name(tile.path));
    return;
  }
  answer(tile.path);
}

bool PicturePicker::showing() {
  sync();
  return open_;
}

const std::vector<PicturePicker::Tile>& PicturePicker::tiles() {
  sync();
  return tiles_;
}

// Chooses a tile from code by pressing its button, so the choice takes the same way as a player's
// press. False means that nothing was waiting or the index was out of range.
bool PicturePicker::choose(int index) {
  sync();
  if (!open_) {
    spdlog::warn("picture picker: no picture pick is waiting");
    return false;
  }
  if (index < 0 || static_cast<size_t>(index) >= tiles_.size()) {
    spdlog::warn("picture picker: no picture {} (there are {})", index, tiles_.size());
    return false;
  }
  const size_t i = static_cast<size_t>(index);
  Button* button = i < tile_nodes_.size() ? tile_nodes_[i].button.get() : nullptr;
  if (tiles_[i].thumb != Thumb::Broken && button) button->press();
  // A press that worked has closed the picker by now, so open_ prevents a second answer. If it is
  // still open, tiles_ is untouched and the index still holds.
  if (open_) answer(tiles_[i].path);  // a placeholder, or no nodes to press
  return true;
}

bool PicturePicker::cancel() {
  sync();
  if (!open_) {
    spdlog::warn("picture picker: no picture pick is waiting");
    return false;
  }
  if (Node* c = cancel_.get())
    if (auto* button = c->get_component<Button>()) button->press();
  // Reached when there was no button or the press did not answer, for instance before attach.
  if (open_) answer({});
  return true;
}

// ---- the frame ------------------------------------------------------------------------------

bool PicturePicker::in_view(size_t index) const {
  const RectF t = layout_.tile(static_cast<int>(index));
  const float s = scroll();
  // In the list's coordinates the window reaches from -s down to -s - grid.h: scrolled by 100 with
  // a height of 1410, from -100 to -1510. A tile that is partly inside counts.
  return t.top() > -s - layout_.grid.h && t.y < -s;
}

void PicturePicker::update() {
  sync();
  if (!open_ || !root_) return;
  const Vec2 canvas = canvas_size();
  const Layout fresh = layout(canvas, static_cast<int>(tiles_.size()));
  // The panel's rectangle depends on the canvas alone, and the number of tiles is fixed while a
  // pick is open, so comparing it is enough.
  if (fresh.panel != layout_.panel) {  // another screen shape: lay it out again
    layout_ = fresh;
    build_tiles();
  }
  // Collecting first frees places under kLoadsAtOnce for the loop that follows.
  finish_loads(false);
  for (size_t i = 0; i < tiles_.size() && loads_.size() < kLoadsAtOnce; ++i)
    if (tiles_[i].thumb == Thumb::Waiting && in_view(i)) start_load(i);
  // Waits for the loads under way, so their thumbnails are in place when this update returns.
  if (wait_for_thumbnails_) finish_loads(true);

  // Where the grid's window sits in the whole list, in the margin right of the grid.
  const float s = scroll();
  Node* bar = bar_.get();
  if (bar && s != bar_scroll_) {
    bar_scroll_ = s;
    const Layout& at = layout_;
    bar->set_active(at.max_scroll > 0);
    if (at.max_scroll > 0) {
      // The bar's share of the grid's height is the share of the content in view: 1410 * 1410 /
      // 1516.8 is about 1311. Very long lists stop at 60 so the bar stays visible.
      const float h = std::max(60.0f, at.grid.h * at.grid.h / at.content_h);
      // The clamp holds the bar inside the grid's height while the list is dragged past either
      // end.
      const float top = at.grid.top() - (at.grid.h - h) * std::clamp(s / at.max_scroll, 0.0f, 1.0f);
      const float x = (at.grid.right() + at.panel.right()) / 2;
      bar->set_local_position({x, top - h / 2, 0});
      bar->set_size({10, h});
    }
  }
}

void PicturePicker::start_load(size_t index) {
  Tile& tile = tiles_[index];
  // Set before the launch, so the next update does not start the same tile again.
  tile.thumb = Thumb::Loading;
  // Shared between the Load and the worker, so the flag lives until both are done with it.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  try {
    // The worker gets its own copy of the path because close may clear tiles_ while it runs. The
    // gallery is held by reference, which is why the destructor waits for the loads.
    loads_.push_back({index,
                      std::async(std::launch::async, [&gallery = gallery_, path = tile.path, cancel] {
                        return gallery.load_picture(path, kThumbnailSize, cancel.get());
                      }),
                      cancel});
  } catch (const std::system_error& e) {
    // std::async throws when no thread can be started, before anything is added to loads_. The
    // picture is then decoded on this thread, which holds up the frame.
    spdlog::warn("picture picker: no worker thread ({}); loading {} here", e.what(), printable_name(tile.path));
    show_thumbnail(index, gallery_.load_picture(tile.path, kThumbnailSize));
  }
}

void PicturePicker::finish_loads(bool wait) {
  for (auto it = loads_.begin(); it != loads_.end();) {
    if (!wait && it->picture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    // Index and picture are taken out before the erase ends the element's life. The index still
    // fits tiles_, since close moves the loads out of loads_ before it clears the tiles.
    const size_t index = it->tile;
    std::optional<Picture> pic = it->picture.get();
    it = loads_.erase(it);
    show_thumbnail(index, pic);
  }
}

// Turns a finished load into the tile's sprite or its broken mark. Cancelled loads do not come
// here: close has moved them to dropped_, whose results are not read.
void PicturePicker::show_thumbnail(size_t index, const std::optional<Picture>& pic) {
  Tile& tile = tiles_[index];
  World* w = world();
  if (pic && !pic->empty() && w) {
    // For example "picker:2:4" for tile 4 while opened_ is 2.
    tile.sprite = fmt::format("picker:{}:{}", opened_, index);
    w->sprites().add_picture(tile.sprite, *pic);
    tile.size = {pic->width, pic->height};
    tile.thumb = Thumb::Ready;
  } else {
    if (pic && !pic->empty()) {
      // The decode worked but there is no world to hold the sprite, so the tile goes back in line
      // instead of being marked broken.
      tile.thumb = Thumb::Waiting;  // nowhere to show it yet
      return;
    }
    spdlog::warn("picture picker: {} will not load; it shows as a placeholder", printable_name(tile.path));
    tile.thumb = Thumb::Broken;
  }
  place_thumb(index);
}

}  // namespace eng
