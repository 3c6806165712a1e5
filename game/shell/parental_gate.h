// ParentalGate: the check that stands before every grown-ups' action (the corner, a new day,
// deleting pictures, leaving the break screen). A grown-up passes it by reading; a small
// child does not pass it by chance.
//
// Each opening draws a task from the world's random source, written out in words:
//   - "Tap six, one, eight and three": four digits on a pad of ten keys whose digits are
//     shuffled each time (a random tapper passes one time in ten thousand);
//   - "Hold the moon for three seconds": four shapes in shuffled places; a tap, a short
//     press or a press on another shape is wrong (a random tapper never passes).
// A wrong answer closes the gate and locks it for `lockSeconds`; while locked it does not
// open. The cross closes it without a lock. The gate lives on a canvas drawn above every
// other, kept across scene loads with the run-wide managers.
//
// GatedButton: puts the gate in front of a button's action. The button's click is bound to
// GatedButton.Open; the action itself is the `onPassed` event, run once the gate is passed.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/tree/reflect.h"

namespace eng {
class Button;
}

namespace salon {

class ParentalGate : public eng::Component {
  ENG_COMPONENT(ParentalGate)
 public:
  enum Kind { Digits = 0, Hold = 1 };

  eng::Ref<eng::Node> Panel;                 // the gate on show; inactive while closed
  eng::Ref<eng::Node> Task;                  // Text: the task in words
  eng::Ref<eng::Node> Entered;               // Text: how far the digits have come
  eng::Ref<eng::Node> KeyPad;                // parent of the keys, shown for digit tasks
  std::vector<eng::Ref<eng::Node>> Keys;     // ten keys, each with a Text child "Label"
  eng::Ref<eng::Node> ShapePad;              // parent of the shapes, shown for hold tasks
  std::vector<eng::Ref<eng::Node>> Shapes;   // four pictures, each with a GateShape
  std::vector<eng::Sprite> ShapeSprites;     // star, heart, moon, sun
  std::vector<std::string> ShapeNames;       // "star", "heart", "moon", "sun"
  eng::Ref<eng::Node> HoldRing;              // Image whose fill shows a hold under way
  float lockSeconds = 5;
  float holdSeconds = 3;
  int digitCount = 4;

  // State, for scripts to read.
  bool isOpen = false;
  int kind = Digits;
  std::string answer;  // digit tasks: the digits to tap, in order
  int entered = 0;     // digits tapped right so far
  int target = -1;     // hold tasks: the shape slot to hold
  std::vector<int> keyDigits;  // the digit shown on each key slot

  void on_awake() override;
  void on_update() override;

  // Opens with a new task; `passed` runs once it is answered right, `failed` on a wrong
  // answer. False (and nothing opens) while locked or already open.
  bool open(std::function<void()> passed, std::function<void()> failed = {});
  // Opens for a scene binding, with no action of its own.
  void Open();
  // The cross: closes without passing and without a lock.
  void Close();
  // A key slot was tapped.
  void Key(int slot);
  // A shape slot was pressed or released (from GateShape).
  void shape_down(int slot);
  void shape_up(int slot);

  bool locked() const;
  double lock_left() const;  // seconds until the lock ends, 0 when not locked
  // What a grown-up would do next: the node to press and for how long (0: a tap).
  struct Step {
    eng::Node* node = nullptr;
    double hold = 0;
  };
  std::vector<Step> solution() const;
  // A node whose press is wrong now.
  eng::Node* wrong_choice() const;

  static void reflect(eng::TypeBuilder<ParentalGate>& t);

 private:
  void make_task();
  void show_task();
  void pass();
  void fail();
  void finish(bool ok);
  void set_entered_text();

  double locked_until_ = -1;
  double hold_started_ = -1;
  int holding_ = -1;
  std::function<void()> passed_, failed_;
};

// On each shape of the gate: a press and its release go to the gate.
class GateShape : public eng::Component {
  ENG_COMPONENT(GateShape)
 public:
  int slot = 0;
  unsigned pointer_events() const override;
  void on_pointer_down(const eng::PointerEvent&) override;
  void on_pointer_up(const eng::PointerEvent&) override;
  static void reflect(eng::TypeBuilder<GateShape>& t);
};

class GatedButton : public eng::Component {
  ENG_COMPONENT(GatedButton)
 public:
  eng::Event onPassed;  // the grown-ups' action
  // Shows the gate; runs onPassed once it is passed. Without a gate in the world the action
  // does not run (logged): a grown-ups' action never goes ungated.
  void Open();
  static void reflect(eng::TypeBuilder<GatedButton>& t);
};

// The digit in words, "zero" to "nine".
std::string digit_word(int d);
// "six, one, eight and three".
std::string digits_in_words(const std::string& digits);

}  // namespace salon
