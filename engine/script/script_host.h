// What an automation script needs from the program around the world: the pieces only the app
// knows (its screen capture, its advertising double, its network switch, its clock, its
// picture picker). The app
// implements it over its services; tests use a fake that records the calls.
#pragma once
#include <chrono>
#include <string>

#include "engine/services/services.h"

namespace eng {

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Saves the last rendered frame as a PNG; false when it could not be written.
  virtual bool screenshot(const std::string& file) = 0;
  // Whether the next rewarded video is available ("ads ready on|off").
  virtual void ads_ready(bool ready) = 0;
  // Ends the advertisement on show: with the reward earned, or closed without it.
  virtual void ads_reward() = 0;
  virtual void ads_close() = 0;
  // How many interstitials and rewarded videos were requested so far.
  virtual int ads_interstitials() = 0;
  virtual int ads_rewarded() = 0;
  virtual void net(bool on) = 0;
  // Sets the wall clock to a UTC time; false when this program's clock cannot be set.
  virtual bool clock_set(SysSeconds utc) = 0;
  virtual void clock_advance(std::chrono::seconds by) = 0;
  // Whether a picture pick waits for an answer (the picker shows).
  virtual bool gallery_picking() = 0;
  // How many pictures are listed: those the picker shows while a pick waits, else the
  // gallery's pictures now.
  virtual int gallery_pictures() = 0;
  // Answers the waiting pick with the listed picture `index` (0 = newest), or with "".
  // The runner has checked that a pick waits and that the index is listed.
  virtual void gallery_pick(int index) = 0;
  virtual void gallery_cancel() = 0;
  // Grants or refuses a permission from now on ("permission deny NAME"); false when this
  // program's permissions cannot be set.
  virtual bool permission(const std::string& /*name*/, bool /*granted*/) { return false; }
};

}  // namespace eng
