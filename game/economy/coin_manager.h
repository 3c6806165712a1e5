// The coin wallet. CoinManager lives for the whole run: it keeps the balance in the progress
// store ("CoinCounter", changed at once by every gain or spend) and the number on show
// ("Coins", moved on as the animation of a change lands), and owns a pool of coin nodes and
// the three kinds of coin animation (a fly-in of coins, a text count, a particle burst with
// a count). Targets sits in every scene that shows a coin counter: it tells the wallet where
// coins may land and switches the landings on and off with the scene.
//
// A coin counter ("target") is a node whose child 0 is the point coins fly to and, for a
// counter with a text, whose child 1 carries the Text that shows "Coins".
//
// Node layout of the wallet: child 0 of CoinManager's node holds the pooled coins and nothing
// else; the node carries the Canvas that ChangeCamera puts in front of each scene's camera.
#pragma once
#include <string>
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/tween/easing.h"
#include "engine/tween/easing_field.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/text.h"

namespace eng {
class Log;
class ProgressStore;
}  // namespace eng

namespace salon {

// The most coins a wallet holds: gains stop there instead of wrapping round to a debt.
inline constexpr int kMaxCoins = 999'999'999;
// balance + change, kept within 0 .. kMaxCoins (a damaged or huge stored balance never wraps).
int coin_sum(int balance, int change);
// Reads "CoinCounter" and "Coins"; a value outside 0 .. kMaxCoins (a damaged save) is logged
// and written back within it. Returns the balance.
int repair_coin_keys(eng::ProgressStore& store, eng::Log& log);

// What an operation does to the balance and to the number on show.
enum class ProcessType { Add = 0, Subtract = 1, None = 2 };
// For a coin animation: flying coins, or a particle burst.
enum class AnimWay { Coins = 0, Particles = 1 };
// A visual animation (chosen by AnimWay), or only counting the counter text.
enum class AnimType { CoinAnim = 0, TextAnim = 1 };
// Kept for the scene's TypeAnimation setting; nothing reads it.
enum class AnimationType { Rounded = 0, Path = 1 };

class CoinManager : public eng::Component {
  ENG_COMPONENT(CoinManager)
 public:
  static constexpr int kPoolSize = 41;  // coins made by each PrepareCoins
  static constexpr int kShare = 40;     // a big amount is shared among this many coins

  eng::Clip CoinSound;                      // kept for the scene; landings sound through cue 1
  std::vector<eng::Ref<eng::Node>> coins_Queue;  // idle pooled coins, front first
  eng::Ref<eng::Node> CoinsTemplate;
  eng::Ref<eng::ParticleEffect> CoinParticle;
  AnimationType TypeAnimation = AnimationType::Rounded;
  float Animation_Delay = 0;
  float Min_AnimDuration = 0.5f, Max_AnimDuration = 1;
  float CoinSize = 1;
  float Spread = 0;  // world units either side of the start point
  eng::Ease EaseType = eng::Ease::InQuad;
  bool isDisable = false;  // no counter is active: nothing lands on a text
  eng::Ref<eng::Canvas> m_Canvas;
  eng::Ref<eng::Camera> cam;

  // The coin operation of the whole game: changes "CoinCounter" at once, then starts the
  // animation that moves "Coins" (when issave) towards the counter.
  void CoinAnimation(int amount, eng::Vec2 CollectPosition, ProcessType process, AnimWay AnimationWay, bool issave,
                     bool withText, int currentTarget, AnimType AnimType);
  // One landing or count step: moves "Coins" by incerement (when is_save), or sets it to
  // incerement (isReset), and shows it on the counter's text.
  void Coin(eng::Node* Target, bool isText, bool is_save, ProcessType process, int incerement, bool isReset);
  int Coinval();
  // "Coins" back to the balance, shown on target; the coin layer goes in front of the
  // scene's camera.
  void ChangeCamera(eng::Node* target);
  // The landing node of the current scene's Targets; null while isDisable is set.
  eng::Node* GetTarget(int i, bool isText);
  void PlaySound();
  void PrepareCoins();

  eng::Routine Animate(int amount, eng::Vec2 CollectPosition, bool withText, bool issave, eng::Ref<eng::Node> endTarget,
                       ProcessType process);
  eng::Routine AnimateText(int amount, ProcessType process, eng::Ref<eng::Node> endTarget, bool withText, bool issave);
  eng::Routine ParticleText(int amount, eng::Vec2 CollectPosition, bool withText, bool issave,
                            eng::Ref<eng::Node> endTarget, ProcessType process);

  // Coins on their way (shown, out of the pool).
  int in_flight() const { return in_flight_; }

  void on_awake() override;
  void on_enable() override;
  static void reflect(eng::TypeBuilder<CoinManager>& t);

 private:
  eng::Node* pool_parent() const;
  // Shows the count on the counter's label, on one line: a count too long for the label's
  // width at its authored size is drawn smaller.
  void show_count(eng::Node& label, eng::Text& text, int count);
  int in_flight_ = 0;
  eng::Ref<eng::Text> fitted_;  // the label show_count last drew on, and its authored size
  float fitted_font_ = 0;
};

class Targets : public eng::Component {
  ENG_COMPONENT(Targets)
 public:
  std::vector<eng::Ref<eng::Node>> Text_Targets;    // counters with a text; 0 is the main one
  std::vector<eng::Ref<eng::Node>> Simple_Targets;  // landing points without a text
  int a = 0;                                        // target index of the PlayAnim family

  void PlayAnim();
  void PlayAnim2();
  void PlayAnim3();
  void PlayAnim4();
  void PlayAnim5();
  void load();
  void PlayBtnSound();

  void on_awake() override;
  void on_enable() override;
  void on_disable() override;
  static void reflect(eng::TypeBuilder<Targets>& t);
};

}  // namespace salon
