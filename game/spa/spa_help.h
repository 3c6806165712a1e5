// The spa's help for a child who plays it: the small components that make each step read
// right without words.
//
// FirstHelp   on the first visit ever, a hand shows the drag from the tray to the face for
//             the first tool, once. A hint only: the hand takes no pointer hits and blocks
//             nothing, and it goes as soon as the tool is picked up.
// WrongTool   on a tray slot: pressing a tool that is not for now wiggles it and plays a soft
//             "not this one" sound, instead of doing nothing.
// WashOff     on the dirt of the face: while the rinse after the cleanser works, the dirt
//             fades with the rinse's progress, so the face is clean when it is done.
// PlayCue     plays a sound cue each time its node is shown (the finale's jingle).
#pragma once
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/mask/scratch_layer.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"

namespace salon {

class DragScript;
class Shower;

class FirstHelp : public eng::Component {
  ENG_COMPONENT(FirstHelp)
 public:
  eng::Ref<eng::Node> Hand;        // the hand, with an Animator whose default clip shows the drag
  eng::Ref<DragScript> FirstTool;  // the tool the hand shows; picking it up ends the hint
  float Delay = 3.6f;              // seconds after the scene starts (the board has gone by then)
  float Length = 5.4f;             // seconds the hand shows at most

  void on_start() override;
  void on_update() override;
  static void reflect(eng::TypeBuilder<FirstHelp>& t);

 private:
  eng::Routine appear();
  void hide();
  bool showing_ = false;
};

class WrongTool : public eng::Component {
  ENG_COMPONENT(WrongTool)
 public:
  eng::Ref<eng::Animator> Wiggle;  // plays the clip "Wiggle"

  unsigned pointer_events() const override { return eng::pointer::Down; }
  void on_pointer_down(const eng::PointerEvent&) override;
  static void reflect(eng::TypeBuilder<WrongTool>& t);
};

class WashOff : public eng::Component {
  ENG_COMPONENT(WashOff)
 public:
  eng::Ref<eng::ScratchMask> Rinse;  // the rinse's mask
  eng::Ref<Shower> RinseTool;   // the rinse; the dirt fades only while it is on

  void on_update() override;
  static void reflect(eng::TypeBuilder<WashOff>& t);

 private:
  void set_alpha(float a);
  float start_alpha_ = -1;  // the dirt's alpha when the rinse began; -1 before it
};

class PlayCue : public eng::Component {
  ENG_COMPONENT(PlayCue)
 public:
  int Cue = 0;
  void on_enable() override;
  static void reflect(eng::TypeBuilder<PlayCue>& t);
};

}  // namespace salon
