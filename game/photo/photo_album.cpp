// The album viewer: listing, cells, loads off the frame loop, paging.
#include "game/photo/photo_album.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite_catalog.h"
#include "game/shell/cues.h"
#include "game/shell/grown_ups.h"
#include "game/audio/sound_manager.h"
#include "game/shell/scene_refs.h"

namespace salon {

// Keeps the album's list, its cells and its loads in step, with loads_ as the queue between them.
// Refresh() empties everything, reads the list, builds the cells and calls start_loads(), which
// hands load_picture calls to futures. on_update(), or FinishLoads() when waiting is wanted,
// collects finished loads and passes them to finish(), which registers the pixels as a sprite and
// shows them; start_loads() then tops up the queue. paths_ and entries_ share one index, and a
// Load carries that index, or -1 for the full picture in the viewer.
int PhotoAlbum::broken_count() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.state == State::Broken; }));
}

// Ready and broken together are fewer than count() while thumbnails are still waiting or loading.
int PhotoAlbum::ready_count() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.state == State::Ready; }));
}

size_t PhotoAlbum::picture_bytes() {
  size_t bytes = 0;
  auto add = [&](const std::string& name) {
    // Entries get a sprite name only once ready, so those without one hold no pixels to count.
    if (name.empty()) return;
    const eng::Vec2i s = world().sprites().info(name).size;
    // Four bytes per pixel: a 240 x 320 thumbnail counts 307200.
    bytes += static_cast<size_t>(s.x) * static_cast<size_t>(s.y) * 4;
  };
  for (const Entry& e : entries_) add(e.sprite);
  add(view_sprite_);
  return bytes;
}

// The id keeps the names of different albums apart in the world's sprite catalogue. With id 12,
// picture 3 is "album:12:3" and the viewer's picture is "album:12:-1".
std::string PhotoAlbum::sprite_name(int index) const { return fmt::format("album:{}:{}", id(), index); }

void PhotoAlbum::on_enable() {
  if (grownups::adverts_on(*this)) services().ads->show_interstitial();
  Refresh();
}

// Used by Refresh() and on_destroy(). The waiting can hold up the frame, and it runs a deferred
// load right here. Sprites are removed by name, so this must happen before entries_ and
// view_sprite_ are emptied.
void PhotoAlbum::clear() {
  // No load may outlive the list it belongs to: wait for those still running and drop them.
  for (Load& l : loads_)
    if (l.picture.valid()) l.picture.wait();
  loads_.clear();
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].sprite.empty()) world().sprites().remove_picture(entries_[i].sprite);
  if (!view_sprite_.empty()) world().sprites().remove_picture(view_sprite_);
  view_sprite_.clear();
  view_index_ = -1;
  entries_.clear();
  for (auto& c : cells_)
    if (c) world().destroy(c.get());
  cells_.clear();
  paths_.clear();
}

// The order matters: the old loads carry indices into the old list, so clear() comes first, and
// build_cells() writes into entries_, which must already have its new size. With no gallery
// service the list stays empty and the Empty node shows.
void PhotoAlbum::Refresh() {
  clear();
  if (services().gallery) paths_ = services().gallery->list_album(GameName);
  world().log().info(fmt::format("album \"{}\": {} pictures", GameName, paths_.size()));
  entries_.resize(paths_.size());
  pictures = count();
  build_cells();
  const bool empty = paths_.empty();
  show(Empty, empty);
  // Reset before start_loads(), which would otherwise also begin a full-size load for the viewer.
  current = -1;
  show(Viewer, false);
  show(GridPanel, !empty);
  start_loads();
}

eng::Vec2 PhotoAlbum::cell_size() {
  eng::Vec2 size = Cell && Cell->has_rect() ? Cell->rect().size : eng::Vec2{486, 672};
  const eng::Vec2i screen = world().screen_size();
  // On a 1080 x 1920 screen this gives 486 x 672 pixels. Dividing by the canvas scale turns pixels
  // into the units the grid is laid out in, so a scale of 2 gives 243 x 336. A screen exactly 1000
  // wide keeps the authored size.
  if (screen.x > 1000) {
    const float px_w = std::floor(0.45f * static_cast<float>(screen.x));
    const float px_h = std::floor(0.35f * static_cast<float>(screen.y));
    const eng::Canvas* canvas = Grid ? eng::canvas_of(*Grid) : nullptr;
    const float k = canvas && canvas->scale_factor() > 0 ? canvas->scale_factor() : 1.0f;
    size = {px_w / k, px_h / k};
  }
  return size;
}

