// Small helpers for the references the game's components keep to scene objects. A reference
// may be missing (never set in the scene file, or its object destroyed) and a list index may
// be out of range: each helper then does nothing or gives null, as the components expect.
#pragma once
#include <vector>

#include "engine/tree/node.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"

namespace salon {

// Entry i of a list of references; null when i is out of range or the entry is gone.
template <class T>
T* at(const std::vector<eng::Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

// Switches a node on or off.
inline void show(eng::Node* n, bool on) {
  if (n) n->set_active(on);
}
inline void show(const eng::Ref<eng::Node>& n, bool on) { show(n.get(), on); }

// Plays a particle effect from the start.
inline void play(eng::ParticleEffect* effect) {
  if (effect) effect->play();
}

// The fill image of a progress slider: the Image on the slider's first child.
inline eng::Ref<eng::Image> fill_of(const eng::Ref<eng::Node>& slider) {
  eng::Node* bar = slider ? slider->child(0) : nullptr;
  return eng::Ref<eng::Image>(bar ? bar->get_component<eng::Image>() : nullptr);
}

}  // namespace salon
