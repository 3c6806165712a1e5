// PlayReward: coins for playing. The button that finishes a play scene calls Pay(); the first
// time a scene is finished it pays Amount coins, flying in to the scene's own counter
// (Text_Targets[0] of its Targets). The payout is remembered per scene ("PlayReward" and the
// scene's name) in the same change of the store as the coins, so it is paid once, ever.
#pragma once
#include <string>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"

namespace salon {

class PlayReward : public eng::Component {
  ENG_COMPONENT(PlayReward)
 public:
  int Amount = 100;  // coins for the first finish of this scene
  // The scene whose first finish pays; empty: the scene that is loaded.
  std::string sceneName;

  void Pay();
  bool paid();  // this scene's reward has been paid

  static void reflect(eng::TypeBuilder<PlayReward>& t);

 private:
  std::string key() const;
};

}  // namespace salon