void PhotoAlbum::build_cells() {
  if (!Grid || !Cell) return;
  const eng::Vec2 cell = cell_size();
  const int cols = std::max(columns, 1);
  // Rounds up so that a part-filled last row counts: 5 pictures in 2 columns need 3 rows.
  const int rows = (count() + cols - 1) / cols;
  const float width = static_cast<float>(cols) * cell.x + static_cast<float>(cols - 1) * gap;
  // Each row takes a cell and a gap, with one more gap so there is space above the first row and
  // below the last. For 3 rows of 672 with gap 30 the height is 3 * 702 + 30 = 2136.
  Grid->set_rect({{width, static_cast<float>(rows) * (cell.y + gap) + gap}, {0.5f, 1.0f}});
  for (int i = 0; i < count(); ++i) {
    eng::Node* c = world().instantiate(*Cell, Grid.get());
    c->set_name(fmt::format("Cell{}", i));
    const int col = i % cols, row = i / cols;
    // x is measured from the grid's centre and y downwards from its top, to the middle of the
    // cell. With two 486 wide columns and gap 30 the width is 1002, so the columns sit at -258 and
    // 258; with 672 high cells the rows start at -366 and step by -702.
    c->set_local_position({-width / 2 + cell.x / 2 + static_cast<float>(col) * (cell.x + gap),
                           -gap - cell.y / 2 - static_cast<float>(row) * (cell.y + gap), 0});
    c->set_size(cell);
    c->set_active(true);
    if (auto* b = c->get_component<eng::Button>()) {
      // The listener holds a Ref and checks it at the click, so it does not depend on the album
      // still being there.
      eng::Ref<PhotoAlbum> self(this);
      b->on_click_event.add_listener([self, i] {
        if (PhotoAlbum* me = self.get()) me->Open(i);
      });
    }
    Entry& e = entries_[static_cast<size_t>(i)];
    eng::Node* thumb = c->child(0);
    e.thumb = eng::Ref<eng::Image>(thumb ? thumb->get_component<eng::Image>() : nullptr);
    e.box = {cell.x - 36, cell.y - 36};
    if (e.thumb) {
      e.thumb->set_sprite(Loading_sp);
      // No picture size is known yet, so the loading image gets a square: a 450 x 636 box gives
      // 450 x 450.
      fit(*e.thumb, e.box, {1, 1});
    }
    cells_.emplace_back(c);
  }
}

// Scales the picture up or down to the largest size that fits the box without distortion. A 240 x
// 320 picture in a 450 x 636 box gets k = min(1.875, 1.9875) and becomes 450 x 600. A picture
// without a size leaves the node as it is, which also avoids dividing by zero.
void PhotoAlbum::fit(eng::Image& img, eng::Vec2 box, eng::Vec2i pic) {
  if (pic.x <= 0 || pic.y <= 0) return;
  const float k = std::min(box.x / static_cast<float>(pic.x), box.y / static_cast<float>(pic.y));
  img.node().set_size({static_cast<float>(pic.x) * k, static_cast<float>(pic.y) * k});
}

namespace {
// A load on a worker thread; where there are none (a web page) the load runs when it is
// collected, on the next frame.
template <class F>
std::future<std::optional<eng::Picture>> start_load(F f) {
#ifdef __EMSCRIPTEN__
  // The page is built without threads, where starting one aborts rather than throws.
  return std::async(std::launch::deferred, std::move(f));
#else
  // std::async throws std::system_error when a thread cannot be started; the load is then deferred
  // and runs on the thread that collects it.
  try {
    return std::async(std::launch::async, std::move(f));
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, std::move(f));
  }
#endif
}
}  // namespace

