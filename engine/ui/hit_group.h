// Pointer-hit group: decides for its node and all its children whether they take pointer
// hits (blocks_hits) and whether their buttons react (interactable); alpha multiplies the
// colour of every graphic below it.
#pragma once
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace eng {

class PointerHitGroup : public Component {
  ENG_COMPONENT(PointerHitGroup)
 public:
  bool blocks_hits = true;
  bool interactable = true;
  float alpha = 1;
  static void reflect(TypeBuilder<PointerHitGroup>& t) {
    t.field("blocks_hits", &PointerHitGroup::blocks_hits)
        .field("interactable", &PointerHitGroup::interactable)
        .field("alpha", &PointerHitGroup::alpha);
  }
};

}  // namespace eng
