// The screens between scenes and the plain loader.
//
// Splash: the first screen of the game. Grows its bar one segment a second, shows Ads, and
// goes on to "MainMenu" directly: 0.1 + n x 1.0 + 0.2 s for n segments.
//
// Loading: the screen every GotoScene change passes through. Grows its bar one segment each
// half second, shows the interstitial GameManager asked for after its third segment, and then
// loads GameManager's LoadSceneName: 0.1 + n x 0.5 + 0.2 s for n segments. A destination that
// is empty or not a scene of the game is logged and replaced by "MainMenu", and a destination
// whose file does not load falls back to "MainMenu" too, so the screen never stays up.
//
// LoadScene: loads its scene at once, without the loading screen, sound or ad.
#pragma once
#include <string>
#include <vector>

#include "engine/tree/reflect.h"

namespace salon {

class Splash : public eng::Component {
  ENG_COMPONENT(Splash)
 public:
  std::vector<eng::Ref<eng::Node>> Slider;  // grown to full size in turn from their authored scale
  eng::Ref<eng::Node> Ads;                  // shown once the bar is complete

  void on_start() override { start_routine(Load()); }
  static void reflect(eng::TypeBuilder<Splash>& t);

 private:
  eng::Routine Load();
};

class Loading : public eng::Component {
  ENG_COMPONENT(Loading)
 public:
  std::vector<eng::Ref<eng::Node>> Slider;
  eng::Ref<eng::Node> LoadinAd;  // shown while an interstitial is due on this screen

  void on_start() override;
  static void reflect(eng::TypeBuilder<Loading>& t);

 private:
  eng::Routine Load();
  // The scene to go to: LoadSceneName when it can be loaded, else "MainMenu" (logged).
  std::string destination();
};

class LoadScene : public eng::Component {
  ENG_COMPONENT(LoadScene)
 public:
  std::string sceneName;
  void Load();
  static void reflect(eng::TypeBuilder<LoadScene>& t);
};

// Grows a bar segment to its full size, as both bars do: 0.5 s, overshooting a little.
void grow_segment(eng::Node& segment);

}  // namespace salon
