// The prize wheel. PickerWheel builds its pieces and separator lines from the WheelPiece
// list, draws the prize by the pieces' chances and turns the wheel for spinDuration seconds
// onto it, ticking once per piece passed. SpinButton is the wheel screen's controller: the
// free-spin count, the spin button, the spin for a rewarded video, and the payout of a coin
// piece. WheelOdds writes each prize's chance on the wheel's info card.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/tween/easing.h"
#include "engine/tween/easing_field.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace salon {

class Timer;

struct WheelPiece {
  eng::Sprite Icon;
  std::string Label;  // "Coin" marks a coin prize
  eng::Ref<eng::Node> Target;  // set when the wheel is built: the piece's icon
  int Amount = 0;
  float Chance = 100;  // relative weight
  int Index = 0;       // set when built
  double _weight = 0;  // set when built: running sum of Chance

  static void reflect(eng::RecordBuilder<WheelPiece>& r) {
    r.field("Icon", &WheelPiece::Icon)
        .field("Label", &WheelPiece::Label)
        .field("Target", &WheelPiece::Target)
        .field("Amount", &WheelPiece::Amount)
        .field("Chance", &WheelPiece::Chance)
        .field("Index", &WheelPiece::Index)
        .field("_weight", &WheelPiece::_weight);
  }
};

class PickerWheel : public eng::Component {
  ENG_COMPONENT(PickerWheel)
 public:
  eng::Ref<eng::Node> lineTemplate;
  eng::Ref<eng::Node> linesParent;
  eng::Ref<eng::Node> PickerWheelTransform;
  eng::Ref<eng::Node> wheelCircle;
  eng::Ref<eng::Node> wheelPieceTemplate;
  eng::Ref<eng::Node> wheelPiecesParent;
  eng::Ref<eng::Node> Spinlock;
  int spinDuration = 8;
  eng::Ease AnimType = eng::Ease::OutQuart;
  float wheelSize = 1;
  std::vector<WheelPiece> wheelPieces;
  bool _isSpinning = false;
  eng::Vec2 pieceMinSize{81, 146};
  eng::Vec2 pieceMaxSize{144, 213};
  int piecesMin = 2;
  int piecesMax = 12;
  float pieceAngle = 0;
  float halfPieceAngle = 0;
  float halfPieceAngleWithPaddings = 0;
  double accumulatedWeight = 0;
  std::function<double()> rand;
  std::vector<int> nonZeroChancesIndices;

  bool IsSpinning() const { return _isSpinning; }
  void Spin();
  void OnSpinStart(std::function<void()> action) { onSpinStartEvent = std::move(action); }
  void OnSpinEnd(std::function<void(const WheelPiece&)> action) { onSpinEndEvent = std::move(action); }
  // The settings check of authoring: the wheel's scale and the piece count's range.
  void OnValidate();

  // The weighted draw: the first piece whose running weight reaches r * total.
  int GetRandomPieceIndex();
  void CalculateWeightsAndIndices();
  // A new generator for the draw (tests and scripts fix the seed; the wheel seeds its own
  // from the game's random service when it is built).
  void Seed(int seed);
  // The prize of the spin under way (or of the last one), -1 before the first.
  int chosen() const { return chosen_; }
  // The wheel's angle now, in [0, 360).
  float wheel_angle() const;
  // Cue-2 ticks of the spin under way or of the last one.
  int ticks() const { return ticks_; }

  std::function<void()> onSpinStartEvent;
  std::function<void(const WheelPiece&)> onSpinEndEvent;

  void on_start() override;
  static void reflect(eng::TypeBuilder<PickerWheel>& t);

 private:
  void Generate();
  void on_turn();
  float prevAngle = 0, currentAngle = 0;
  bool onLine = true;
  int chosen_ = -1;
  int ticks_ = 0;
  bool built_ = false;
};

class SpinButton : public eng::Component {
  ENG_COMPONENT(SpinButton)
 public:
  eng::Ref<eng::Button> uiSpinButton;
  eng::Ref<eng::Button> uiVideoButton;  // off while the wheel turns
  eng::Ref<eng::Button> Close;
  eng::Ref<PickerWheel> pickerWheel;
  eng::Ref<Timer> SpinTime;
  eng::Ref<eng::Text> SpinChances;
  // With adverts and videos off, the video spin is offered for coins instead:
  int videoSpinPrice = 0;          // its price then; 0 leaves the video spin closed
  eng::Ref<eng::Node> VideoBadge;  // the video mark on the video-spin button
  eng::Ref<eng::Node> CoinOffer;   // the coin price shown instead
  eng::Ref<eng::Text> CoinPriceText;

  void addList();
  void RewardSpin();
  void ChanceSpin(bool ischance);

  void on_update() override;
  static void reflect(eng::TypeBuilder<SpinButton>& t);

 private:
  void paid(const WheelPiece& piece);
  int shown_ = -1;
};

// The free spins waiting, on a badge of the menu's wheel button: shown while there is one.
class SpinBadge : public eng::Component {
  ENG_COMPONENT(SpinBadge)
 public:
  eng::Ref<eng::Node> Badge;
  eng::Ref<eng::Text> Count;

  void on_update() override;
  static void reflect(eng::TypeBuilder<SpinBadge>& t);

 private:
  int shown_ = -1;
};

// The wheel's info button: shows or hides a card with every prize and its chance in
// percent, so that a grown-up sees the odds before a child spins.
class WheelOdds : public eng::Component {
  ENG_COMPONENT(WheelOdds)
 public:
  eng::Ref<PickerWheel> wheel;
  eng::Ref<eng::Node> card;
  eng::Ref<eng::Text> Lines;

  // One line per prize: "50 coins: 25%"; whole percent, one decimal under 10 %.
  std::string odds_text() const;
  void Toggle();
  static void reflect(eng::TypeBuilder<WheelOdds>& t);
};

}  // namespace salon
