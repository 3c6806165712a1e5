// BottomBar: the spa treatment's order of thirteen steps. Four stages of three steps each
// (a treatment tool, a rinse with the shower, a tissue wipe of the water drops) and a final
// step that fades the scene out. The tools tell it when they are done; it switches on the
// next step's tool, shows and hides the face layers and the drops, runs the tool hints and
// ticks the checklist board after every wipe.
#pragma once
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/tween/named_tweens.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"

namespace salon {

class BottomBar : public eng::Component {
  ENG_COMPONENT(BottomBar)
 public:
  static constexpr int kLastToolStep = 11;
  static constexpr int kFinalStep = 12;

  eng::Ref<eng::Node> Cleaner;  // layer of the first stage: shown at step 0, hidden at 2
  eng::Ref<eng::Node> Scrub;    // shown at 3, hidden at 5
  eng::Ref<eng::Node> Mask;     // shown at 6, hidden at 8
  eng::Ref<eng::Node> Shinner;  // shown at 9, hidden at 11
  eng::Ref<eng::Node> Drops;    // every child is one drop with an image
  eng::Ref<eng::ParticleEffect> part;
  std::vector<eng::Ref<eng::Node>> Tools;  // tray node of each step 0..11
  eng::Ref<eng::Image> Slider;
  eng::Ref<eng::Node> Next_Button;
  eng::Ref<eng::NamedTweens> Fade;
  eng::Ref<eng::Node> FadePart;
  eng::Ref<eng::Animator> Board;
  std::vector<eng::Ref<eng::Node>> tick;
  std::vector<eng::Ref<eng::Animator>> ToolsAnim;
  int current_Tool = -1;

  // Enters the next step.
  void EnableItems();
  // Starts NextButtonOn(isBoard).
  void Next(bool isBoard);
  // Optional checklist tick, then the Next button.
  eng::Routine NextButtonOn(bool val);
  eng::Routine StartGame();
  void BoardAnim(bool isIn);
  void enableDrops(bool val);
  void StopAnim();
  void PlaySound();

  int checked() const { return check; }
  void on_awake() override;
  void on_start() override;
  static void reflect(eng::TypeBuilder<BottomBar>& t);

 private:
  // Switches on the DragScript of Tools[step], and its tool component when with_tool.
  void enable_tool(int step, bool with_tool);
  // The stage's layer node: Cleaner, Scrub, Mask or Shinner.
  eng::Node* layer(int stage) const;
  // Starts building a stage's erasable layer ahead, so showing it costs no decode.
  void prepare_layer(int stage, bool now = false);
  void show_board();
  int check = 0;
};

}  // namespace salon
