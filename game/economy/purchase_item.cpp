// Item unlocking for coins or a rewarded video.
#include "game/economy/purchase_item.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/audio/cues.h"
#include "game/audio/sound_manager.h"
#include "game/economy/coin_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/keys.h"

namespace salon {

void PurchaseItem::on_start() {
  if (auto* button = get_component<eng::Button>()) {
    eng::Ref<PurchaseItem> self(this);
    button->on_click_event.add_listener([self] {
      if (PurchaseItem* p = self.get()) p->Unlock_Item();
    });
  }
  if (_coin && price_Text) price_Text->set_text(std::to_string(value_Amount));
  if (services().store && services().store->get_int(keys::unlock_item(item_Id)) == 1 && item_Lock)
    item_Lock->set_active(false);
}

bool PurchaseItem::unlocked() { return services().store && services().store->get_int(keys::unlock_item(item_Id)) != 0; }

void PurchaseItem::CallEvent() {
  if (item_Lock) item_Lock->set_active(false);
  perform_Function.invoke(world());
}

void PurchaseItem::store_unlock() {
  if (services().store) services().store->set_int(keys::unlock_item(item_Id), 1);
}

void PurchaseItem::Unlock_Item() {
  play_cue(*this, cue::Click, false);
  eng::ProgressStore* store = services().store;
  if (!store) return;
  if (unlocked()) {
    CallEvent();
    return;
  }
  GameManager* gm = world().single<GameManager>();
  if (!_coin) {
    const bool online = services().net && services().net->reachable();
    if (!online) {
      world().log().info("Error. Check internet connection!");
      if (gm) gm->OpenPopup(popup::NoInternet);
      return;
    }
    world().log().info("Play RewardAdd");
    if (!services().ads) return;
    eng::Ref<PurchaseItem> self(this);
    services().ads->show_rewarded([self] {
      PurchaseItem* p = self.get();
      if (!p) return;  // the item's scene is gone; the reward has nothing to open
      p->store_unlock();
      if (p->item_Lock) p->item_Lock->set_active(false);
    });
    return;
  }
  const int balance = store->get_int(keys::CoinCounter);
  world().log().info(std::to_string(balance));
  if (balance < value_Amount) {
    world().log().info("You Have less Coins");
    if (gm) gm->OpenPopup(popup::NoCoins);
    return;
  }
  {
    eng::StoreTransaction change(*store);
    if (CoinManager* cm = world().single<CoinManager>()) {
      cm->CoinAnimation(value_Amount, {0, 0}, ProcessType::Subtract, AnimWay::Particles, true, true, 0,
                        AnimType::TextAnim);
    } else {
      store->set_int(keys::CoinCounter, balance - value_Amount);
    }
    store_unlock();
    change.commit();
  }
  if (item_Lock) item_Lock->set_active(false);
  world().log().info(std::to_string(item_Id));
}

void PurchaseItem::reflect(eng::TypeBuilder<PurchaseItem>& t) {
  t.field("item_Id", &PurchaseItem::item_Id)
      .field("item_Lock", &PurchaseItem::item_Lock)
      .field("price_Text", &PurchaseItem::price_Text)
      .field("_coin", &PurchaseItem::_coin)
      .field("value_Amount", &PurchaseItem::value_Amount)
      .field("perform_Function", &PurchaseItem::perform_Function)
      .method("Unlock_Item", &PurchaseItem::Unlock_Item)
      .method("CallEvent", &PurchaseItem::CallEvent);
}

}  // namespace salon
