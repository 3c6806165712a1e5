// WebClock: the wall clock in a web browser. UTC from the system clock, the local offset
// from the browser (it knows the player's zone; the page has no time-zone files). A script
// run through the page takes the clock over: from then on it stands still and moves only
// when the script sets or advances it, as the desktop's script clock does.
#pragma once
#include "engine/services/services.h"
#include "engine/services/system_clock.h"

namespace eng {

class WebClock final : public Clock {
 public:
  SysSeconds utc_now() override;
  std::chrono::seconds local_offset() override;

  // Freezes the clock at the present moment (once); the manual clock it then follows.
  ManualClock& take_over();
  bool taken_over() const { return taken_; }

 private:
  bool taken_ = false;
  ManualClock manual_;
};

}  // namespace eng
