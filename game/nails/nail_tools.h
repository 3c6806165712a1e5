// The working tools of a finger: the colour picker (ChangeNailColors), the sticker picker
// (InstantiateObject), and the edit controls each new sticker gets (InstantiateDrag): drag
// them to move the sticker, use the resize and rotate handles (sticker_handles.h), then tick
// to keep the sticker or cross to take it away. A kept sticker keeps its controls, hidden;
// holding the sticker brings them back (ButtonLongPressListener and Delparticles).
//
// Both pickers count one tool used for the finger at their first choice (NailArt.workingTool),
// and they switch the Done button's interactable flag while a sticker is being edited.
//
// NailUndo takes back the last colour or sticker put on the working nail of this finger.
#pragma once
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/core/value.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"

namespace salon {

class IncreaseSize;
class ObjectRotate;

// Highlighted button lists: background and the icon's endless pulse.
void highlight_button(eng::Image* button, const eng::Sprite& select_sp);
void unhighlight_button(eng::Image* button, const eng::Sprite& def_sp);

class ChangeNailColors : public eng::Component {
  ENG_COMPONENT(ChangeNailColors)
 public:
  std::vector<eng::Sprite> Changing_sp;
  eng::Ref<eng::Image> DefImage;
  std::vector<eng::Ref<eng::Image>> Buttons;
  eng::Sprite def_sp;
  eng::Sprite Select_sp;
  std::vector<eng::Ref<eng::ParticleEffect>> Part;
  eng::Ref<eng::Button> Done;
  bool isImageActive = false;
  bool isPlayAnim = false;
  int current = -1;
  int previous = -1;

  void SelectItem(int i);
  void PlayPart(bool val);
  void ChangeImage(int curr);
  // Puts back an earlier choice (undo): highlights it, or clears the choice for -1.
  void restore_choice(int i);

  void on_start() override { SelectItem(0); }
  void on_disable() override;
  static void reflect(eng::TypeBuilder<ChangeNailColors>& t);

 private:
  int chosen_finger_ = -1;  // NailArt.countFinger when current was chosen
};

class InstantiateDrag;

class InstantiateObject : public eng::Component {
  ENG_COMPONENT(InstantiateObject)
 public:
  eng::Ref<eng::Node> ImageInstantiatePoint;
  eng::Ref<eng::Node> DragInstantiatePoint;
  eng::Ref<eng::Node> DonePoint;
  eng::Ref<InstantiateDrag> Drag;
  eng::Ref<eng::Image> StickerStone;
  std::vector<eng::Sprite> Item_Sp;
  eng::Ref<eng::Image> Timer;
  std::vector<eng::Ref<eng::Image>> Buttons;
  eng::Sprite def_sp;
  eng::Sprite Select_sp;
  eng::Ref<eng::Button> Done;
  int current = -1;
  int previous = -1;

  void SelectItem(int i);
  void InstantiateObj(int curr);
  void DestroyPevious();

  void on_disable() override;
  static void reflect(eng::TypeBuilder<InstantiateObject>& t);
};

class InstantiateDrag : public eng::Component {
  ENG_COMPONENT(InstantiateDrag)
 public:
  static constexpr float kPressHeight = 0.7f;  // share of the screen height a drag may start at
  static constexpr float kAboveFinger = 0.8f;  // world units
  static constexpr float kDepth = 50;

  eng::Ref<eng::Node> DragObj;
  eng::Ref<eng::Node> DragImage;
  eng::Ref<eng::Node> DonePoint;
  eng::Ref<IncreaseSize> Scale;
  eng::Ref<ObjectRotate> rotate;
  eng::Ref<eng::Button> Done;
  bool isAttach = false;

  void Tick();
  void Cancel();

  void on_start() override;
  unsigned pointer_events() const override { return eng::pointer::BeginDrag | eng::pointer::Drag; }
  void on_begin_drag(const eng::PointerEvent& e) override;
  void on_drag(const eng::PointerEvent& e) override;
  static void reflect(eng::TypeBuilder<InstantiateDrag>& t);
};

// Two fingers on a sticker's edit controls: pinch to resize, turn to rotate, about the
// controls' centre, as the handles do. Scale stays within min_scale..max_scale.
class StickerGestures : public eng::Component {
  ENG_COMPONENT(StickerGestures)
 public:
  float min_scale = 0.25f;
  float max_scale = 4.0f;
  bool pinching() const { return pointers_.size() >= 2; }

  unsigned pointer_events() const override { return eng::pointer::Down | eng::pointer::Up | eng::pointer::Drag; }
  void on_pointer_down(const eng::PointerEvent& e) override;
  void on_drag(const eng::PointerEvent& e) override;
  void on_pointer_up(const eng::PointerEvent& e) override;
  void on_disable() override { pointers_.clear(); }
  static void reflect(eng::TypeBuilder<StickerGestures>& t);

 private:
  struct Finger {
    int id;
    eng::Vec2 pos;
  };
  void begin();
  std::vector<Finger> pointers_;
  float start_distance_ = 0, start_angle_ = 0, start_scale_ = 1, start_rotation_ = 0;
};

// The working nail's undo: one step back per press, colours and stickers alike, within the
// finger being decorated.
class NailUndo : public eng::Component {
  ENG_COMPONENT(NailUndo)
 public:
  eng::Ref<eng::Button> button;  // made interactable while there is something to take back

  void Undo();
  int steps() const { return static_cast<int>(history_.size()); }
  void clear() { history_.clear(); }

  // Recorded by the pickers.
  void record_colour(ChangeNailColors& picker, eng::Sprite before, float alpha_before, int choice_before);
  void record_sticker(eng::Node& sticker, eng::Node& controls);

  void on_update() override;
  static void reflect(eng::TypeBuilder<NailUndo>& t);

 private:
  struct Step {
    bool colour = false;
    eng::Ref<ChangeNailColors> picker;
    eng::Sprite sprite;
    float alpha = 0;
    int choice = -1;
    eng::Ref<eng::Node> sticker, controls;
  };
  std::vector<Step> history_;
  int finger_seen_ = -2;
  int steps_ = 0;
};

// The scene's undo, or null.
NailUndo* nail_undo(eng::World& world);

void register_nail_types(eng::Registry& registry);

}  // namespace salon
