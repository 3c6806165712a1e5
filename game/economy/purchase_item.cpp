// Item unlocking for coins or a rewarded video.
#include "game/economy/purchase_item.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"
#include "engine/ui/button.h"
#include "game/shell/cues.h"
#include "game/audio/sound_manager.h"
#include "game/economy/coin_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/grown_ups.h"
#include "game/shell/keys.h"

namespace salon {

void PurchaseItem::on_start() {
  if (auto* button = get_component<eng::Button>()) {
    // The listener holds a Ref, so a click that arrives after the item is gone does nothing.
    eng::Ref<PurchaseItem> self(this);
    button->on_click_event.add_listener([self] {
      if (PurchaseItem* p = self.get()) p->Unlock_Item();
    });
  }
  show_offer();
  // An item bought earlier only loses its lock here; perform_Function waits for a click.
  if (services().store->get_int(keys::unlock_item(item_Id)) == 1 && item_Lock) item_Lock->set_active(false);
}

bool PurchaseItem::for_coins() const { return _coin || (!grownups::adverts_on(*this) && videoCoinPrice > 0); }

// Meaningful only while for_coins() is true; for a video item with adverts on, videoCoinPrice is
// not charged.
int PurchaseItem::price() const { return _coin ? value_Amount : videoCoinPrice; }

void PurchaseItem::show_offer() {
  // A video item with videos off shows its coin price instead of the video mark.
  const bool video_as_coins = !_coin && for_coins();
  if (VideoBadge) VideoBadge->set_active(!_coin && !video_as_coins);
  if (CoinOffer) CoinOffer->set_active(_coin || video_as_coins);
  if (price_Text && for_coins()) price_Text->set_text(std::to_string(price()));
}

bool PurchaseItem::unlocked() { return services().store && services().store->get_int(keys::unlock_item(item_Id)) != 0; }

// Runs when an item that is already unlocked is clicked. The purchase itself only opens the lock,
// so the action takes a further click.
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
  // Checked before any payment, so an owned item is never charged or tied to a video again.
  if (unlocked()) {
    CallEvent();
    return;
  }
  GameManager* gm = world().single<GameManager>();
  if (!_coin && !grownups::adverts_on(*this)) {
    if (videoCoinPrice <= 0) {
      world().log().info(fmt::format("PurchaseItem {}: videos are off and no coin price is set; it stays locked", item_Id));
      return;
    }
    buy(videoCoinPrice);
    return;
  }
  if (!_coin) {
    // A missing net service counts as offline.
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
      // The unlock is stored only in the reward callback, so asking for a video does not open the
      // item by itself.
      p->store_unlock();
      if (p->item_Lock) p->item_Lock->set_active(false);
    });
    return;
  }
  buy(value_Amount);
}

// Expects a store, which Unlock_Item has already checked, and a locked item, since it does not
// look for an earlier purchase.
void PurchaseItem::buy(int cost) {
  eng::ProgressStore* store = services().store;
  GameManager* gm = world().single<GameManager>();
  const int balance = store->get_int(keys::CoinCounter);
  world().log().info(std::to_string(balance));
  // A balance equal to the cost is enough: 100 coins buy an item for 100 and leave 0. Too few
  // coins change nothing in the store.
  if (balance < cost) {
    world().log().info("You Have less Coins");
    if (gm) gm->OpenPopup(popup::NoCoins);
    return;
  }
  {
    // The payment and the unlock belong to one transaction, so the coins are not saved as spent
    // without the item being saved as unlocked. An early return added before commit would break
    // that pairing.
    eng::StoreTransaction change(*store);
    if (CoinManager* cm = world().single<CoinManager>()) {
      cm->CoinAnimation(cost, {0, 0}, ProcessType::Subtract, AnimWay::Particles, true, true, 0,
                        AnimType::TextAnim);
    } else {
      store->set_int(keys::CoinCounter, balance - cost);
    }
    store_unlock();
    change.commit();
  }
  // The lock disappears only after the commit, so the screen does not show an unlock ahead of the
  // store.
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
      .field("videoCoinPrice", &PurchaseItem::videoCoinPrice)
      .field("VideoBadge", &PurchaseItem::VideoBadge)
      .field("CoinOffer", &PurchaseItem::CoinOffer)
      .method("Unlock_Item", &PurchaseItem::Unlock_Item)
      .method("CallEvent", &PurchaseItem::CallEvent);
}

}  // namespace salon