void PhotoAlbum::start_loads() {
  if (!services().gallery) return;
  eng::Gallery* gallery = services().gallery;
  // The picture on show comes first, then the thumbnails in grid order.
  if (current >= 0 && view_index_ != current &&
      std::none_of(loads_.begin(), loads_.end(), [](const Load& l) { return l.index == -1; })) {
    // The path is copied into the load, so the worker does not read paths_ while the frame loop
    // may change it.
    const std::string path = paths_[static_cast<size_t>(current)];
    loads_.push_back({-1, path, start_load([gallery, path] { return gallery->load_picture(path, kViewSize); })});
    // Marked when the load starts, not when it ends, so that later calls do not queue the same
    // picture again. If the user pages on meanwhile, the call made after this load finishes starts
    // the new one.
    view_index_ = current;
  }
  // The limit counts every load in the queue, with one place beyond kLoadsAtOnce to leave room for
  // the viewer's picture.
  for (int i = 0; i < count() && loads_.size() < kLoadsAtOnce + 1; ++i) {
    Entry& e = entries_[static_cast<size_t>(i)];
    if (e.state != State::Waiting) continue;
    e.state = State::Loading;
    const std::string path = paths_[static_cast<size_t>(i)];
    loads_.push_back({i, path, start_load([gallery, path] { return gallery->load_picture(path, kThumbSize); })});
  }
}

// Runs on the frame loop, since it touches sprites and nodes. For a deferred load, get() does the
// loading here.
void PhotoAlbum::finish(Load& load) {
  std::optional<eng::Picture> pic = load.picture.get();
  const bool ok = pic && !pic->empty();
  if (!ok) world().log().warn("album: cannot open " + load.path + "; showing a placeholder");
  if (load.index < 0) {
    if (!ViewerImage) return;
    if (ok) {
      // All full pictures go under one name, so clear() has a single viewer sprite to remove.
      if (view_sprite_.empty()) view_sprite_ = sprite_name(-1);
      world().sprites().add_picture(view_sprite_, *pic);
      ViewerImage->set_sprite(eng::Sprite{view_sprite_});
      fit(*ViewerImage, view_box_, {pic->width, pic->height});
    } else {
      ViewerImage->set_sprite(Placeholder_sp);
      const eng::SpriteInfo& s = world().sprites().info(Placeholder_sp.name);
      fit(*ViewerImage, view_box_, s.size);
    }
    return;
  }
  if (load.index >= count()) return;
  Entry& e = entries_[static_cast<size_t>(load.index)];
  if (ok) {
    e.state = State::Ready;
    e.sprite = sprite_name(load.index);
    world().sprites().add_picture(e.sprite, *pic);
  } else {
    // start_loads() picks up only Waiting entries, so a broken picture is not tried again until
    // Refresh().
    e.state = State::Broken;
  }
  if (e.thumb) {
    e.thumb->set_sprite(ok ? eng::Sprite{e.sprite} : Placeholder_sp);
    fit(*e.thumb, e.box, ok ? eng::Vec2i{pic->width, pic->height} : world().sprites().info(Placeholder_sp.name).size);
  }
}

void PhotoAlbum::on_update() {
  bool finished = false;
  for (size_t i = 0; i < loads_.size();) {
    const std::future_status status = loads_[i].picture.wait_for(std::chrono::seconds(0));
    // A deferred load never becomes ready by itself, so it counts as collectable; otherwise it
    // would stay in the queue for good.
    if (status == std::future_status::ready || status == std::future_status::deferred) {
      Load load = std::move(loads_[i]);
      // Erasing moves the next load into slot i, so i advances only when nothing was removed.
      loads_.erase(loads_.begin() + static_cast<long>(i));
      finish(load);
      finished = true;
    } else {
      ++i;
    }
  }
  // Refilling waits until the loop is over, so a deferred load started here runs on a later frame,
  // not in this same pass.
  if (finished) start_loads();
}

