// The item pickers and the dress and bottom rule.
#include "game/style/item_picker.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/tween/tween.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/style/category_bar.h"
#include "game/style/choice_list.h"
#include "game/style/look_history.h"

namespace salon {

namespace {
constexpr eng::Color kOpaque{1, 1, 1, 1};
constexpr eng::Color kClear{1, 1, 1, 0};
constexpr float kFadeOut = 0.001f;
constexpr float kFadeIn = 0.5f;

// With current at -1 the next tap counts as a new choice even on the item worn before, and as the
// picker is armed it is applied at once; SelectItem then makes the hidden picture opaque again.
void forget_choice(ItemPicker* p) {
  if (!p) return;
  p->isImageActive = true;
  p->current = p->previous = -1;
}

// A full dress taken off by a bottom leaves the store too: the finished look is built from
// the store, and a stored full dress would cover the bottom just chosen.
void forget_stored(ItemPicker* p) {
  // With the key gone, the finished look reads index 0 for this category.
  if (eng::ProgressStore* store = p ? p->services().store : nullptr; store && !p->Item_name.empty())
    store->remove(p->Item_name);
}
}  // namespace

void ItemPicker::record_choice() {
  if (quiet_) return;
  for (LookHistory* h : world().find_all<LookHistory>())
    if (h->is_active_and_enabled()) h->record();
}

// A picker the scene already armed really chooses item 0 here, store included; quiet_ keeps that
// out of the undo history, since the player did not make the choice.
void ItemPicker::on_start() {
  quiet_ = true;
  SelectItem(0);
  quiet_ = false;
}

void ItemPicker::unhighlight(int k) {
  style::close_choice(style::button_at(Buttons, k), def_sp);
  if (isPlayAnim && DefImage) world().tweens().kill_tweens_of(*DefImage);
}

void ItemPicker::SelectItem(int i) {
  if (isImageActive && i != current) record_choice();
  // NoneImg and the dress rule hide a picture by its alpha alone, so it is made opaque here; a
  // picker without the fade has no other step that does it.
  if (isImageActive && DefImage) DefImage->set_color(kOpaque);
  if (i == current) return;
  if (previous != -1) unhighlight(previous);
  if (isImageActive) {
    current = previous = i;
    PlayPart(false);
    ChangeImage(i);
  }
  isImageActive = true;
}

void ItemPicker::ChangeImage(int curr) {
  before_change(curr);
  world().log().info("Enter");
  style::open_choice(style::button_at(Buttons, curr), Select_sp, false);
  PlayPart(true);
  const bool known = curr >= 0 && curr < static_cast<int>(Changing_sp.size());
  if (!known)
    world().log().warn(fmt::format("{} \"{}\": item {} has no picture ({} listed)", type_name(), Item_name, curr, Changing_sp.size()));
  if (DefImage && known) {
    eng::Image& img = *DefImage;
    // Copied because the callback runs later, when the fade-out is over; it holds its own sprite
    // and a Ref, which it tests in case the image is gone by then.
    const eng::Sprite sprite = Changing_sp[static_cast<size_t>(curr)];
    if (isPlayAnim) {
      eng::TweenManager& tw = world().tweens();
      eng::Ref<eng::Image> target(&img);
      tw.fade(img, 0, kFadeOut).on_complete([target, sprite] {
        if (eng::Image* im = target.get()) {
          im->set_sprite(sprite);
          im->world().tweens().fade(*im, 1, kFadeIn);
        }
      });
    } else {
      img.set_sprite(sprite);
    }
  }
  // DressingMenu answers false for an empty key and leaves quietly here; MenuItems goes on to the
  // warning below.
  if (!stores_choice()) return;
  if (Item_name.empty()) {
    world().log().warn(fmt::format("{}: no key to store item {} under", type_name(), curr));
    return;
  }
  if (eng::ProgressStore* store = services().store) store->set_int(Item_name, curr);
}

void ItemPicker::NoneImg() {
  if (current != -1 || !Def_sp.empty()) record_choice();
  // The step is already recorded above, so the SelectItem(0) below must not add a second history
  // entry for the same tap.
  quiet_ = true;
  if (!Def_sp.empty()) {
    if (DefImage) DefImage->set_sprite(Def_sp);
    SelectItem(0);
    quiet_ = false;
    return;
  }
  quiet_ = false;
  if (DefImage) DefImage->set_color(kClear);
  // For a picker with the fade this also kills a running one, which would otherwise raise the
  // alpha again.
  if (previous != -1) unhighlight(previous);
  current = previous = -1;
}

void ItemPicker::EnableNext() {
  if (isCheck) {
    // Five taps give one report and five click cues; a second report from the same picker would
    // hand out a further category too early.
    isCheck = false;
    report_to_bar();
  }
  play_cue(*this, cue::Click, true);
}

void ItemPicker::PlayPart(bool val) {
  for (auto& p : Part) {
    if (eng::ParticleEffect* e = p.get()) {
      if (val) e->play();
      else e->stop();
    }
  }
}

// ---- MenuItems ------------------------------------------------------------------------------

void MenuItems::report_to_bar() {
  if (Bar) Bar->EnableButton();
}

void MenuItems::reflect(eng::TypeBuilder<MenuItems>& t) {
  reflect_head(t);
  t.field("Bar", &MenuItems::Bar).required();
  reflect_tail(t);
}

// ---- DressingMenu ---------------------------------------------------------------------------

void DressingMenu::report_to_bar() {
  if (Bar) Bar->EnableButton();
}

void DressingMenu::before_change(int curr) {
  // Item 8 leaves the bottom alone, item 9 hides it. The bottom's stored index stays, as the
  // finished look hides the bottom under a full dress anyway.
  if (curr >= kFirstFullDress && isDress) {
    if (Bottom) Bottom->set_color(kClear);
    forget_choice(BottomItem.get());
  }
  // Reads the dresses picker's choice before forget_choice sets it to -1, so further bottoms skip
  // this branch until another full dress is chosen.
  if (isBottom && DressItem && DressItem->current >= kFirstFullDress) {
    if (Dress) Dress->set_color(kClear);
    forget_choice(DressItem.get());
    forget_stored(DressItem.get());
  }
}

void DressingMenu::reflect(eng::TypeBuilder<DressingMenu>& t) {
  reflect_head(t);
  t.field("isDress", &DressingMenu::isDress)
      .field("Bottom", &DressingMenu::Bottom)
      .field("BottomItem", &DressingMenu::BottomItem)
      .field("isBottom", &DressingMenu::isBottom)
      .field("Dress", &DressingMenu::Dress)
      .field("DressItem", &DressingMenu::DressItem)
      .field("Bar", &DressingMenu::Bar)
      .required();
  reflect_tail(t);
}

}  // namespace salon
