// Category bars: the row of category buttons in the makeup, dress-up and nail scenes. Each
// button opens the item list of its category (a list bar) inside one shared scroll view; the
// open category's button is highlighted and its icon pulses (the shared choice list).
//
// MakeUpMenuBar and DressingItems also hand the categories out one at a time, in order: at
// first only the first category responds; each first report of an item picker
// (EnableButton) switches on the next category's button and moves the marker (child 1 of a
// category button) onto it, and the row slides left by 235 units for the later ones. After
// the last category's picker has reported, the scene's Done control shows. NailBottom only
// switches, and swaps each icon's picture between its closed and its open form.
//
// The three differ only in the small table of BarRules below.
//
// A category button node: an Image (the background), a Button whose click calls
// SelectList(its index), child 0 the icon, child 1 the marker (not for the nail bar).
#pragma once
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"

namespace salon {

// How a bar of the family differs from the others.
struct BarRules {
  bool hand_out_at_start;  // EnableButton() before the first frame
  int last_category;       // Done shows when the hand-out count n goes beyond it
  bool done_test_first;    // the Done test runs before the marker of n - 1 is hidden
  int slide_first, slide_last;  // n for which the row slides left (none: first > last)
  bool markers;            // child 1 of each button marks the newest category
  bool switch_icons;       // the icon's picture swaps between closed and open forms
  bool sound_after_choice; // the click sounds after current is set (else before)
};

// The shared part: switching between categories.
class CategoryBar : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Node>> ListBars;  // the item list of each category
  eng::Ref<eng::ScrollView> LeftScroll;       // shows the open list
  std::vector<eng::Ref<eng::Image>> Buttons;  // the category buttons, same index
  eng::Sprite def_sp;                         // background of a closed category
  eng::Sprite Select_sp;                      // background of the open category
  int current = -1;                           // the open category; -1 none
  int previous = -1;                          // the category to close on the next switch

  // Opens category i; the open one again does nothing.
  void SelectList(int i);

 protected:
  virtual const BarRules& rules() const = 0;
  // The icon pictures of the nail bar; nothing for the others.
  virtual void closed_icon(int) {}
  virtual void opened_icon(int) {}
  virtual void click_sound();
};

// The bars that hand the categories out in order.
class HandOutBar : public CategoryBar {
 public:
  eng::Ref<eng::Node> Content;  // the row of category buttons; slides left
  eng::Ref<eng::Node> Done;     // the scene's Done control
  int counter = -1;             // the newest category handed out; -1 none yet

  // Hands out the next category (or shows Done after the last).
  void EnableButton();
  // The click, dropped while another sound plays.
  void PlaySound();
  void on_start() override;

  static constexpr float kSlide = 235;
  static constexpr float kSlideSeconds = 0.5f;

 protected:
  void click_sound() override { PlaySound(); }
};

class MakeUpMenuBar : public HandOutBar {
  ENG_COMPONENT(MakeUpMenuBar)
 public:
  static void reflect(eng::TypeBuilder<MakeUpMenuBar>& t);

 protected:
  const BarRules& rules() const override;
};

class DressingItems : public HandOutBar {
  ENG_COMPONENT(DressingItems)
 public:
  bool isDress = false;
  // Hands out one category, the first time only.
  void EnableIt();
  static void reflect(eng::TypeBuilder<DressingItems>& t);

 protected:
  const BarRules& rules() const override;
};

class NailBottom : public CategoryBar {
  ENG_COMPONENT(NailBottom)
 public:
  std::vector<eng::Sprite> def_icon_sp;     // each category's icon when closed
  std::vector<eng::Sprite> select_icon_sp;  // each category's icon when open
  static void reflect(eng::TypeBuilder<NailBottom>& t);

 protected:
  const BarRules& rules() const override;
  void closed_icon(int k) override;
  void opened_icon(int k) override;
  void click_sound() override;
};

}  // namespace salon
