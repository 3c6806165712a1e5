// The finished look, composed from the stored choices.
#include "game/style/final_look.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/shell/keys.h"

namespace salon {

namespace look {

// The pointer leads into the caller's list, so it holds only while that list is unchanged. With no
// store or no stored value the index is 0 and the first picture shows without a warning. With 12
// pictures, a stored 11 gives the last one, while 12 or -1 is reported and gives the first.
const eng::Sprite* stored_entry(const eng::Component& asker, const std::vector<eng::Sprite>& list, std::string_view key) {
  if (list.empty()) return nullptr;
  eng::ProgressStore* store = asker.services().store;
  const int i = store ? store->get_int(key) : 0;
  if (i < 0 || i >= static_cast<int>(list.size())) {
    asker.world().log().warn(fmt::format("{}: stored \"{}\" = {} is beyond its {} pictures; showing the first",
                                         asker.type_name(), key, i, list.size()));
    return &list.front();
  }
  return &list[static_cast<size_t>(i)];
}

// The picture is tested before the store is read, so a category without a picture in the scene
// stays silent even if its stored index is out of range.
void set_from_store(const eng::Component& asker, const eng::Ref<eng::Image>& picture,
                    const std::vector<eng::Sprite>& list, std::string_view key) {
  eng::Image* img = picture.get();
  if (!img) return;
  if (const eng::Sprite* s = stored_entry(asker, list, key)) img->set_sprite(*s);
}

// Matches anywhere in the name and minds the case: "LaceTop2" is a top, "laceTOP" is not. Renaming
// a dress sprite can therefore change whether AllWorking shows the bottom.
bool is_top(const eng::Sprite& dress) { return dress.name.find("Top") != std::string::npos; }

}  // namespace look

namespace {

// The nine makeup pictures, in their order, with the key each reads.
template <class T>
void compose_makeup(const T& c) {
  look::set_from_store(c, c.Blush, c.Blush_sp, "Blush");
  // Some keys differ from the field names: "EyesBrows" here, "EyeBall" and "EyeShades" below. Each
  // must equal the Item_name of the picker that stores the category, and the same pairs stand
  // again in makeup_entries of list_check.cpp.
  look::set_from_store(c, c.EyeBrows, c.EyeBrows_sp, "EyesBrows");
  look::set_from_store(c, c.EyeBalls, c.EyeBalls_sp, "EyeBall");
  look::set_from_store(c, c.EyeLashes, c.EyeLashes_sp, "EyeLashes");
  look::set_from_store(c, c.EyeShadows, c.EyeShadows_sp, "EyeShades");
  look::set_from_store(c, c.Lipstick, c.Lipstick_sp, "Lipstick");
  look::set_from_store(c, c.Hairs, c.Hairs_sp, "Hairs");
  look::set_from_store(c, c.Earings, c.Earings_sp, "Earings");
  look::set_from_store(c, c.Necklace, c.Necklace_sp, "Necklace");
}

// A template because the two components declare the same field names without a common base that
// holds them. It is separate from reflect_makeup_lists because AllWorking registers girl's
// pictures between the two.
template <class T>
void reflect_makeup_pictures(eng::TypeBuilder<T>& t) {
  t.field("Blush", &T::Blush)
      .field("EyeBrows", &T::EyeBrows)
      .field("EyeBalls", &T::EyeBalls)
      .field("EyeLashes", &T::EyeLashes)
      .field("EyeShadows", &T::EyeShadows)
      .field("Lipstick", &T::Lipstick)
      .field("Hairs", &T::Hairs)
      .field("Earings", &T::Earings)
      .field("Necklace", &T::Necklace);
}

template <class T>
void reflect_makeup_lists(eng::TypeBuilder<T>& t) {
  t.field("Blush_sp", &T::Blush_sp)
      .field("EyeBrows_sp", &T::EyeBrows_sp)
      .field("EyeBalls_sp", &T::EyeBalls_sp)
      .field("EyeLashes_sp", &T::EyeLashes_sp)
      .field("EyeShadows_sp", &T::EyeShadows_sp)
      .field("Lipstick_sp", &T::Lipstick_sp)
      .field("Hairs_sp", &T::Hairs_sp)
      .field("Earings_sp", &T::Earings_sp)
      .field("Necklace_sp", &T::Necklace_sp);
}

}  // namespace

void SetmakeUpItems::on_enable() { compose_makeup(*this); }

void SetmakeUpItems::reflect(eng::TypeBuilder<SetmakeUpItems>& t) {
  reflect_makeup_pictures(t);
  reflect_makeup_lists(t);
}

// An empty GirlDress_sp skips the whole dress step, and the bottom then keeps the sprite and
// active state it already has.
void AllWorking::on_enable() {
  compose_makeup(*this);
  // The dress step: a top goes with the stored bottom, a full dress hides the bottom.
  if (const eng::Sprite* dress = look::stored_entry(*this, GirlDress_sp, "GirlDress")) {
    // The test goes by the sprite's name, whereas DressingMenu::before_change goes by the index, 9
    // and up; the order of the dress list has to keep the two in step.
    if (look::is_top(*dress)) {
      if (GirlDress) GirlDress->node().set_active(true);
      look::set_from_store(*this, GirlDress, GirlDress_sp, "GirlDress");
      // A full dress composed earlier in this scene may have hidden the bottom.
      if (GirlBottom) GirlBottom->node().set_active(true);
      look::set_from_store(*this, GirlBottom, GirlBottom_sp, "GirlBottom");
    } else {
      look::set_from_store(*this, GirlDress, GirlDress_sp, "GirlDress");
      // Only the node is switched off. The stored bottom index stays, so a later enabling with a
      // top brings that bottom back.
      if (GirlBottom) GirlBottom->node().set_active(false);
    }
  }
  look::set_from_store(*this, Girlbag, Girlbag_sp, "Girlbag");
  look::set_from_store(*this, GirlShoe, GirlShoe_sp, "GirlShoe");
  look::set_from_store(*this, GirlFlowers, GirlFlowers_sp, "GirlFlowers");
  look::set_from_store(*this, GirlGlasses, GirlGlasses_sp, keys::GirlGlasses);
  look::set_from_store(*this, MenBotom, MenBotom_sp, "MenBotom");
  look::set_from_store(*this, MenShirt, MenShirt_sp, "MenShirt");
  look::set_from_store(*this, MenCoats, MenCoats_sp, "MenCoats");
  look::set_from_store(*this, MenHairs, MenHairs_sp, "MenHairs");
  look::set_from_store(*this, MenShoes, MenShoes_sp, "MenShoes");
  look::set_from_store(*this, MenEyeBall, MenEyeBall_sp, "MenEyeBall");
}

void AllWorking::reflect(eng::TypeBuilder<AllWorking>& t) {
  reflect_makeup_pictures(t);
  t.field("GirlBottom", &AllWorking::GirlBottom)
      .field("GirlDress", &AllWorking::GirlDress)
      .field("Girlbag", &AllWorking::Girlbag)
      .field("GirlShoe", &AllWorking::GirlShoe)
      .field("GirlFlowers", &AllWorking::GirlFlowers);
  reflect_makeup_lists(t);
  // A further category needs its picture and list registered here, its line in on_enable, and its
  // entry in entries() of list_check.cpp, without which a list that is too short goes unreported.
  t.field("GirlBottom_sp", &AllWorking::GirlBottom_sp)
      .field("GirlDress_sp", &AllWorking::GirlDress_sp)
      .field("Girlbag_sp", &AllWorking::Girlbag_sp)
      .field("GirlShoe_sp", &AllWorking::GirlShoe_sp)
      .field("GirlFlowers_sp", &AllWorking::GirlFlowers_sp)
      .field("MenBotom", &AllWorking::MenBotom)
      .field("MenShirt", &AllWorking::MenShirt)
      .field("MenCoats", &AllWorking::MenCoats)
      .field("MenHairs", &AllWorking::MenHairs)
      .field("MenShoes", &AllWorking::MenShoes)
      .field("MenEyeBall", &AllWorking::MenEyeBall)
      .field("MenBotom_sp", &AllWorking::MenBotom_sp)
      .field("MenShirt_sp", &AllWorking::MenShirt_sp)
      .field("MenCoats_sp", &AllWorking::MenCoats_sp)
      .field("MenHairs_sp", &AllWorking::MenHairs_sp)
      .field("MenShoes_sp", &AllWorking::MenShoes_sp)
      .field("MenEyeBall_sp", &AllWorking::MenEyeBall_sp)
      .field("GirlGlasses", &AllWorking::GirlGlasses)
      .field("GirlGlasses_sp", &AllWorking::GirlGlasses_sp);
}

}  // namespace salon
