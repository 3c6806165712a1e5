// The finished look: a character dressed and made up as stored. Each time its node is
// enabled, every picture takes the entry of its sprite list that the store names for its
// category (the index the category's picker stored; 0 when absent).
//
// SetmakeUpItems composes the nine makeup pictures. AllWorking composes those nine, the
// girl's clothes (a dress whose sprite name holds "Top" is worn with the stored bottom; a
// full dress hides the bottom), her glasses, and the man's six pictures. A picture or list
// the scene leaves empty is skipped, so one component serves the girl's look and the man's.
//
// A stored index outside its list (a save from a game with more items, a hand-edited store)
// shows the category's first item and logs one warning; the stored value is kept.
#pragma once
#include <string_view>
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/ui/image.h"

namespace salon {

class SetmakeUpItems : public eng::Component {
  ENG_COMPONENT(SetmakeUpItems)
 public:
  eng::Ref<eng::Image> Blush, EyeBrows, EyeBalls, EyeLashes, EyeShadows, Lipstick, Hairs, Earings, Necklace;
  std::vector<eng::Sprite> Blush_sp, EyeBrows_sp, EyeBalls_sp, EyeLashes_sp, EyeShadows_sp, Lipstick_sp, Hairs_sp,
      Earings_sp, Necklace_sp;

  void on_enable() override;
  static void reflect(eng::TypeBuilder<SetmakeUpItems>& t);
};

class AllWorking : public eng::Component {
  ENG_COMPONENT(AllWorking)
 public:
  eng::Ref<eng::Image> Blush, EyeBrows, EyeBalls, EyeLashes, EyeShadows, Lipstick, Hairs, Earings, Necklace;
  eng::Ref<eng::Image> GirlBottom, GirlDress, Girlbag, GirlShoe, GirlFlowers;
  std::vector<eng::Sprite> Blush_sp, EyeBrows_sp, EyeBalls_sp, EyeLashes_sp, EyeShadows_sp, Lipstick_sp, Hairs_sp,
      Earings_sp, Necklace_sp;
  std::vector<eng::Sprite> GirlBottom_sp, GirlDress_sp, Girlbag_sp, GirlShoe_sp, GirlFlowers_sp;
  eng::Ref<eng::Image> MenBotom, MenShirt, MenCoats, MenHairs, MenShoes, MenEyeBall;
  std::vector<eng::Sprite> MenBotom_sp, MenShirt_sp, MenCoats_sp, MenHairs_sp, MenShoes_sp, MenEyeBall_sp;
  // The girl's sixth dress-up category.
  eng::Ref<eng::Image> GirlGlasses;
  std::vector<eng::Sprite> GirlGlasses_sp;

  void on_enable() override;
  static void reflect(eng::TypeBuilder<AllWorking>& t);
};

namespace look {
// The entry of list for the index stored under key: entry 0 (with one warning) when the
// index lies outside; null for an empty list.
const eng::Sprite* stored_entry(const eng::Component& asker, const std::vector<eng::Sprite>& list, std::string_view key);
// Sets picture from the stored entry; nothing when either is missing.
void set_from_store(const eng::Component& asker, const eng::Ref<eng::Image>& picture,
                    const std::vector<eng::Sprite>& list, std::string_view key);
// A dress sprite worn with a bottom: its name holds "Top" (case as written).
bool is_top(const eng::Sprite& dress);
}  // namespace look

}  // namespace salon
