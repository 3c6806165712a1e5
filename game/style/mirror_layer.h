// MirrorLayer: a second picture that follows a character picture, for items drawn in two
// parts on different layers (long hair: the front over the face, the back behind the body).
// Each frame it shows the entry of Mirror_sp whose index is that of the source's sprite in
// Source_sp, with the source's colour; it is see-through while the source shows a sprite that
// is not in the list, whose entry here is empty, or whose node is off. Whoever changes the source (a picker, a finished
// look, undo) needs to know nothing of it.
#pragma once
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/ui/image.h"

namespace salon {

class MirrorLayer : public eng::Component {
  ENG_COMPONENT(MirrorLayer)
 public:
  eng::Ref<eng::Image> Source;
  std::vector<eng::Sprite> Source_sp;
  std::vector<eng::Sprite> Mirror_sp;

  void on_enable() override { follow(); }
  void on_update() override { follow(); }
  static void reflect(eng::TypeBuilder<MirrorLayer>& t);

 private:
  void follow();
};

}  // namespace salon
