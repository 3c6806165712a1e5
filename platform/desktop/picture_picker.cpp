// The picture picker: the grid layout shared by drawing and hit tests, following the
// gallery's pending pick, thumbnails as textures, presses, and the drawing itself.
#include "platform/desktop/picture_picker.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/core/utf8.h"
#include "platform/desktop/desktop_gallery.h"

namespace eng {
namespace {

constexpr Color kDim{0, 0, 0, 0.7f};
constexpr Color kPanel{0.97f, 0.95f, 0.96f, 1};
constexpr Color kInk{0.2f, 0.14f, 0.22f, 1};
constexpr Color kTileBack{0.88f, 0.85f, 0.89f, 1};
constexpr Color kPlaceholder{0.72f, 0.69f, 0.73f, 1};
constexpr Color kButton{0.8f, 0.33f, 0.52f, 1};
constexpr Color kScrollBar{0.2f, 0.14f, 0.22f, 0.35f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr size_t kNameBytes = 18;  // about what fits under a thumbnail at the name's size

using Box = PicturePicker::Box;

// The largest box of the picture's shape centred in `area`.
Box fit(const Box& area, Vec2i size) {
  const float scale = std::min(area.w / std::max(1, size.x), area.h / std::max(1, size.y));
  const float w = size.x * scale, h = size.y * scale;
  return {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

}  // namespace

std::string short_name(const std::string& name, size_t max_bytes) {
  static constexpr std::string_view kMore = "...";
  if (name.size() <= max_bytes) return name;
  size_t cut = max_bytes > kMore.size() ? max_bytes - kMore.size() : 0;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + std::string(kMore);
}

// ---- layout ---------------------------------------------------------------------------------

PicturePicker::Layout PicturePicker::layout(Vec2i screen, int count) {
  const float w = static_cast<float>(screen.x), h = static_cast<float>(screen.y);
  const float unit = std::min(w, h);
  const float margin = unit * 0.04f, pad = unit * 0.03f;
  Layout at;
  at.panel = {margin, margin, w - 2 * margin, h - 2 * margin};
  const float title_h = std::max(40.0f, unit * 0.1f);
  at.title = {at.panel.x, at.panel.top() - pad - title_h, at.panel.w, title_h};
  const float cancel_w = std::min(std::max(160.0f, unit * 0.36f), at.panel.w - 2 * pad);
  const float cancel_h = std::max(48.0f, unit * 0.11f);
  at.cancel = {at.panel.x + (at.panel.w - cancel_w) / 2, at.panel.y + pad, cancel_w, cancel_h};
  const float grid_y = at.cancel.top() + pad;
  at.grid = {at.panel.x + pad, grid_y, at.panel.w - 2 * pad, std::max(0.0f, at.title.y - pad - grid_y)};

  at.gap = std::max(6.0f, unit * 0.02f);
  const float wanted_cell = std::max(100.0f, unit * 0.26f);
  at.columns = std::clamp(static_cast<int>((at.grid.w + at.gap) / (wanted_cell + at.gap)), 2, 6);
  at.cell = std::max(1.0f, (at.grid.w - at.gap * static_cast<float>(at.columns - 1)) / static_cast<float>(at.columns));
  at.name_h = std::max(20.0f, at.cell * 0.16f);
  const int rows = (std::max(0, count) + at.columns - 1) / at.columns;
  const float content = rows > 0 ? static_cast<float>(rows) * at.tile_h() + static_cast<float>(rows - 1) * at.gap : 0;
  at.max_scroll = std::max(0.0f, content - at.grid.h);
  return at;
}

PicturePicker::Box PicturePicker::Layout::tile(int index, float scroll) const {
  const int column = index % columns, row = index / columns;
  const float tile_top = grid.top() - static_cast<float>(row) * (tile_h() + gap) + scroll;
  return {grid.x + static_cast<float>(column) * (cell + gap), tile_top - tile_h(), cell, tile_h()};
}

int PicturePicker::Layout::tile_at(Vec2 p, float scroll, int count) const {
  if (count <= 0 || !grid.contains(p)) return -1;
  const float dx = p.x - grid.x, dy = grid.top() + scroll - p.y;
  const int column = static_cast<int>(std::floor(dx / (cell + gap)));
  const int row = static_cast<int>(std::floor(dy / (tile_h() + gap)));
  if (column < 0 || column >= columns || row < 0) return -1;
  if (dx - static_cast<float>(column) * (cell + gap) > cell) return -1;  // in the gap
  if (dy - static_cast<float>(row) * (tile_h() + gap) > tile_h()) return -1;
  const int index = row * columns + column;
  return index < count ? index : -1;
}

// ---- following the gallery ------------------------------------------------------------------

PicturePicker::PicturePicker(DesktopGallery& gallery) : gallery_(gallery) {}

PicturePicker::~PicturePicker() {
  close();
  dropped_.clear();  // each waits for its load, told to stop, to end
}

void PicturePicker::drop_finished() {
  std::erase_if(dropped_, [](Load& load) {
    return load.picture.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

void PicturePicker::sync() {
  drop_finished();
  if (gallery_.picking() == open_) return;
  if (open_) close();
  else open();
}

void PicturePicker::open() {
  open_ = true;
  scroll_ = 0;
  press_.reset();
  for (std::string& path : gallery_.list_pictures()) {
    Tile tile;
    tile.name = short_name(std::filesystem::path(path).filename().string(), kNameBytes);
    tile.path = std::move(path);
    tiles_.push_back(std::move(tile));
  }
  spdlog::info("picture picker: {} pictures to choose from", tiles_.size());
}

void PicturePicker::release_textures() {
  if (renderer_) {
    for (Tile& tile : tiles_)
      if (tile.texture) renderer_->destroy_texture(tile.texture);
    if (white_) renderer_->destroy_texture(white_);
  }
  for (Tile& tile : tiles_) {
    tile.texture = 0;
    if (tile.thumb == Thumb::Ready) tile.thumb = Thumb::Waiting;
  }
  renderer_ = nullptr;
  white_ = 0;
}

void PicturePicker::close() {
  // No waiting here: a load still running stops at its next rows and its picture is dropped.
  for (Load& load : loads_) {
    load.cancel->store(true);
    dropped_.push_back(std::move(load));
  }
  loads_.clear();
  release_textures();
  tiles_.clear();
  press_.reset();
  scroll_ = 0;
  open_ = false;
}

void PicturePicker::answer(std::string path) {
  close();  // first: the answer's callback may start the next pick at once
  gallery_.answer_pick(std::move(path));
}

bool PicturePicker::showing() {
  sync();
  return open_;
}

const std::vector<PicturePicker::Tile>& PicturePicker::tiles() {
  sync();
  return tiles_;
}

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
  answer(tiles_[static_cast<size_t>(index)].path);
  return true;
}

bool PicturePicker::cancel() {
  sync();
  if (!open_) {
    spdlog::warn("picture picker: no picture pick is waiting");
    return false;
  }
  answer({});
  return true;
}

// ---- presses --------------------------------------------------------------------------------

bool PicturePicker::handle_pointer_down(Vec2 screen_pos, Vec2i) {
  sync();
  if (!open_) return false;
  press_ = Press{screen_pos, scroll_, false};
  return true;
}

bool PicturePicker::handle_pointer_move(Vec2 screen_pos, Vec2i screen) {
  sync();
  if (!open_) return false;
  if (press_) {
    if (!press_->dragging && (screen_pos - press_->start).length() > kDragSlop)
      press_ = Press{screen_pos, scroll_, true};  // scrolls from here, without a jump
    if (press_->dragging) {
      const float max_scroll = layout(screen, static_cast<int>(tiles_.size())).max_scroll;
      scroll_ = std::clamp(press_->scroll_at_start + (screen_pos.y - press_->start.y), 0.0f, max_scroll);
    }
  }
  return true;
}

bool PicturePicker::handle_pointer_up(Vec2 screen_pos, Vec2i screen) {
  sync();
  if (!open_) return false;
  const std::optional<Press> press = press_;
  press_.reset();
  if (!press || press->dragging) return true;
  const int count = static_cast<int>(tiles_.size());
  const Layout at = layout(screen, count);
  if (at.cancel.contains(press->start) && at.cancel.contains(screen_pos)) {
    answer({});
    return true;
  }
  const int index = at.tile_at(press->start, scroll_, count);
  if (index < 0 || index != at.tile_at(screen_pos, scroll_, count)) return true;
  const Tile& tile = tiles_[static_cast<size_t>(index)];
  if (tile.thumb == Thumb::Broken) {
    spdlog::info("picture picker: {} cannot be opened; it is not chosen", printable_name(tile.path));
    return true;
  }
  answer(tile.path);
  return true;
}

// ---- drawing --------------------------------------------------------------------------------

void PicturePicker::start_load(size_t index) {
  Tile& tile = tiles_[index];
  tile.thumb = Thumb::Loading;
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  try {
    loads_.push_back({index,
                      std::async(std::launch::async, [&gallery = gallery_, path = tile.path, cancel] {
                        return gallery.load_picture(path, kThumbnailSize, cancel.get());
                      }),
                      cancel});
  } catch (const std::system_error& e) {
    spdlog::warn("picture picker: no worker thread ({}); loading {} here", e.what(), printable_name(tile.path));
    show_thumbnail(tile, gallery_.load_picture(tile.path, kThumbnailSize));
  }
}

void PicturePicker::finish_loads(bool wait) {
  for (auto it = loads_.begin(); it != loads_.end();) {
    if (!wait && it->picture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    show_thumbnail(tiles_[it->tile], it->picture.get());
    it = loads_.erase(it);
  }
}

void PicturePicker::show_thumbnail(Tile& tile, const std::optional<Picture>& pic) {
  if (pic && !pic->empty()) {
    if (TextureId tex = renderer_->create_texture(pic->width, pic->height)) {
      renderer_->update_texture(tex, {0, 0, pic->width, pic->height}, pic->rgba.data(), pic->width * 4);
      tile.texture = tex;
      tile.size = {pic->width, pic->height};
      tile.thumb = Thumb::Ready;
      return;
    }
  }
  spdlog::warn("picture picker: {} will not load; it shows as a placeholder", printable_name(tile.path));
  tile.thumb = Thumb::Broken;
}

void PicturePicker::draw(Renderer& renderer, Vec2i screen) {
  sync();
  if (!open_) return;
  if (renderer_ != &renderer) {
    release_textures();
    renderer_ = &renderer;
  }
  if (!white_) white_ = make_white_texture(renderer);
  const Layout at = layout(screen, static_cast<int>(tiles_.size()));
  scroll_ = std::min(scroll_, at.max_scroll);
  finish_loads(false);
  for (size_t i = 0; i < tiles_.size() && loads_.size() < kLoadsAtOnce; ++i)
    if (tiles_[i].thumb == Thumb::Waiting && at.tile(static_cast<int>(i), scroll_).overlaps(at.grid)) start_load(i);
  if (wait_for_thumbnails_) finish_loads(true);

  OverlayPainter paint(renderer, white_);
  paint.fill({0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)}, kDim);
  paint.fill(at.panel, kPanel);
  paint.text(at.title, "Choose a picture", at.title.h * 0.6f, kInk, true);
  if (tiles_.empty()) paint.text(at.grid, "No pictures yet", at.title.h * 0.5f, kInk);

  for (size_t i = 0; i < tiles_.size(); ++i) {
    const Tile& tile = tiles_[i];
    const Box box = at.tile(static_cast<int>(i), scroll_);
    if (!box.overlaps(at.grid)) continue;
    const Box thumb = at.thumb(box);
    paint.fill(thumb, at.grid, tile.thumb == Thumb::Broken ? kPlaceholder : kTileBack);
    if (tile.thumb == Thumb::Ready) paint.image(tile.texture, fit(thumb, tile.size), at.grid, kWhite);
    if (tile.thumb == Thumb::Broken && thumb.inside(at.grid))
      paint.text(thumb, "Cannot open", at.name_h * 0.6f, kInk);
    const Box name{box.x, box.y, at.cell, at.name_h};
    if (name.inside(at.grid)) paint.text(name, tile.name, at.name_h * 0.6f, kInk);
  }
  if (at.max_scroll > 0) {
    // Where the grid's window sits in the whole list, in the margin right of the grid.
    const float bar_w = std::max(4.0f, at.gap * 0.4f);
    const float bar_h = at.grid.h * at.grid.h / (at.grid.h + at.max_scroll);
    const float bar_top = at.grid.top() - (at.grid.h - bar_h) * scroll_ / at.max_scroll;
    const float bar_x = (at.grid.right() + at.panel.right() - bar_w) / 2;
    paint.fill({bar_x, bar_top - bar_h, bar_w, bar_h}, kScrollBar);
  }

  paint.fill(at.cancel, kButton);
  paint.text(at.cancel, "Cancel", at.cancel.h * 0.5f, kWhite, true);
}

}  // namespace eng
