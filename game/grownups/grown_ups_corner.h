// GrownUpsCorner: the grown-ups' corner, a popup over the main menu opened from a small padlock
// through the parental gate (the component sits on the popup's node, active only while the
// corner is open). It switches adverts and videos, sets the daily play limit and shows the
// minutes played, mirrors the sound and music switches, lists the prize wheel's chances, starts
// "a new day", deletes the pictures this game saved, and says what the game keeps.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/tree/reflect.h"

namespace salon {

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
  eng::Event onNewDay;                      // more to do after a new day (may be empty)

  void OpenCorner();   // through the gate
  void CloseCorner();
  void AdsOnOff();
  void SetPlayLimit(int minutes);
  void SoundOnOff();   // the menu's switches, mirrored
  void MusicOnOff();
  // Through the gate: the selection screen's reset (GotoScene.ResetPlayerPref), the path on
  // screen drawn again from the store, then onNewDay.
  void NewDay();
  void AskDeletePictures();  // through the gate, then the confirmation
  void DeletePictures();
  void CancelDelete();
  void Refresh();

  // Shown, the corner lifts its canvas above the coin wallet (105) and the coins in flight
  // (110), which it dims and covers like the rest of the menu; hidden, the canvas goes back to
  // its own order, under the popups, so that a popup's dim takes the padlock's taps.
  void on_enable() override;
  void on_disable() override;
  static void reflect(eng::TypeBuilder<GrownUpsCorner>& t);

  static std::string keeps_statement(std::string_view version);
  static constexpr int kOpenSortOrder = 120;

 private:
  int closed_sort_order_ = 0;  // the canvas's own order, given back when the corner closes
  bool raised_ = false;
};

void register_grownups_types(eng::Registry& registry);

}  // namespace salon
