// LookHistory: undo for the makeup and dress-up scenes. Before every choice the player makes
// (an item, "none", a surprise look) the pickers write down how every picker of the scene
// stands: its choice, its character picture and the value stored under its key. Undo puts
// back the last such record: the previous items go back on, their buttons are highlighted
// again and the store follows (a key that was absent is removed again). The history starts
// empty with the scene, so undo never goes back beyond what this visit chose. Categories that
// were handed out stay handed out.
//
// SurpriseLook: the "surprise me" button. Picks a random item, other than the one worn, in
// every category its bar has handed out, skipping locked items, with the pickers' sparkles;
// the whole surprise is one step of the history. The dress and bottom rule holds: a full
// dress leaves the bottoms alone.
#pragma once
#include <string>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/ui/button.h"
#include "game/style/item_picker.h"

namespace salon {

class HandOutBar;

class LookHistory : public eng::Component {
  ENG_COMPONENT(LookHistory)
 public:
  eng::Ref<eng::Button> UndoButton;  // responds only while there is something to undo
  int steps = 0;                     // records kept (for scripts)

  void Undo();
  // Writes down the scene's pickers as they stand now.
  void record();
  void on_start() override { refresh_button(); }
  static void reflect(eng::TypeBuilder<LookHistory>& t);

  static constexpr size_t kMaxSteps = 200;

 private:
  struct PickerState {
    eng::Ref<ItemPicker> picker;
    int current, previous;
    bool isImageActive;
    eng::Sprite sprite;
    eng::Color colour;
    bool stored;  // the key held a value
    int value;
  };
  std::vector<std::vector<PickerState>> records_;
  bool recording_ = true;
  void refresh_button();
  friend class SurpriseLook;
};

class SurpriseLook : public eng::Component {
  ENG_COMPONENT(SurpriseLook)
 public:
  std::vector<eng::Ref<ItemPicker>> Pickers;  // in the order of the bar's categories
  eng::Ref<HandOutBar> Bar;                    // which categories are handed out
  eng::Ref<eng::ParticleEffect> Part;          // a burst over the whole look

  void Surprise();
  static void reflect(eng::TypeBuilder<SurpriseLook>& t);

 private:
  bool locked(ItemPicker& p, int item);
};

}  // namespace salon
