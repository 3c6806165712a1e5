/*
 * Pays a scene's coin reward once and remembers it under that scene's key in the progress store.
 * Pay asks paid() first, then credits the coins and sets the flag inside one StoreTransaction, so
 * the two are saved together.
 */
#include "game/economy/play_reward.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "game/economy/coin_manager.h"
#include "game/shell/keys.h"

namespace salon {

std::string PlayReward::key() const {
  return keys::play_reward(sceneName.empty() ? world().active_scene_name() : sceneName);
}

bool PlayReward::paid() { return services().store && services().store->get_int(key()) != 0; }

void PlayReward::Pay() {
  eng::ProgressStore* store = services().store;
  if (!store || paid() || Amount <= 0) return;
  eng::StoreTransaction change(*store);
  // Without a CoinManager the coins go straight into the stored counter, added through coin_sum.
  if (CoinManager* cm = world().single<CoinManager>())
    cm->CoinAnimation(Amount, node().position().xy(), ProcessType::Add, AnimWay::Coins, true, true, 0,
                      AnimType::CoinAnim);
  else
    store->set_int(keys::CoinCounter, coin_sum(store->get_int(keys::CoinCounter), Amount));
  store->set_int(key(), 1);
  change.commit();
  world().log().info(fmt::format("PlayReward: {} coins for the first finish of \"{}\"", Amount, key()));
}

void PlayReward::reflect(eng::TypeBuilder<PlayReward>& t) {
  t.field("Amount", &PlayReward::Amount).field("sceneName", &PlayReward::sceneName).method("Pay", &PlayReward::Pay);
}

}  // namespace salon
