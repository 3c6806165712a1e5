// The grown-ups' corner and what stands behind it: the adverts switch, the daily play-time
// limit with its count of minutes, the break screen, and what the game keeps.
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
// GrownUpsCorner (on the corner's popup node, active only while open): opened from the
// padlock through the parental gate. BreakTime (on the "BreakTime" scene): shows the gate from
// the start and again when its lock ends; passing it, or a new local day, goes to the menu.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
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

class GrownUpsCorner : public eng::Component {
  ENG_COMPONENT(GrownUpsCorner)
 public:
  eng::Ref<eng::Node> AdsSwitch;            // Image: AdsSprites[0] off, [1] on
  std::vector<eng::Sprite> AdsSprites;
  std::vector<eng::Ref<eng::Node>> LimitButtons;  // Images, one per entry of LimitValues
  std::vector<int> LimitValues{0, 15, 30, 60};
  std::vector<eng::Sprite> LimitSprites;    // 0 not chosen, 1 chosen
  eng::Ref<eng::Node> SoundSwitch;          // Image: SoundSprites[0] off, [1] on
  std::vector<eng::Sprite> SoundSprites;
  eng::Ref<eng::Node> MusicSwitch;
  std::vector<eng::Sprite> MusicSprites;
  eng::Ref<eng::Node> TodayText;            // "Played today: 12 minutes"
  eng::Ref<eng::Node> WeekText;             // one line a day
  eng::Ref<eng::Node> ChancesText;          // the prize wheel's chances
  eng::Ref<eng::Node> KeepsText;            // what this game keeps, and its version
  eng::Ref<eng::Node> DeleteConfirm;        // the "delete all pictures?" panel
  eng::Ref<eng::Node> DeleteResult;         // Text: what the deletion did
  std::string albumName = "Sunny Salon";    // the album the game saves its pictures in
  eng::Event onNewDay;                      // the selection screen's reset

  void OpenCorner();   // through the gate
  void CloseCorner();
  void AdsOnOff();
  void SetPlayLimit(int minutes);
  void SoundOnOff();   // the menu's switches, mirrored
  void MusicOnOff();
  void NewDay();       // through the gate
  void AskDeletePictures();  // through the gate, then the confirmation
  void DeletePictures();
  void CancelDelete();
  void Refresh();

  void on_enable() override { Refresh(); }
  static void reflect(eng::TypeBuilder<GrownUpsCorner>& t);

  static std::string keeps_statement(std::string_view version);

  // The open corner's canvas sorts above the coin wallet (105), which it dims and covers like
  // the rest of the menu; closed, the padlock goes back under the popups.
  static constexpr int kOpenSortOrder = 120;
  int closed_sort_order_ = 0;  // the canvas's own order, given back on close
  bool raised_ = false;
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
