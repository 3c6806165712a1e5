// The run-wide rule of the game's managers (GameManager, SoundManager, CoinManager): the
// first copy created becomes the instance and lives for the whole run with everything under
// its node; a later copy, brought by a scene that carries one, removes its own node at once.
//
//   void CoinManager::on_awake() { claim_instance(*this, Instance); }
//
// The instance is a weak reference, so it reads empty once its world is gone (tests run many
// worlds one after another).
#pragma once
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace salon {

// Runs the rule for self; true when self is (now) the instance. A copy is switched off
// before its node goes, so nothing under it starts, plays or draws in its last frame.
template <class T>
bool claim_instance(T& self, eng::Ref<T>& instance) {
  const bool first = !instance || instance.get() == &self;
  if (first) {
    instance = eng::Ref<T>(&self);
  } else {
    self.node().set_active(false);
    self.world().destroy(&self.node());
  }
  self.world().keep_across_loads(&self.node());
  return first;
}

}  // namespace salon
