// PurchaseItem: a lockable item button. A locked item shows a lock (and, for a coin item,
// its price); a tap pays the price in coins, or asks for a rewarded video, and unlocks the
// item for good ("Unlock_Item" and the id). Once unlocked, a tap runs perform_Function.
//
// The coin spend and the unlock flag are stored as one change: a purchase is never paid
// without the item, nor the item had without paying.
#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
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

  // The click handler of the button on the same node.
  void Unlock_Item();
  // Hides the lock and runs perform_Function.
  void CallEvent();
  bool unlocked();  // the stored flag is not 0

  void on_start() override;
  static void reflect(eng::TypeBuilder<PurchaseItem>& t);

 private:
  void store_unlock();
};

}  // namespace salon
