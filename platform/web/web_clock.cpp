/*
 * Answers with the browser's time and offset until take_over() switches both calls to manual_.
 */
#include "platform/web/web_clock.h"

#include "platform/web/web_page.h"

namespace eng {

SysSeconds WebClock::utc_now() {
  if (taken_) return manual_.utc_now();
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::chrono::seconds WebClock::local_offset() { return taken_ ? manual_.local_offset() : web::local_offset(); }

ManualClock& WebClock::take_over() {
  if (!taken_) {
    // Must come before taken_ is set, or utc_now() would read manual_ itself.
    manual_.set(utc_now());
    manual_.set_local_offset(std::chrono::seconds{0});
    taken_ = true;
  }
  return manual_;
}

}  // namespace eng