// Takes loads in the order they were queued and starts another batch each time the queue runs
// empty. It ends because each entry leaves Waiting once and view_index_ catches up with current.
void PhotoAlbum::FinishLoads() {
  while (!loads_.empty()) {
    Load load = std::move(loads_.front());
    loads_.erase(loads_.begin());
    load.picture.wait();
    finish(load);
    if (loads_.empty()) start_loads();
  }
}

void PhotoAlbum::show_current() {
  if (current < 0 || current >= count()) return;
  if (Counter) Counter->set_text(fmt::format("{} / {}", current + 1, count()));
  if (ViewerImage) {
    // The box is measured once, before fit() first resizes the node. Measured later, it would be
    // the size of the last picture shown, and the room would shrink from one picture to the next.
    if (view_box_.x <= 0) view_box_ = ViewerImage->node().has_rect() ? ViewerImage->node().rect().size : eng::Vec2{900, 1300};
    // The thumbnail stands in until the full picture has loaded.
    const Entry& e = entries_[static_cast<size_t>(current)];
    if (e.state == State::Ready) {
      ViewerImage->set_sprite(eng::Sprite{e.sprite});
      fit(*ViewerImage, view_box_, world().sprites().info(e.sprite).size);
    } else {
      ViewerImage->set_sprite(e.state == State::Broken ? Placeholder_sp : Loading_sp);
      fit(*ViewerImage, view_box_, world().sprites().info(ViewerImage->sprite.name).size);
    }
  }
  start_loads();
}

// An index outside the list is ignored without a sound. current must be set before show_current(),
// which reads it.
void PhotoAlbum::Open(int i) {
  if (i < 0 || i >= count()) return;
  play_cue(*this, cue::Click, true);
  current = i;
  show(GridPanel, false);
  show(Viewer, true);
  show_current();
}

void PhotoAlbum::ShowGrid() {
  play_cue(*this, cue::Click, true);
  // With -1 no new full-size load begins, while thumbnails go on loading behind the grid.
  current = -1;
  show(Viewer, false);
  show(GridPanel, count() > 0);
}

void PhotoAlbum::NextPicture() {
  if (count() == 0) return;
  play_cue(*this, cue::Popup, true);
  // With 7 pictures, index 6 goes to 0. The early return on an empty album also keeps the
  // remainder from dividing by zero.
  current = current < 0 ? 0 : (current + 1) % count();
  show_current();
}

void PhotoAlbum::PreviousPicture() {
  if (count() == 0) return;
  play_cue(*this, cue::Popup, true);
  // Both the first picture and the grid's -1 lead to the last picture.
  current = current <= 0 ? count() - 1 : current - 1;
  show_current();
}

// The sprites live in the world's catalogue, not in this component, so they have to be removed
// explicitly.
void PhotoAlbum::on_destroy() { clear(); }

void PhotoAlbum::reflect(eng::TypeBuilder<PhotoAlbum>& t) {
  t.field("GameName", &PhotoAlbum::GameName)
      .field("GridPanel", &PhotoAlbum::GridPanel)
      .field("Scroll", &PhotoAlbum::Scroll)
      .field("Grid", &PhotoAlbum::Grid).required()
      .field("Cell", &PhotoAlbum::Cell).required()
      .field("Viewer", &PhotoAlbum::Viewer).required()
      .field("ViewerImage", &PhotoAlbum::ViewerImage).required()
      .field("Counter", &PhotoAlbum::Counter)
      .field("Empty", &PhotoAlbum::Empty).required()
      .field("Placeholder_sp", &PhotoAlbum::Placeholder_sp)
      .field("Loading_sp", &PhotoAlbum::Loading_sp)
      .field("columns", &PhotoAlbum::columns)
      .field("gap", &PhotoAlbum::gap)
      .state("current", &PhotoAlbum::current)
      .state("pictures", &PhotoAlbum::pictures)
      .method("Refresh", &PhotoAlbum::Refresh)
      .method("Open", &PhotoAlbum::Open)
      .method("ShowGrid", &PhotoAlbum::ShowGrid)
      .method("NextPicture", &PhotoAlbum::NextPicture)
      .method("PreviousPicture", &PhotoAlbum::PreviousPicture)
      .method("FinishLoads", &PhotoAlbum::FinishLoads);
}

}  // namespace salon
