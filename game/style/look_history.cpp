// Undo and the surprise look.
#include "game/style/look_history.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/tween/tween.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/shell/keys.h"
#include "game/style/category_bar.h"
#include "game/style/choice_list.h"

namespace salon {

// ---- LookHistory ----------------------------------------------------------------------------

void LookHistory::refresh_button() {
  // The button and the script counter both derive from records_, so this has to run after each
  // change to that list. The cast to int cannot overflow, since record() keeps at most kMaxSteps
  // entries.
  steps = static_cast<int>(records_.size());
  if (UndoButton) UndoButton->interactable = !records_.empty();
}

// Must be called before a choice changes a picker, because it copies the state that Undo will put
// back. While recording_ is false it does nothing; Surprise uses that to keep the choices it makes
// from adding steps of their own.
void LookHistory::record() {
  if (!recording_) return;
  eng::ProgressStore* store = services().store;
  std::vector<PickerState> snap;
  for (ItemPicker* p : world().find_all<ItemPicker>()) {
    // A picker without a picture keeps the empty sprite and opaque white given here, and one
    // without a key stays at "not stored".
    PickerState s{eng::Ref<ItemPicker>(p), p->current, p->previous, p->isImageActive, {}, {1, 1, 1, 1}, false, 0};
    if (eng::Image* img = p->DefImage.get()) {
      s.sprite = img->sprite;
      s.colour = img->get_color();
    }
    if (store && !p->Item_name.empty()) {
      // Presence is kept beside the value so that Undo can tell an absent key from one that holds
      // 0.
      s.stored = store->has(p->Item_name);
      s.value = store->get_int(p->Item_name);
    }
    snap.push_back(std::move(s));
  }
  // At 200 records the oldest goes first, so the count is 200 again after the push.
  if (records_.size() >= kMaxSteps) records_.erase(records_.begin());
  records_.push_back(std::move(snap));
  refresh_button();
}

void LookHistory::Undo() {
  play_cue(*this, cue::Click, false);
  if (records_.empty()) return;
  // The record is moved out before pop_back destroys the element it came from.
  std::vector<PickerState> snap = std::move(records_.back());
  records_.pop_back();
  eng::ProgressStore* store = services().store;
  for (const PickerState& s : snap) {
    ItemPicker* p = s.picker.get();
    if (!p) continue;
    // Every button of the picker is closed first, whichever was open, so that only the restored
    // one is highlighted below.
    for (int k = 0; k < static_cast<int>(p->Buttons.size()); ++k) style::close_choice(style::button_at(p->Buttons, k), p->def_sp);
    p->current = s.current;
    p->previous = s.previous;
    p->isImageActive = s.isImageActive;
    if (eng::Image* img = p->DefImage.get()) {
      // A tween still running on the picture could write over the sprite or colour restored next.
      world().tweens().kill_tweens_of(*img);
      img->set_sprite(s.sprite);
      img->set_color(s.colour);
    }
    // A negative index means that no item was chosen, so no button is opened.
    if (s.current >= 0) style::open_choice(style::button_at(p->Buttons, s.current), p->Select_sp, true);
    if (store && !p->Item_name.empty()) {
      if (s.stored) store->set_int(p->Item_name, s.value);
      else store->remove(p->Item_name);
    }
  }
  world().log().info(fmt::format("Undo: {} step(s) left", records_.size()));
  refresh_button();
}

void LookHistory::reflect(eng::TypeBuilder<LookHistory>& t) {
  t.field("UndoButton", &LookHistory::UndoButton).state("steps", &LookHistory::steps).method("Undo", &LookHistory::Undo);
}

// ---- SurpriseLook ---------------------------------------------------------------------------

bool SurpriseLook::locked(ItemPicker& p, int item) {
  // An item with no button or no PurchaseItem on it counts as free. Where the component is there
  // but its id or the store cannot be read, the item counts as locked, as it does while its unlock
  // key reads 0.
  eng::Image* b = style::button_at(p.Buttons, item);
  eng::Component* lock = b ? b->node().get_component("PurchaseItem") : nullptr;
  if (!lock) return false;
  const eng::TypeInfo* info = world().registry().find("PurchaseItem");
  const eng::FieldInfo* id = info ? info->find_field("item_Id") : nullptr;
  if (!id) return true;
  const eng::Value v = id->get(*lock);
  const int* item_id = std::get_if<int>(&v.v);
  return !item_id || !services().store || services().store->get_int(keys::unlock_item(*item_id)) == 0;
}

void SurpriseLook::Surprise() {
  play_cue(*this, cue::Sparkle, false);
  LookHistory* history = nullptr;
  for (LookHistory* h : world().find_all<LookHistory>())
    if (h->is_active_and_enabled()) history = h;
  // The record is written before recording stops: the order makes the whole surprise one step.
  if (history) history->record();
  if (history) history->recording_ = false;
  eng::Random* random = services().random;
  // The counter is used as the last index handed out, not as a number of categories: 2 lets
  // pickers 0, 1 and 2 take part. Without a bar all pickers do.
  const int handed_out = Bar ? Bar->counter : static_cast<int>(Pickers.size()) - 1;
  for (int k = 0; k < static_cast<int>(Pickers.size()) && k <= handed_out; ++k) {
    ItemPicker* p = Pickers[static_cast<size_t>(k)].get();
    if (!p || p->Changing_sp.empty()) continue;
    // This reads the dress picker as it stands now, so a full dress picked earlier in this same
    // loop already counts.
    if (auto* d = dynamic_cast<DressingMenu*>(p); d && d->isBottom && d->DressItem &&
                                                   d->DressItem->current >= ItemPicker::kFirstFullDress)
      continue;
    std::vector<int> free;
    for (int i = 0; i < static_cast<int>(p->Changing_sp.size()); ++i)
      if (i != p->current && !locked(*p, i)) free.push_back(i);
    // With nothing else unlocked, the category keeps what it has.
    if (free.empty()) continue;
    const int pick = free[static_cast<size_t>(random ? random->range_int(0, static_cast<int>(free.size())) : 0)];
    p->isImageActive = true;
    p->SelectItem(pick);
  }
  if (history) history->recording_ = true;
  if (eng::ParticleEffect* e = Part.get()) e->play();
}

void SurpriseLook::reflect(eng::TypeBuilder<SurpriseLook>& t) {
  t.field("Pickers", &SurpriseLook::Pickers)
      .field("Bar", &SurpriseLook::Bar)
      .field("Part", &SurpriseLook::Part)
      .method("Surprise", &SurpriseLook::Surprise);
}

}  // namespace salon
