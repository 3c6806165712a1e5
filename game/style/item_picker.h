// Item pickers: the item list of one category (lipsticks, shoes, ...). Tapping item i
// highlights its button, plays the sparkles, puts the item on the character (DefImage takes
// Changing_sp[i], through a short fade when isPlayAnim) and stores i under the picker's key
// (Item_name), where the finished look reads it. The picker's first report (EnableNext)
// hands out the next category of its bar.
//
// The start-up call SelectItem(0) only arms a picker the scene left unarmed
// (isImageActive false): nothing is chosen, shown or stored until the player picks.
//
// MenuItems reports to a MakeUpMenuBar. DressingMenu reports to a DressingItems bar and keeps
// the dress and bottom rule: a full dress (item 9 and up of the dresses picker) hides the
// bottom and makes the bottoms picker forget its choice; a bottom chosen while a full dress
// is worn hides the dress and makes the dresses picker forget its choice.
//
// Every choice the player makes is first written into the scene's LookHistory, if it has
// one, so that undo can take it back.
#pragma once
#include <string>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"

namespace salon {

class MakeUpMenuBar;
class DressingItems;

class ItemPicker : public eng::Component {
 public:
  eng::Sprite Def_sp;                          // the picture for no item; may be empty
  std::string Item_name;                       // the store key of the chosen index
  std::vector<eng::Sprite> Changing_sp;        // the character's picture of each item
  eng::Ref<eng::Image> DefImage;               // the character's picture of this category
  std::vector<eng::Ref<eng::Image>> Buttons;   // the item buttons, child 0 the icon
  eng::Sprite def_sp;                          // item button background, not chosen
  eng::Sprite Select_sp;                       // item button background, chosen
  std::vector<eng::Ref<eng::ParticleEffect>> Part;  // sparkles of a put-on item
  bool isImageActive = false;  // armed: choices are applied
  bool isPlayAnim = false;     // items go on with a fade
  int current = -1;            // the chosen item; -1 none
  int previous = -1;           // the item to un-highlight next
  bool isCheck = true;         // not yet reported to the bar

  void SelectItem(int i);
  void NoneImg();
  void EnableNext();
  void PlayPart(bool val);
  void ChangeImage(int curr);

  void on_start() override;

  static constexpr int kFirstFullDress = 9;

 protected:
  virtual void report_to_bar() = 0;
  // The dress and bottom rule, run first in ChangeImage; nothing for makeup.
  virtual void before_change(int) {}
  virtual bool stores_choice() const { return true; }
  // Un-highlights button k and, for faded pickers, stops DefImage's fades.
  void unhighlight(int k);

  template <class T>
  static void reflect_head(eng::TypeBuilder<T>& t) {
    t.field("Def_sp", &T::Def_sp).field("Item_name", &T::Item_name);
  }
  template <class T>
  static void reflect_tail(eng::TypeBuilder<T>& t) {
    t.field("Changing_sp", &T::Changing_sp)
        .field("DefImage", &T::DefImage)
        .required()
        .field("Buttons", &T::Buttons)
        .field("def_sp", &T::def_sp)
        .field("Select_sp", &T::Select_sp)
        .field("Part", &T::Part)
        .field("isImageActive", &T::isImageActive)
        .field("isPlayAnim", &T::isPlayAnim)
        .state("current", &T::current)
        .state("previous", &T::previous)
        .state("isCheck", &T::isCheck)
        .method("SelectItem", &T::SelectItem)
        .method("NoneImg", &T::NoneImg)
        .method("EnableNext", &T::EnableNext)
        .method("PlayPart", &T::PlayPart)
        .method("ChangeImage", &T::ChangeImage);
  }

 private:
  friend class LookHistory;
  void record_choice();
  bool quiet_ = false;  // inside a choice that is already in the history, or start-up
};

class MenuItems : public ItemPicker {
  ENG_COMPONENT(MenuItems)
 public:
  eng::Ref<MakeUpMenuBar> Bar;
  static void reflect(eng::TypeBuilder<MenuItems>& t);

 protected:
  void report_to_bar() override;
};

class DressingMenu : public ItemPicker {
  ENG_COMPONENT(DressingMenu)
 public:
  bool isDress = false;              // this picker chooses dresses
  eng::Ref<eng::Image> Bottom;       // the character's bottom picture
  eng::Ref<DressingMenu> BottomItem; // the bottoms picker
  bool isBottom = false;             // this picker chooses bottoms
  eng::Ref<eng::Image> Dress;        // the character's dress picture
  eng::Ref<DressingMenu> DressItem;  // the dresses picker
  eng::Ref<DressingItems> Bar;
  static void reflect(eng::TypeBuilder<DressingMenu>& t);

 protected:
  void report_to_bar() override;
  void before_change(int curr) override;
  bool stores_choice() const override { return !Item_name.empty(); }
};

}  // namespace salon
