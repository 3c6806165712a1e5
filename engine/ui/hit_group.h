// Pointer-hit group: decides for its node and all its children whether they take pointer
// hits (blocks_hits) and whether their buttons react (interactable); alpha multiplies the
// colour of every graphic below it.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"

namespace eng {

class PointerHitGroup : public Component {
  ENG_COMPONENT(PointerHitGroup)
 public:
  bool blocks_hits = true;
  bool interactable = true;
  float alpha = 1;
  // The nearest group above this one's node, as the world's last walk found it (current while
  // cache_version() is the world's structure version).
  const PointerHitGroup* parent_group() const { return parent_group_; }
  unsigned long long cache_version() const { return cache_version_; }
  static void reflect(TypeBuilder<PointerHitGroup>& t) {
    t.field("blocks_hits", &PointerHitGroup::blocks_hits)
        .field("interactable", &PointerHitGroup::interactable)
        .field("alpha", &PointerHitGroup::alpha);
  }

 private:
  friend class SceneView;  // fills the walk's findings (scene_view.cpp)
  const PointerHitGroup* parent_group_ = nullptr;
  unsigned long long cache_version_ = 0;
};

}  // namespace eng
