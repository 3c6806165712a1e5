#include "game/economy/store_change.h"

#include <map>

namespace salon {

namespace {
// Changes open per store: only the outermost one is the store's transaction, so an action
// that calls another (the gift's claim calls its timer's) stays one change.
std::map<eng::ProgressStore*, int>& open_changes() {
  static std::map<eng::ProgressStore*, int> open;
  return open;
}
}  // namespace

StoreChange::StoreChange(eng::ProgressStore* store) : store_(store) {
  if (store_) ++open_changes()[store_];
}

StoreChange::~StoreChange() {
  if (!store_) return;
  if (--open_changes()[store_] == 0) open_changes().erase(store_);
}

void StoreChange::commit() { done_ = true; }

}  // namespace salon
