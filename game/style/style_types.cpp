// Registers the component types of the game's style folder.
#include "game/style/style_types.h"

#include "engine/tree/reflect.h"
#include "game/style/category_bar.h"
#include "game/style/final_look.h"
#include "game/style/item_picker.h"
#include "game/style/look_history.h"
#include "game/style/mirror_layer.h"

namespace salon {

// Puts the component classes of the style scenes into the registry it is given. PurchaseItem,
// which SurpriseLook looks up by name at run time, is not among them, so its registration lies
// outside this function.
void register_style_types(eng::Registry& registry) {
  registry.add<MakeUpMenuBar>();
  registry.add<DressingItems>();
  registry.add<NailBottom>();
  registry.add<MenuItems>();
  registry.add<DressingMenu>();
  registry.add<SetmakeUpItems>();
  registry.add<AllWorking>();
  registry.add<LookHistory>();
  registry.add<SurpriseLook>();
  registry.add<MirrorLayer>();
}

}  // namespace salon
