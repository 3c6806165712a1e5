// Direct handling: the resize and rotate handles inside a sticker's edit controls, which
// scale or turn the controls and the sticker about the controls' centre, and MyDragScript,
// a configurable drag for interface elements (inside a box or free, swapping its picture
// while held, going back to its start when released).
//
// IncreaseSize: the scale is the pointer's distance from the controls' centre in world units
// (no limits: at the centre it is 0). ObjectRotate: the controls keep, through the whole
// drag, the angle between their x axis and the pointer that they had at the press. While a
// handle is held the controls take no drags (they are switched off).
#pragma once
#include "engine/tree/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/image.h"

namespace salon {

class InstantiateDrag;

class IncreaseSize : public eng::Component {
  ENG_COMPONENT(IncreaseSize)
 public:
  eng::Ref<InstantiateDrag> Dragparent;
  eng::Ref<eng::Node> Sticker;
  eng::Vec2 initScale;

  void on_start() override;
  unsigned pointer_events() const override { return eng::pointer::Down | eng::pointer::Up | eng::pointer::Drag; }
  void on_pointer_down(const eng::PointerEvent& e) override;
  void on_drag(const eng::PointerEvent& e) override;
  void on_pointer_up(const eng::PointerEvent& e) override;
  static void reflect(eng::TypeBuilder<IncreaseSize>& t);

 private:
  void scale_step(eng::Vec2 screen);
};

class ObjectRotate : public eng::Component {
  ENG_COMPONENT(ObjectRotate)
 public:
  static constexpr float kDegreesPerRadian = 57.29578f;

  eng::Ref<InstantiateDrag> Dragparent;
  eng::Ref<eng::Node> Sticker;
  eng::Vec3 screenPos;
  float angleOffset = 0;
  eng::Ref<eng::Node> myCam;  // the main camera's node

  void on_start() override;
  unsigned pointer_events() const override { return eng::pointer::Down | eng::pointer::Up | eng::pointer::Drag; }
  void on_pointer_down(const eng::PointerEvent& e) override;
  void on_drag(const eng::PointerEvent& e) override;
  void on_pointer_up(const eng::PointerEvent& e) override;
  static void reflect(eng::TypeBuilder<ObjectRotate>& t);
};

enum class Indicator { No = 0, Yes = 1 };
enum class GrabPoint { AnyWhere = 0, Pivot = 1 };
enum class Movement { Smooth = 0, Fast = 1 };
enum class Clamping { Clamp = 0, NonClamp = 1 };
enum class OnUpPosition { CurrentPosition = 0, StartPosition = 1 };
enum class PositionType { Position = 0, LocalPosition = 1 };
enum class ChangeSprt { No = 0, Yes = 1 };

class MyDragScript : public eng::Component {
  ENG_COMPONENT(MyDragScript)
 public:
  static constexpr float kReturnSeconds = 0.4f;
  static constexpr float kGrabSeconds = 0.1f;

  salon::Indicator Indicate = salon::Indicator::No;
  eng::Ref<eng::Node> IndicatorImg;
  salon::GrabPoint GrabArea = salon::GrabPoint::AnyWhere;
  salon::Movement MovetoStart = salon::Movement::Smooth;
  salon::Clamping ClampType = salon::Clamping::Clamp;
  salon::OnUpPosition Position = salon::OnUpPosition::CurrentPosition;
  salon::PositionType Type = salon::PositionType::Position;
  float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0, Z = 0;
  eng::Ref<eng::Canvas> canvas;
  eng::Ref<eng::Node> RT;  // the rectangle moved by drags: DragObj's
  eng::Ref<eng::PointerHitGroup> canvasgroup;
  eng::Vec3 StartPosition;
  eng::Vec3 LocalPosition;
  eng::Ref<eng::Node> DragObj;
  salon::ChangeSprt IsSpriteChange = salon::ChangeSprt::No;
  eng::Ref<eng::Image> Def;
  eng::Ref<eng::Image> ChangerImag;

  void Point_Up(bool ray);

  void on_awake() override;
  void on_enable() override;
  void on_disable() override;
  unsigned pointer_events() const override {
    return eng::pointer::Down | eng::pointer::Up | eng::pointer::AllDrag;
  }
  void on_pointer_down(const eng::PointerEvent& e) override;
  void on_begin_drag(const eng::PointerEvent& e) override;
  void on_drag(const eng::PointerEvent& e) override;
  void on_end_drag(const eng::PointerEvent& e) override;
  void on_pointer_up(const eng::PointerEvent& e) override;
  static void reflect(eng::TypeBuilder<MyDragScript>& t);

 private:
  void show_held(bool held);
  void go_to_start();
};

}  // namespace salon
