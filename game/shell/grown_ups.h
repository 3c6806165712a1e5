// The grown-ups' settings and what they rule: the adverts switch, the daily play-time limit
// with its count of minutes, and the break screen.
//
// grownups:: reads the settings at the moment of use, as the rest of the game reads its keys.
// A stored setting that is not a number, or out of range, reads as its default with one log
// line; the stored value is left alone until a grown-up changes the setting.
//
// PlayTime (run-wide, on the manager's node): counts frame time, capped per frame, while a
// play scene is active and the game has focus, into "PlayedToday" for the local date in
// "PlayedDay"; a new local date moves the day into "PlayedWeek". A clock set back never adds
// or removes time: time is frame time, and a date earlier than the stored one keeps counting
// on the stored day.
//
// BreakTime (on the "BreakTime" scene): shows the gate from the start and again when its lock
// ends; passing it, or a new local day, goes to the menu. The corner where a grown-up changes
// these settings is in game/grownups/.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/tree/reflect.h"
#include "game/shell/keys.h"

namespace salon {

namespace grownups {
inline constexpr std::string_view BreakScene = "BreakTime";
inline constexpr int kLimits[] = {0, 15, 30, 60};  // minutes; 0 = no limit
inline constexpr float kLongestCountedFrame = 0.25f;  // seconds

bool adverts_on(const eng::Component& asker);
int play_limit(const eng::Component& asker);     // minutes, 0 = off
std::string local_date(const eng::Component& asker);  // "yyyy-MM-dd"
// Seconds played on the local date now, with what PlayTime has not yet stored.
int played_today(const eng::Component& asker);
bool is_play_scene(std::string_view scene);
// A limit is set and today's play has reached it.
bool break_due(const eng::Component& asker);
// The days of "PlayedWeek" and today, newest first: date and seconds.
std::vector<std::pair<std::string, int>> played_days(const eng::Component& asker);
}  // namespace grownups

class PlayTime : public eng::Component {
  ENG_COMPONENT(PlayTime)
 public:
  float flushSeconds = 5;  // stored at least this often while counting
  float pending = 0;       // seconds counted and not yet stored

  void on_awake() override;
  void on_update() override;
  void on_disable() override { flush(); }
  // Stores the whole seconds counted so far.
  void flush();
  static void reflect(eng::TypeBuilder<PlayTime>& t);

 private:
  std::string scene_;
};

// A label that says something else when the grown-ups have switched adverts and videos off
// (a hint that offers a video, say): each time its node is enabled, the node's Text shows
// `offText` instead, if adverts are off and `offText` is set.
class AdvertsOffText : public eng::Component {
  ENG_COMPONENT(AdvertsOffText)
 public:
  std::string offText;
  void on_enable() override;
  static void reflect(eng::TypeBuilder<AdvertsOffText>& t);
};

class BreakTime : public eng::Component {
  ENG_COMPONENT(BreakTime)
 public:
  eng::Ref<eng::Node> Message;  // Text
  void on_start() override;
  void on_update() override;
  void OpenGate();  // the padlock on the break screen
  static void reflect(eng::TypeBuilder<BreakTime>& t);

 private:
  bool leaving_ = false;
  bool was_locked_ = false;
  double next_check_ = 0;
};

}  // namespace salon
