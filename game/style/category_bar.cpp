// The category bars: switching, handing out in order, and the family's rules.
#include "game/style/category_bar.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/shell/scene_refs.h"
#include "game/style/choice_list.h"

namespace salon {

namespace {

// Keeps a row of category buttons in step with one open list. SelectList closes the category
// opened before and opens the chosen one; HandOutBar adds a counter, and each EnableButton call
// unlocks the next category until Done is shown. The concrete bars share this code and differ
// through the BarRules that rules() returns, and NailBottom also through its own icon methods. A
// button's marker is its node's child 1, and a missing button simply has none.
eng::Node* marker_of(eng::Image* button) { return button ? button->node().child(1) : nullptr; }

// The values are given by position, so a change in the order of the BarRules fields has to be made
// in these three rows as well.
constexpr BarRules kMakeUpRules{true, 8, false, 4, 8, true, false, false};
constexpr BarRules kDressingRules{true, 5, true, 4, 5, true, false, false};
constexpr BarRules kNailRules{false, -1, false, 1, 0, false, true, true};

// Null for an index outside the list. The pointer goes into the vector itself, so it holds only
// while the list is unchanged.
const eng::Sprite* sprite_at(const std::vector<eng::Sprite>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// ---- CategoryBar ----------------------------------------------------------------------------

void CategoryBar::click_sound() { play_cue(*this, cue::Click, true); }

void CategoryBar::SelectList(int i) {
  // Tapping the category that is already open does nothing, not even the click.
  if (i == current) return;
  const BarRules& r = rules();
  world().log().info("Change");
  // -1 means no category has been opened yet, so there is nothing to close.
  if (previous != -1) {
    eng::Image* closing = style::button_at(Buttons, previous);
    style::close_choice(closing, def_sp);
    closed_icon(previous);
    show(at(ListBars, previous), false);
  }
  // The click plays once either way; the rule only decides whether current and previous have
  // already changed when it does.
  if (!r.sound_after_choice) click_sound();
  // Set before the list is looked up, so a category without a list still becomes the current one:
  // its button opens, a warning is logged and the scroll keeps its old content.
  current = previous = i;
  if (r.sound_after_choice) click_sound();
  eng::Node* list = at(ListBars, i);
  if (!list) world().log().warn(fmt::format("{}: there is no list for category {}", type_name(), i));
  if (list && LeftScroll) LeftScroll->set_content(list);
  // Puts the list back at its starting place, so one that was scrolled earlier opens from the same
  // position each time.
  if (list) list->set_local_position({0, -10, 0});
  style::open_choice(style::button_at(Buttons, i), Select_sp, !r.switch_icons);
  opened_icon(i);
  // Opening a category takes away the marker that EnableButton put on it.
  if (r.markers) show(marker_of(style::button_at(Buttons, i)), false);
  show(list, true);
}

// ---- HandOutBar -----------------------------------------------------------------------------

void HandOutBar::on_start() {
  if (rules().hand_out_at_start) EnableButton();
}

void HandOutBar::PlaySound() { play_cue(*this, cue::Click, true); }

void HandOutBar::EnableButton() {
  const BarRules& r = rules();
  // Counted up first, so n is the category this call hands out. With last_category 5, the call
  // that reaches 5 moves the marker from button 4 to 5 and enables button 5; the next one reaches
  // 6, clears marker 5 and shows Done.
  const int n = ++counter;
  const bool done = n > r.last_category;
  // The rule only chooses whether Done appears before or after the last marker is cleared; the two
  // tests exclude each other, so a call shows it once.
  if (done && r.done_test_first) show(Done, true);
  // Cleared even if the player never opened that category, so the marker moves on to the newest
  // one.
  if (n >= 1) show(marker_of(style::button_at(Buttons, n - 1)), false);
  if (done) {
    if (!r.done_test_first) show(Done, true);
  } else {
    eng::Image* b = style::button_at(Buttons, n);
    show(marker_of(b), true);
    if (auto* button = b ? b->get_component<eng::Button>() : nullptr) button->set_enabled(true);
  }
  // Both bounds count: with 4 and 8 the row moves by kSlide at n = 4, 5, 6, 7 and 8, five times in
  // all. A first bound above the last gives an empty range and the row stays still.
  if (n >= r.slide_first && n <= r.slide_last && Content) {
    eng::Node& row = *Content;
    world().tweens().move_local_x(row, row.local_position().x - kSlide, kSlideSeconds).set_snapping(true);
  }
}

namespace {
// A template because the builder is typed on the concrete bar. MakeUpMenuBar uses it as it is;
// DressingItems adds its own entries after it.
template <class T>
void reflect_hand_out(eng::TypeBuilder<T>& t) {
  t.field("Content", &T::Content)
      .required()
      .field("Done", &T::Done)
      .required()
      .field("ListBars", &T::ListBars)
      .field("LeftScroll", &T::LeftScroll)
      .required()
      .field("Buttons", &T::Buttons)
      .field("def_sp", &T::def_sp)
      .field("Select_sp", &T::Select_sp)
      .state("current", &T::current)
      .state("previous", &T::previous)
      .state("counter", &T::counter)
      .method("SelectList", &T::SelectList)
      .method("EnableButton", &T::EnableButton)
      .method("PlaySound", &T::PlaySound);
}
}  // namespace

// ---- MakeUpMenuBar, DressingItems -----------------------------------------------------------

const BarRules& MakeUpMenuBar::rules() const { return kMakeUpRules; }
void MakeUpMenuBar::reflect(eng::TypeBuilder<MakeUpMenuBar>& t) { reflect_hand_out(t); }

const BarRules& DressingItems::rules() const { return kDressingRules; }

void DressingItems::EnableIt() {
  // Only the first call hands out a category; without the flag, each further call would unlock one
  // more.
  if (isDress) return;
  isDress = true;
  EnableButton();
}

void DressingItems::reflect(eng::TypeBuilder<DressingItems>& t) {
  reflect_hand_out(t);
  t.state("isDress", &DressingItems::isDress).method("EnableIt", &DressingItems::EnableIt);
}

// ---- NailBottom -----------------------------------------------------------------------------

const BarRules& NailBottom::rules() const { return kNailRules; }

void NailBottom::click_sound() { play_cue(*this, cue::Click, true); }

// A missing icon, image or sprite for k leaves the picture as it is. SelectList calls this for the
// category being closed, before opened_icon runs for the new one.
void NailBottom::closed_icon(int k) {
  eng::Node* icon = style::icon_of(style::button_at(Buttons, k));
  auto* img = icon ? icon->get_component<eng::Image>() : nullptr;
  if (const eng::Sprite* s = sprite_at(def_icon_sp, k); img && s) img->set_sprite(*s);
}

void NailBottom::opened_icon(int k) {
  eng::Node* icon = style::icon_of(style::button_at(Buttons, k));
  auto* img = icon ? icon->get_component<eng::Image>() : nullptr;
  if (const eng::Sprite* s = sprite_at(select_icon_sp, k); img && s) img->set_sprite(*s);
}

// Written out in full and not through reflect_hand_out: this bar registers no Content, Done or
// counter, but has the two icon lists.
void NailBottom::reflect(eng::TypeBuilder<NailBottom>& t) {
  t.field("ListBars", &NailBottom::ListBars)
      .field("LeftScroll", &NailBottom::LeftScroll)
      .field("Buttons", &NailBottom::Buttons)
      .field("def_icon_sp", &NailBottom::def_icon_sp)
      .field("select_icon_sp", &NailBottom::select_icon_sp)
      .field("def_sp", &NailBottom::def_sp)
      .field("Select_sp", &NailBottom::Select_sp)
      .state("current", &NailBottom::current)
      .state("previous", &NailBottom::previous)
      .method("SelectList", &NailBottom::SelectList);
}

}  // namespace salon
