// SelectionScene: the path of stations on the main menu. Each station is a button that opens
// one play scene; they open in list order as scenes are marked as played ("ScenesPlay").
// With a count of c the first c + 1 stations can be pressed, the first c show their played
// marker (child 0, which replays its "Play" tween) and, half a second later, the marker of
// the newest one plays its particle (the marker's child 0). After a progress reset
// ("isFirstTime" 1) the eighth station stays open.
//
// The screen is rebuilt from the store every time its node is enabled, and by Refresh()
// (after a reset from the menu itself). A count larger than the list opens every station.
//
// Besides the marker, a station may carry a child named "Lock", shown while it is closed,
// and one named "Here", shown on the newest open station only: a child can tell closed,
// open and played apart without reading.
//
// LeaveAsk: the home button of a play scene. Leaving a scene the player has not finished
// asks first (the Ask panel, with Stay and Leave); a finished scene, or one with no Ask
// panel, leaves at once for "MainMenu" through the loading screen.
#pragma once
#include <vector>

#include "engine/tree/reflect.h"
#include "engine/ui/button.h"

namespace salon {

class SelectionScene : public eng::Component {
  ENG_COMPONENT(SelectionScene)
 public:
  std::vector<eng::Ref<eng::Button>> AllScenes;  // the stations, in opening order
  int val = 0;                                   // "ScenesPlay" when the screen was last set up

  void on_enable() override { set_up(); }
  // Sets the screen up again from the store (bound after a reset).
  void Refresh() { set_up(); }
  // The click of the screen's own controls (the new-day question).
  void Click();
  static void reflect(eng::TypeBuilder<SelectionScene>& t);

 private:
  void set_up();
  eng::Routine wait(int i);
  eng::RoutineId wait_id_{};
};

class LeaveAsk : public eng::Component {
  ENG_COMPONENT(LeaveAsk)
 public:
  eng::Ref<eng::Node> Ask;  // the "leave now?" panel; its first child replays "Open"
  bool isFinished = false;  // the player finished this scene in this visit

  // The home button: leave, or ask when the scene is not finished.
  void Home();
  // The panel's answers.
  void Stay();
  void Leave();
  // The scene's finish button: the click, and from now on home leaves without asking.
  void Finished();
  static void reflect(eng::TypeBuilder<LeaveAsk>& t);
};

}  // namespace salon
