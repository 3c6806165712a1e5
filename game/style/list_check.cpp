// List-length checks of pickers and finished looks.
#include "game/style/list_check.h"

#include <fmt/format.h>

#include "engine/tree/node.h"
#include "game/style/final_look.h"
#include "game/style/item_picker.h"

namespace salon::style {

namespace {

// The list pointer leads into the component it was taken from, so an Entry is for use at once, not
// for keeping.
struct Entry {
  const char* field;
  const char* key;
  const std::vector<eng::Sprite>* list;
};

// The pairs of list and key must repeat those of compose_makeup in final_look.cpp, such as
// EyeBrows_sp with "EyesBrows". Under a key that no picker uses, problems() finds no button count
// and passes the list over.
template <class T>
void makeup_entries(const T& c, std::vector<Entry>& out) {
  out.insert(out.end(), {{"Blush_sp", "Blush", &c.Blush_sp},
                         {"EyeBrows_sp", "EyesBrows", &c.EyeBrows_sp},
                         {"EyeBalls_sp", "EyeBall", &c.EyeBalls_sp},
                         {"EyeLashes_sp", "EyeLashes", &c.EyeLashes_sp},
                         {"EyeShadows_sp", "EyeShades", &c.EyeShadows_sp},
                         {"Lipstick_sp", "Lipstick", &c.Lipstick_sp},
                         {"Hairs_sp", "Hairs", &c.Hairs_sp},
                         {"Earings_sp", "Earings", &c.Earings_sp},
                         {"Necklace_sp", "Necklace", &c.Necklace_sp}});
}

// Gives an empty result for a component that is neither kind of look, which lets add_scene pass in
// every component it finds.
std::vector<Entry> entries(const eng::Component& c) {
  std::vector<Entry> out;
  if (auto* m = dynamic_cast<const SetmakeUpItems*>(&c)) makeup_entries(*m, out);
  if (auto* a = dynamic_cast<const AllWorking*>(&c)) {
    makeup_entries(*a, out);
    out.insert(out.end(), {{"GirlBottom_sp", "GirlBottom", &a->GirlBottom_sp},
                           {"GirlDress_sp", "GirlDress", &a->GirlDress_sp},
                           {"Girlbag_sp", "Girlbag", &a->Girlbag_sp},
                           {"GirlShoe_sp", "GirlShoe", &a->GirlShoe_sp},
                           {"GirlFlowers_sp", "GirlFlowers", &a->GirlFlowers_sp},
                           {"GirlGlasses_sp", "GirlGlasses", &a->GirlGlasses_sp},
                           {"MenBotom_sp", "MenBotom", &a->MenBotom_sp},
                           {"MenShirt_sp", "MenShirt", &a->MenShirt_sp},
                           {"MenCoats_sp", "MenCoats", &a->MenCoats_sp},
                           {"MenHairs_sp", "MenHairs", &a->MenHairs_sp},
                           {"MenShoes_sp", "MenShoes", &a->MenShoes_sp},
                           {"MenEyeBall_sp", "MenEyeBall", &a->MenEyeBall_sp}});
  }
  return out;
}

}  // namespace

// Looks are only gathered here and compared in problems(), so a look and the picker that stores
// its index may sit in different scenes, added in either order. Add all scenes before asking for
// the problems.
void ListCheck::add_scene(const eng::Node& root, std::string_view scene) {
  std::vector<ItemPicker*> pickers;
  root.get_components_in_children(pickers);
  for (ItemPicker* p : pickers) {
    const std::string where = fmt::format("{}: {}@{}", scene, p->node().path(), p->type_name());
    if (p->Changing_sp.size() != p->Buttons.size())
      pickers_.push_back(fmt::format("{} has {} item pictures (Changing_sp) for {} buttons (Buttons)", where,
                                     p->Changing_sp.size(), p->Buttons.size()));
    if (p->Item_name.empty()) continue;
    // A new key starts at 0, so the first picker with a button sets count and owner, and a later
    // one takes over only with more. Pickers of 8 and 12 buttons under one key leave 12.
    size_t& most = buttons_[p->Item_name];
    if (p->Buttons.size() > most) {
      most = p->Buttons.size();
      button_owner_[p->Item_name] = where;
    }
  }
  std::vector<eng::Component*> all;
  root.get_components_in_children(all);
  for (eng::Component* c : all) {
    for (const Entry& e : entries(*c)) {
      // A list the scene leaves empty is a picture this look does not show (the man's look
      // carries no makeup); only a list that is there must be long enough.
      if (e.list->empty()) continue;
      // Takes the size rather than the pointer, so the list need not outlive this call.
      looks_.push_back({fmt::format("{}: {}@{}", scene, c->node().path(), c->type_name()), e.field, e.key, e.list->size()});
    }
  }
}

std::vector<std::string> ListCheck::problems() const {
  std::vector<std::string> out = pickers_;
  for (const LookList& l : looks_) {
    auto it = buttons_.find(l.key);
    // With 12 buttons the highest index a button stands for is 11, so 12 pictures are enough and
    // 10 are reported. A count of 0 also ends here, which keeps at() below from failing on a key
    // that has no owner.
    if (it == buttons_.end() || l.size >= it->second) continue;
    out.push_back(fmt::format("{}.{} has {} pictures, shorter than the {} buttons of \"{}\" ({})", l.where, l.field,
                              l.size, it->second, l.key, button_owner_.at(l.key)));
  }
  return out;
}

}  // namespace salon::style
