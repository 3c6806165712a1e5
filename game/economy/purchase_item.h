// PurchaseItem: a lockable item button. A locked item shows a lock (and, for a coin item,
// its price); a tap pays the price in coins, or asks for a rewarded video, and unlocks the
// item for good ("Unlock_Item" and the id). Once unlocked, a tap runs perform_Function.
//
// The coin spend and the unlock flag are stored as one change: a purchase is never paid
// without the item, nor the item had without paying.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/event.h"
#include "engine/tree/reflect.h"
#include "engine/ui/text.h"

namespace salon {

class PurchaseItem : public eng::Component {
  ENG_COMPONENT(PurchaseItem)
 public:
  int item_Id = 0;
  eng::Ref<eng::Node> item_Lock;
  eng::Ref<eng::Text> price_Text;
  bool _coin = false;    // true: costs coins; false: a rewarded video unlocks it
  int value_Amount = 0;  // the price in coins
  eng::Event perform_Function;
  // With adverts and videos off (the grown-ups' corner), a video item is offered for coins:
  int videoCoinPrice = 0;          // its price then; 0 leaves it locked until videos are on
  eng::Ref<eng::Node> VideoBadge;  // the video mark, shown while a video unlocks the item
  eng::Ref<eng::Node> CoinOffer;   // the coin and price shown instead (price_Text inside it)

  // The click handler of the button on the same node.
  void Unlock_Item();
  // Hides the lock and runs perform_Function.
  void CallEvent();
  bool unlocked();  // the stored flag is not 0
  // Whether coins buy the item now, and for how many.
  bool for_coins() const;
  int price() const;

  void on_start() override;
  void on_enable() override { show_offer(); }
  static void reflect(eng::TypeBuilder<PurchaseItem>& t);

 private:
  void store_unlock();
  void show_offer();
  void buy(int price);
};

}  // namespace salon
