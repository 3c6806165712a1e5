// Pointer dispatch: topmost target, capture of drag and up, drag threshold, clicks, pointer-hit
// groups, and trigger contacts.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/image.h"
#include "tests/support/engine_world.h"

using test::EngineWorld;
using test::Probe;
using Journal = std::vector<std::string>;

namespace {
// A 1080 x 1920 screen with an orthographic camera of size 5 and a canvas: reference pixels
// equal screen pixels, and the screen centre (540, 960) is the world origin.
struct PointerWorld : EngineWorld {
  Journal j;
  eng::Node* canvas;
  PointerWorld() {
    add_camera();
    canvas = w().create_node("Canvas");
    canvas->add_component<eng::Canvas>();
  }
  // A 200 x 200 box at a canvas position, taking the given events.
  Probe& box(const std::string& name, eng::Vec2 pos, unsigned events, eng::Node* parent = nullptr) {
    eng::Node* n = (parent ? parent : canvas)->create_child(name);
    n->set_local_position({pos.x, pos.y, 0});
    n->set_size({200, 200});
    n->add_component<eng::Image>();
    auto& p = n->add_component<Probe>();
    p.journal = &j;
    p.tag = name;
    p.events = events;
    return p;
  }
  void down(eng::Vec2 s) { w().input().pointer_down(0, s); step(); }
  void move(eng::Vec2 s) { w().input().pointer_move(0, s); step(); }
  void up(eng::Vec2 s) { w().input().pointer_up(0, s); step(); }
  Journal pointer_events() {
    Journal out;
    for (auto& s : j)
      if (s.find("update") == std::string::npos && s.find("start") == std::string::npos &&
          s.find("awake") == std::string::npos && s.find("able") == std::string::npos)
        out.push_back(s);
    return out;
  }
};
constexpr unsigned kAll = eng::pointer::Down | eng::pointer::Up | eng::pointer::Click | eng::pointer::AllDrag;
const eng::Vec2 kCentre{540, 960};
}  // namespace

TEST(Pointer, ATapIsDownUpClick) {
  PointerWorld pw;
  pw.box("A", {0, 0}, kAll);
  pw.step();
  pw.down(kCentre);
  pw.up(kCentre);
  EXPECT_EQ(pw.pointer_events(), (Journal{"A.down", "A.up", "A.click"}));
}

TEST(Pointer, TheTopmostTargetGetsThePress) {
  PointerWorld pw;
  pw.box("Under", {0, 0}, kAll);
  pw.box("Over", {50, 0}, kAll);  // later sibling: drawn on top
  pw.step();
  pw.down(kCentre);
  pw.up(kCentre);
  EXPECT_EQ(pw.pointer_events(), (Journal{"Over.down", "Over.up", "Over.click"}));
}

TEST(Pointer, DragAndUpStayWithThePressedNodeAndEndWithoutClick) {
  PointerWorld pw;
  pw.box("Tool", {0, 0}, kAll);
  pw.box("Face", {0, 600}, kAll);
  pw.step();
  pw.down(kCentre);
  pw.move({kCentre.x + 5, kCentre.y});  // under the threshold: no drag yet
  EXPECT_EQ(pw.pointer_events(), (Journal{"Tool.down"}));
  pw.move({kCentre.x, kCentre.y + 300});
  pw.move({kCentre.x, kCentre.y + 600});  // over the other box now
  pw.up({kCentre.x, kCentre.y + 600});
  EXPECT_EQ(pw.pointer_events(),
            (Journal{"Tool.down", "Tool.begin_drag", "Tool.drag", "Tool.drag", "Tool.up", "Tool.end_drag"}));
}

TEST(Pointer, EventsGoToTheNearestParentThatTakesThem) {
  PointerWorld pw;
  Probe& tray = pw.box("Tray", {0, 0}, eng::pointer::Down | eng::pointer::Up | eng::pointer::AllDrag);
  pw.box("Picture", {0, 0}, 0, &tray.node());  // hit first, takes nothing itself
  pw.step();
  pw.down(kCentre);
  pw.move({kCentre.x + 100, kCentre.y});
  pw.up({kCentre.x + 100, kCentre.y});
  EXPECT_EQ(pw.pointer_events(), (Journal{"Tray.down", "Tray.begin_drag", "Tray.drag", "Tray.up", "Tray.end_drag"}));
}

TEST(Pointer, AHitGroupThatDoesNotBlockLetsThePressThrough) {
  PointerWorld pw;
  pw.box("Under", {0, 0}, kAll);
  Probe& over = pw.box("Over", {0, 0}, kAll);
  auto& group = over.node().add_component<eng::PointerHitGroup>();
  group.blocks_hits = false;
  pw.step();
  pw.down(kCentre);
  pw.up(kCentre);
  EXPECT_EQ(pw.pointer_events(), (Journal{"Under.down", "Under.up", "Under.click"}));
}

TEST(Pointer, ADisabledComponentGetsNothingAndPrimaryIsTheFirstTouch) {
  PointerWorld pw;
  Probe& a = pw.box("A", {0, 0}, kAll);
  pw.step();
  a.set_enabled(false);
  pw.w().input().pointer_down(0, kCentre);
  pw.w().input().pointer_down(1, {100, 100});
  pw.w().input().pointer_move(1, {120, 300});
  pw.step();
  EXPECT_TRUE(pw.pointer_events().empty());
  EXPECT_EQ(pw.w().input().primary_position(), kCentre);
  pw.w().input().pointer_up(0, kCentre);
  pw.step();
  EXPECT_EQ(pw.w().input().primary_position(), (eng::Vec2{120, 300}));
}

TEST(Triggers, EnterOnceForEachNewOverlap) {
  EngineWorld ew;
  Journal j;
  eng::Node* tissue = ew.w().create_node("Tissue");
  tissue->add_component<eng::CircleCollider2D>().radius = 0.3f;
  auto& p = tissue->add_component<Probe>();
  p.journal = &j;
  eng::Node* drop = ew.w().create_node("Drop");
  drop->add_component<eng::BoxCollider2D>().size = {0.4f, 0.4f};
  drop->set_local_position({5, 0, 0});
  ew.step();
  auto triggers = [&] { return std::count(j.begin(), j.end(), "trigger"); };
  tissue->set_local_position({5, 0.2f, 0});
  ew.step(3);  // resting on it counts once
  EXPECT_EQ(triggers(), 1);
  tissue->set_local_position({0, 0, 0});
  ew.step();
  tissue->set_local_position({5, 0, 0});
  ew.step();
  EXPECT_EQ(triggers(), 2);
  drop->set_active(false);
  ew.step();
  drop->set_active(true);
  ew.step();  // shown again under the tissue: a new overlap
  EXPECT_EQ(triggers(), 3);
}

TEST(Pointer, ANodeScaledToNothingTakesNoHits) {
  // A panel button tweened to scale 0 while hidden must not catch presses anywhere on screen.
  PointerWorld pw;
  pw.box("Under", {0, 0}, kAll);
  Probe& hidden = pw.box("Hidden", {400, 800}, kAll);
  hidden.node().set_local_scale({0, 0, 1});
  pw.step();
  pw.down(kCentre);
  pw.up(kCentre);
  EXPECT_EQ(pw.pointer_events(), (Journal{"Under.down", "Under.up", "Under.click"}));
}
