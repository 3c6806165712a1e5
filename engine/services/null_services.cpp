/*
 * Points the null slots it checks at this object's own members and keeps those already set, so the
 * object must outlive the Services it filled.
 */
#include "engine/services/null_services.h"

#include "engine/tree/world.h"

namespace eng {

NullServices::NullServices() : random_(1u) {}

void NullServices::fill(Services& s) {
  if (!s.store) s.store = &store_;
  if (!s.clock) s.clock = &clock_;
  if (!s.culture) s.culture = &culture_;
  if (!s.random) s.random = &random_;
  if (!s.audio) s.audio = &audio_;
  if (!s.ads) s.ads = &ads_;
  if (!s.net) s.net = &net_;
  if (!s.gallery) s.gallery = &gallery_;
  if (!s.permissions) s.permissions = &permissions_;
}

}  // namespace eng
