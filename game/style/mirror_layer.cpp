// A picture that follows another picture's item.
#include "game/style/mirror_layer.h"

namespace salon {

// Finds the first Source_sp entry equal to the source's sprite, within the length both lists
// share, and shows the Mirror_sp entry at that index. Without a match only the alpha drops to 0
// and the old sprite stays set. The setters run only on a difference, as this is called every
// frame.
void MirrorLayer::follow() {
  auto* own = get_component<eng::Image>();
  if (!own) return;
  const eng::Image* src = Source.get();
  eng::Color c = src ? src->get_color() : eng::Color{1, 1, 1, 0};
  const eng::Sprite* shown = nullptr;
  if (src && src->node().active_in_hierarchy()) {
    for (size_t i = 0; i < Source_sp.size() && i < Mirror_sp.size(); ++i)
      if (Source_sp[i] == src->sprite) {
        shown = &Mirror_sp[i];
        break;
      }
  }
  if (!shown || shown->empty()) {  // no item, or an item with no part here
    c.a = 0;
  } else if (!(own->sprite == *shown)) {
    own->set_sprite(*shown);
  }
  if (!(own->get_color() == c)) own->set_color(c);
}

void MirrorLayer::reflect(eng::TypeBuilder<MirrorLayer>& t) {
  t.field("Source", &MirrorLayer::Source)
      .required()
      .field("Source_sp", &MirrorLayer::Source_sp)
      .field("Mirror_sp", &MirrorLayer::Mirror_sp);
}

}  // namespace salon
