// Registers the component types of the game's economy folder.
#include "game/economy/economy_types.h"

#include "engine/tree/reflect.h"
#include "game/economy/coin_manager.h"
#include "game/economy/daily_reward.h"
#include "game/economy/picker_wheel.h"
#include "game/economy/play_reward.h"
#include "game/economy/purchase_item.h"
#include "game/economy/timer.h"

namespace salon {

// A class added to an included header still needs its own line here: picker_wheel.h alone accounts
// for four, PickerWheel, SpinButton, WheelOdds and SpinBadge. RewardItem and WheelPiece are plain
// records rather than components, so they have none.
void register_economy_types(eng::Registry& registry) {
  registry.add<CoinManager>();
  registry.add<Targets>();
  registry.add<PurchaseItem>();
  registry.add<RewardPref>();
  registry.add<DailyReward>();
  registry.add<Timer>();
  registry.add<DailyGifts>();
  registry.add<PickerWheel>();
  registry.add<SpinButton>();
  registry.add<WheelOdds>();
  registry.add<SpinBadge>();
  registry.add<PlayReward>();
}

}  // namespace salon
