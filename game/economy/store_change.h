// The writes of one player action (a purchase, a claim) as one change of the progress store:
// they all reach it, or none does when the scope ends without commit() (or the program
// dies before it).
#pragma once
#include "engine/services/services.h"

namespace salon {

class StoreChange {
 public:
  explicit StoreChange(eng::ProgressStore* store);
  ~StoreChange();
  StoreChange(const StoreChange&) = delete;
  StoreChange& operator=(const StoreChange&) = delete;
  void commit();

 private:
  eng::ProgressStore* store_;
  bool done_ = false;
};

}  // namespace salon
