// The spa tools whose work is measured on an erasable mask: Cleaner (step 0), Scrub (3),
// Mask (6), Shinner (9) and Shower (the rinses 1, 4, 7, 10). All five are one design, in
// ScratchTool: each drag of the tool's tray node shows the slider, sounds the tool and opens
// the layer's input; from the first drag the timed sequence `check` copies the mask's
// progress to the slider every frame until it is exactly 1, then the tool stops its sound,
// waits 0.2 s, switches its DragScript and itself off and tells the BottomBar.
#pragma once
#include "engine/tree/component.h"
#include "engine/tree/reflect.h"
#include "engine/mask/scratch_layer.h"
#include "engine/ui/image.h"
#include "game/shell/cues.h"

namespace salon {

class BottomBar;

class ScratchTool : public eng::Component {
 public:
  eng::Ref<BottomBar> Toolbar;
  eng::Ref<eng::ScratchMask> ScratchMask;
  eng::Ref<eng::ScratchLayer> Scratch;
  eng::Ref<eng::Node> Slider;
  eng::Ref<eng::Node> Pos;

  static constexpr double kFinishDelay = 0.2;

  eng::Routine check();
  unsigned pointer_events() const override { return eng::pointer::BeginDrag | eng::pointer::EndDrag; }
  void on_start() override;
  void on_begin_drag(const eng::PointerEvent&) override;
  void on_end_drag(const eng::PointerEvent&) override;
  bool first_drag_pending() const { return isFirstDrag; }

 protected:
  // The tool loop it sounds while dragged (0 scratch tools, 1 shower).
  virtual int tool_cue() const { return cue::ToolScratch; }
  // Set-up after `fill` is fetched.
  virtual void setup() = 0;
  // Extra work at the start of each pass of `check`.
  virtual void pass() {}
  // What the tool does once its work is complete (after the slider is hidden).
  virtual void finish() = 0;
  // The fields every tool registers first, in declared order.
  template <class T>
  static void reflect_head(eng::TypeBuilder<T>& t) {
    t.field("Toolbar", &T::Toolbar).field("ScratchMask", &T::ScratchMask).field("Scratch", &T::Scratch).field("Slider", &T::Slider);
  }
  template <class T>
  static void reflect_tail(eng::TypeBuilder<T>& t) {
    t.field("fill", &T::fill).field("isFirstDrag", &T::isFirstDrag).method("check", &T::check);
  }

  eng::Ref<eng::Image> fill;
  bool isFirstDrag = true;
};

class Cleaner : public ScratchTool {
  ENG_COMPONENT(Cleaner)
 public:
  eng::Ref<eng::Image> Dirt;
  static void reflect(eng::TypeBuilder<Cleaner>& t);

 protected:
  void setup() override;
  void finish() override;
};

class Scrub : public ScratchTool {
  ENG_COMPONENT(Scrub)
 public:
  eng::Ref<eng::Image> Dirt;
  static void reflect(eng::TypeBuilder<Scrub>& t);

 protected:
  void setup() override;
  void finish() override;
};

class Mask : public ScratchTool {
  ENG_COMPONENT(Mask)
 public:
  static void reflect(eng::TypeBuilder<Mask>& t);

 protected:
  void setup() override;
  void finish() override;
};

class Shinner : public ScratchTool {
  ENG_COMPONENT(Shinner)
 public:
  static void reflect(eng::TypeBuilder<Shinner>& t);

 protected:
  void setup() override;
  void pass() override;
  void finish() override;

 private:
  int logged_ = -1;  // the tenth of the fill of the last log line
};

class Shower : public ScratchTool {
  ENG_COMPONENT(Shower)
 public:
  static void reflect(eng::TypeBuilder<Shower>& t);

 protected:
  int tool_cue() const override { return cue::ToolShower; }
  void setup() override;
  void finish() override;
};

}  // namespace salon
