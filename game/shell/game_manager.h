// GameManager: the run-wide keeper of the scene flow. It holds the destination of the next
// loading screen and whether that screen shows an interstitial, owns the popups that any scene
// can open (they live under its own node, so they stay valid in every scene), the exit rule,
// and the stored free-spin count.
//
// GotoScene: what buttons call to change scene. Every change goes through the "Loading"
// screen, which then loads the destination kept in GameManager. Any scene may carry one; the
// one on the manager's own node serves Exit.
#pragma once
#include <string>
#include <vector>

#include "engine/tree/reflect.h"

namespace salon {

// Scene names the game loads and compares.
namespace scene {
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view SpaScene = "SpaScene";
inline constexpr std::string_view MenSpaScene = "MenSpaScene";
inline constexpr std::string_view MakeUpScene = "MakeUpScene";
inline constexpr std::string_view DressingScene = "DressingScene";
inline constexpr std::string_view MenDressingScene = "MenDressingScene";
inline constexpr std::string_view NailArtScene = "NailArtScene";
}  // namespace scene

// Entries of GameManager::Popups.
namespace popup {
inline constexpr int Free = 0;        // content set in the scene
inline constexpr int NoInternet = 1;  // a rewarded video is wanted and there is no connection
inline constexpr int NoCoins = 2;     // the balance is below an item's price
inline constexpr int Exit = 3;        // the exit question; in "MainMenu" with an interstitial
}  // namespace popup

class GameManager : public eng::Component {
  ENG_COMPONENT(GameManager)
 public:

  std::string LoadSceneName;  // what the next loading screen loads
  bool isLoadAd = false;      // the next loading screen with three or more segments shows an ad
  std::vector<eng::Ref<eng::Node>> Popups;

  // Plays the click and the popup cue, shows popup i and restarts "Open" on its first child.
  void OpenPopup(int i);
  // Outside "MainMenu": back to it through the loading screen with an ad. In it: quits.
  void Exit();
  // The click, for buttons that need nothing else.
  void PlayBtn();
  // Free spins held: the stored "SpinChance", read and written at once, never kept here.
  int SpinChance() const;
  void SpinChance(int value);

  void on_awake() override;
  static void reflect(eng::TypeBuilder<GameManager>& t);
};

class GotoScene : public eng::Component {
  ENG_COMPONENT(GotoScene)
 public:
  // Through the loading screen; the ad wish is left as it is.
  void LoadScene(std::string Scenename);
  // Through the loading screen with an interstitial.
  void LoadSceneWithAd(std::string Scenename);
  // Marks the active scene as played: its own key becomes 1 and "ScenesPlay" grows by one,
  // up to keys::ScenesPlayMax. A scene counts once.
  void SetPlayerPref();
  // Starts the progression again: the six play scenes unmarked, "ScenesPlay" 0 and
  // "isFirstTime" 1 (which keeps the eighth station of the selection screen open).
  void ResetPlayerPref();
  static void reflect(eng::TypeBuilder<GotoScene>& t);

 private:
  void go(const std::string& Scenename, bool with_ad);
};

}  // namespace salon
