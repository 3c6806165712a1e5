// The automation language against a small world built in code: selectors, taps through the
// real input dispatch, scrubs and rubs, calls, queries and their output, failures and their
// report, the commands that reach the host and the store, and dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/input/work_point.h"
#include "engine/physics/collider.h"
#include "engine/script/gestures.h"
#include "engine/script/script_host.h"
#include "engine/script/script_runner.h"
#include "engine/script/selector.h"
#include "engine/services/memory_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/support/engine_world.h"

namespace {

using eng::Vec2;

// ---- test components ----------------------------------------------------------------------

// The game side of the buttons: fields of every kind, lists, and methods taking each argument.
class Board : public eng::Component {
  ENG_COMPONENT(Board)
 public:
  // The starting values are part of many expectations below: coins 3, speed 1.5, title "Hello" and
  // scores 4, 5 turn up in the query, expect, error and dump cases, so changing one here means
  // changing those too.
  int coins = 3;
  float speed = 1.5f;
  bool open = false;
  std::string title = "Hello";
  std::vector<eng::Ref<eng::Node>> Tools;
  std::vector<eng::Ref<eng::Button>> Buttons;
  std::vector<int> scores{4, 5};
  eng::Ref<eng::Node> popup;
  // Only Open writes here. The other methods leave their mark in a field, so a test of clicks can
  // compare this list as a whole, order included.
  std::vector<std::string> calls;

  void Open(std::string what) { calls.push_back("Open " + what); }
  void Add(int n) { coins += n; }
  void SetSpeed(float s) { speed = s; }
  void Say(std::string s) { title = std::move(s); }
  void Toggle(bool b) { open = b; }
  void Bump() { ++coins; }

  // Scripts reach fields and methods by the names registered here. The list of calls is left out,
  // so the tests read it directly from C++.
  static void reflect(eng::TypeBuilder<Board>& t) {
    t.field("coins", &Board::coins)
        .field("speed", &Board::speed)
        .field("open", &Board::open)
        .field("title", &Board::title)
        .field("Tools", &Board::Tools)
        .field("Buttons", &Board::Buttons)
        .field("scores", &Board::scores)
        .field("popup", &Board::popup)
        .method("Open", &Board::Open)
        .method("Add", &Board::Add)
        .method("SetSpeed", &Board::SetSpeed)
        .method("Say", &Board::Say)
        .method("Toggle", &Board::Toggle)
        .method("Bump", &Board::Bump);
  }
};

// A tool in its slot: pressing it shows `follower` held above the finger while dragging.
class Grip : public eng::Component, public eng::DragFollower {
  ENG_COMPONENT(Grip)
 public:
  eng::Ref<eng::Node> follower;
  // Added to the pointer position in place(), so the follower hangs 250 px above the finger. A rub
  // has to bring the follower over the target, not the pointer itself.
  Vec2 hold_offset{0, 250};  // screen px
  std::vector<Vec2> drags;   // pointer positions of the drag events
  // Frame numbers of the latest press and release; their difference is how many frames a hold
  // lasted.
  unsigned long long down_frame = 0, up_frame = 0;

  unsigned pointer_events() const override { return eng::pointer::Down | eng::pointer::Up | eng::pointer::AllDrag; }
  void on_pointer_down(const eng::PointerEvent& e) override {
    down_frame = world().frame_count();
    place(e.position);
  }
  void on_pointer_up(const eng::PointerEvent&) override { up_frame = world().frame_count(); }
  void on_drag(const eng::PointerEvent& e) override {
    drags.push_back(e.position);
    place(e.position);
  }
  // The rub command learns from this which node it has to move across the target. A node without
  // such a component is refused, as the rub of /Canvas/Layer in the error cases shows.
  eng::Node* drag_follower() const override { return follower.get(); }
  static void reflect(eng::TypeBuilder<Grip>& t) { t.field("follower", &Grip::follower); }

 private:
  // Runs on the press as well as on each drag event, so the follower is already above the finger
  // before the first movement. Without a follower set, it does nothing.
  void place(Vec2 screen) {
    if (follower)
      follower->set_position(world().main_camera()->screen_to_world({screen.x + hold_offset.x, screen.y + hold_offset.y, 0}));
  }
};

// An erasable layer's stand-in: its brush works 120 px above the pointer. Records every work
// point and the share of a grid of cells over `area` (screen px) that they reached.
class Scratch : public eng::Component, public eng::WorkArea {
  ENG_COMPONENT(Scratch)
 public:
  // 60 cells in all, so one cell is worth 1/60 of `covered`. Over the 400 x 300 px area that the
  // world sets, a cell measures 40 x 50 px.
  static constexpr int kCols = 10, kRows = 6;
  Vec2 offset{0, 120};
  Vec2 area_min, area_max;
  std::vector<Vec2> points;
  float covered = 0;

  unsigned pointer_events() const override { return eng::pointer::AllDrag; }
  // The new point has to be stored before the share is worked out, because cells_reached() reads
  // the whole list. 30 distinct cells give 30 / 60 = 0.5, and passing over the same cell again
  // adds nothing.
  void on_drag(const eng::PointerEvent& e) override {
    points.push_back(e.position + offset);
    covered = static_cast<float>(cells_reached().size()) / (kCols * kRows);
  }
  // Must be the same offset that on_drag adds. A scrub uses it to aim the pointer below the spot
  // to be worked, so a mismatch would leave a strip of the area unreached.
  Vec2 work_offset_screen() const override { return offset; }
  // Cells (col, row) holding at least one work point.
  std::set<std::pair<int, int>> cells_reached() const {
    std::set<std::pair<int, int>> cells;
    const Vec2 size = area_max - area_min;
    for (Vec2 p : points) {
      const Vec2 q = p - area_min;
      // Points outside the area count for nothing, but those exactly on its border are kept, which
      // is why the cell index below needs a limit.
      if (q.x < 0 || q.y < 0 || q.x > size.x || q.y > size.y) continue;
      // A point on the far edge would land in column 10 or row 6, one past the last, so it is
      // pulled back. With a width of 400, q.x = 399 gives 9.975 and column 9, while q.x = 400
      // gives 10 and is cut to 9.
      cells.insert({std::min(kCols - 1, static_cast<int>(q.x / size.x * kCols)),
                    std::min(kRows - 1, static_cast<int>(q.y / size.y * kRows))});
    }
    return cells;
  }
  // Registered so that a script can read it, as `until @Scratch.covered >= 0.5` does.
  static void reflect(eng::TypeBuilder<Scratch>& t) { t.field("covered", &Scratch::covered); }
};

// ---- fake host ----------------------------------------------------------------------------

class FakeHost : public eng::ScriptHost {
 public:
  // Commands sent to the host, in order and with their arguments as text. The plain questions,
  // such as ads_interstitials() or gallery_picking(), are not noted, so a test can compare the
  // list exactly even when a script also ran queries.
  std::vector<std::string> calls;
  // Answers given by screenshot() and clock_set(). Setting one to false plays a host that refuses,
  // though the call is still noted.
  bool screenshot_ok = true, clock_ok = true;
  int interstitials = 2, rewarded = 1;
  // Stays as the test sets it: gallery_pick() and gallery_cancel() do not clear it, so one script
  // can pick several times and then cancel.
  bool picking = false;
  int pictures = 3;

  // The comma runs note() first and then returns the flag, so the call is recorded whatever the
  // answer is.
  bool screenshot(const std::string& file) override { return note("screenshot " + file), screenshot_ok; }
  void ads_ready(bool ready) override { note(std::string("ads_ready ") + (ready ? "true" : "false")); }
  void ads_reward() override { note("ads_reward"); }
  void ads_close() override { note("ads_close"); }
  int ads_interstitials() override { return interstitials; }
  int ads_rewarded() override { return rewarded; }
  void net(bool on) override { note(std::string("net ") + (on ? "true" : "false")); }
  // Noted as whole seconds since the Unix epoch, which lets a test check the parsed date as one
  // number.
  bool clock_set(eng::SysSeconds utc) override {
    return note("clock_set " + std::to_string(utc.time_since_epoch().count())), clock_ok;
  }
  void clock_advance(std::chrono::seconds by) override { note("clock_advance " + std::to_string(by.count())); }
  bool gallery_picking() override { return picking; }
  int gallery_pictures() override { return pictures; }
  void gallery_pick(int index) override { note("gallery_pick " + std::to_string(index)); }
  void gallery_cancel() override { note("gallery_cancel"); }

 private:
  void note(std::string s) { calls.push_back(std::move(s)); }
};

// ---- the world ----------------------------------------------------------------------------

// A camera at the origin and a canvas whose reference pixels are screen pixels (1080 x 1920):
// a canvas child at (x, y) sits at (540 + x, 960 + y) on screen.
//
//   /Camera
//   /Canvas/Menu/{Play(Label), Bag, Locked, Hidden}   buttons calling Board.Open
//   /Canvas/Ghost/GhostBtn                            under a group that takes no hits
//   /Canvas/Face    a trigger box with a probe        /Canvas/Layer  a Scratch
//   /Canvas/Tool    a Grip whose follower is /Canvas/Sponge (a trigger circle)
//   /Canvas/Popup/Close                               /Canvas/Curtain (off; covers all)
//   /Board          the Board                          /"Odd name.1"
struct ScriptWorld : test::EngineWorld {
  eng::MemoryStore store;
  FakeHost host;
  std::ostringstream out, err;
  std::unique_ptr<eng::ScriptRunner> runner;
  eng::Node *canvas, *menu, *board_node;
  Board* board;

  // Runs while the base class is being set up, before the `store` member is constructed. It may
  // therefore only take the address; reading or writing the store here would touch an object that
  // does not exist yet.
  static eng::Services services(eng::MemoryStore& s) {
    eng::Services out;
    out.store = &s;
    return out;
  }

  ScriptWorld() : ScriptWorld(eng::WorldConfig{}) {}
  explicit ScriptWorld(eng::WorldConfig config) : EngineWorld(services(store), std::move(config)) {
    // Selectors such as @Board look the type up by its registered name. A name that is not
    // registered is an error and not an empty match, as the @Nope cases show.
    registry.add<Board>();
    registry.add<Grip>();
    registry.add<Scratch>();
    add_camera();
    canvas = w().create_node("Canvas");
    canvas->add_component<eng::Canvas>();
    board_node = w().create_node("Board");
    board = &board_node->add_component<Board>();
    // The space and the dot in this name mean that a selector has to put it in quotes.
    w().create_node("Odd name.1");

    menu = canvas->create_child("Menu");
    // The order of creation matters from here on: Play is child #0 of Menu and Bag is #1, and
    // @Button:1 also counts on Bag being the second button.
    eng::Node* play = button(menu, "Play", {0, 700}, {"Shop"});
    play->get_component<eng::Image>()->sprite = {"btn_play"};
    play->get_component<eng::Image>()->color = {1, 0.5f, 0, 1};
    play->get_component<eng::Image>()->set_fill_amount(0.25f);
    eng::Node* label = play->create_child("Label");
    label->add_component<eng::Text>().text = "Play now";
    // Two bindings, so one click makes two calls. "Twice" is also bound to GhostBtn, which makes
    // =Open(Twice) ambiguous on purpose.
    eng::Node* bag = button(menu, "Bag", {0, 550}, {"Bag", "Twice"});
    eng::Node* locked = button(menu, "Locked", {0, 400}, {"Locked"});
    locked->get_component<eng::Button>()->interactable = false;
    // Bound to the same "Shop" as Play but inactive, so =Open(Shop) finds a single button only if
    // inactive ones are passed over.
    button(menu, "Hidden", {0, 250}, {"Shop"})->set_active(false);

    eng::Node* ghost = canvas->create_child("Ghost");
    ghost->add_component<eng::PointerHitGroup>().blocks_hits = false;
    button(ghost, "GhostBtn", {350, 700}, {"Ghost", "Twice"});

    // Its centre is at (540, 1060) on screen, and the collider has the size of the picture,
    // spanning 390 to 690 across and 910 to 1210 up. The Probe journals the trigger entries that
    // the rub tests count.
    eng::Node* face = box(canvas, "Face", {0, 100}, {300, 300});
    face->add_component<eng::BoxCollider2D>().size = {300, 300};
    face->add_component<test::Probe>();

    eng::Node* layer = box(canvas, "Layer", {0, -350}, {400, 300});
    auto& scratch = layer->add_component<Scratch>();
    // Layer's rectangle in screen pixels: its centre is (540 + 0, 960 - 350) and its size 400 x
    // 300. These numbers do not follow the node, so moving or resizing Layer means changing them
    // as well.
    scratch.area_min = {540 - 200, 610 - 150};
    scratch.area_max = {540 + 200, 610 + 150};

    eng::Node* tool = box(canvas, "Tool", {-400, -800}, {120, 120});
    eng::Node* sponge = box(canvas, "Sponge", {-400, -800}, {80, 80});
    // The sponge starts exactly on top of Tool, so it must not catch the press meant for the Grip.
    // The flag also makes it the one image that the @Image{raycast_target=false,...} selector
    // matches.
    sponge->get_component<eng::Image>()->raycast_target = false;
    sponge->add_component<eng::CircleCollider2D>().radius = 40;
    tool->add_component<Grip>().follower = sponge;

    eng::Node* popup = box(canvas, "Popup", {350, -800}, {200, 200});
    button(popup, "Close", {0, 0}, {"Close"});
    // Created last among the canvas children, so it lies over the others once a test switches it
    // on. Until then it is inactive and blocks nothing.
    box(canvas, "Curtain", {0, 0}, {1080, 1920})->set_active(false);

    // The positions in both lists are used by number in the cases below: Tools[1] is Bag, Tools[2]
    // is Tool and Buttons[1] is Locked. The list lengths appear there too.
    board->Tools = {play, bag, tool};
    board->Buttons = {play->get_component<eng::Button>(), locked->get_component<eng::Button>()};
    board->popup = popup;
    runner = std::make_unique<eng::ScriptRunner>(w(), host, out, err);
    step();
  }

  // The position is relative to the parent's centre, so Close at (0, 0) sits in the middle of
  // Popup. The Image is added first, and it gives the node something for a tap to hit.
  eng::Node* box(eng::Node* parent, const char* name, Vec2 pos, Vec2 size) {
    eng::Node* n = parent->create_child(name);
    n->set_local_position({pos.x, pos.y, 0});
    n->set_size(size);
    n->add_component<eng::Image>();
    return n;
  }
  // Adds one binding to Board.Open for each argument, in the order given, which is also the order
  // the calls appear in after a click. Since box() has already added the Image, the Button is
  // component number 1, and the dump test relies on that.
  eng::Node* button(eng::Node* parent, const char* name, Vec2 pos, std::vector<std::string> args) {
    eng::Node* n = box(parent, name, pos, {200, 100});
    auto& b = n->add_component<eng::Button>();
    for (auto& a : args) b.on_click_event.bindings.push_back({board_node, "Board", "Open", eng::Arg(a)});
    return n;
  }
  eng::Node* node(const std::string& path) { return w().find(path); }
  template <class T>
  T& get(const std::string& path) {
    // The path and the component must both exist, because neither result is checked before it is
    // dereferenced.
    return *node(path)->get_component<T>();
  }
  // Runs a single line under the fixed label "t.salon" and line number 1, which is why the
  // expected error texts begin with "t.salon:1: ".
  bool run(std::string_view line) { return runner->run_line(line, 1, "t.salon"); }
};

// ---- selectors ----------------------------------------------------------------------------

struct SelectorCase {
  const char* selector;
  const char* node;  // the path it names
};

class Selectors : public ::testing::TestWithParam<SelectorCase> {};

// Every case gets a world of its own. Resolving and counting are checked side by side, so a
// selector that names one node must also count as exactly one.
TEST_P(Selectors, NameTheNode) {
  ScriptWorld sw;
  const eng::Target t = eng::resolve_selector(sw.w(), GetParam().selector);
  ASSERT_NE(t.node, nullptr);
  EXPECT_EQ(t.node->path(), GetParam().node);
  EXPECT_EQ(eng::count_selector(sw.w(), GetParam().selector), 1u);
}

// Indexes start at 0, both for children (#1) and for matches (@Button:1). Steps can be chained:
// @Board.Tools[2]@Grip.follower goes from the list to Tool, to its Grip, and through the reference
// to Sponge. Several conditions in braces must hold together, and a value containing commas or
// spaces is quoted.
INSTANTIATE_TEST_SUITE_P(
    Script, Selectors,
    ::testing::Values(SelectorCase{"/Canvas/Menu/Play", "/Canvas/Menu/Play"},
                      SelectorCase{"/Canvas/Menu/#1", "/Canvas/Menu/Bag"},
                      SelectorCase{"/Canvas/Menu/#0/Label", "/Canvas/Menu/Play/Label"},
                      SelectorCase{"/\"Odd name.1\"", "/Odd name.1"},
                      SelectorCase{"@Board", "/Board"},
                      SelectorCase{"@Board.Tools[1]", "/Canvas/Menu/Bag"},
                      SelectorCase{"@Board.Tools[2]@Grip", "/Canvas/Tool"},
                      SelectorCase{"@Board.Buttons[1]", "/Canvas/Menu/Locked"},
                      SelectorCase{"@Board.popup/Close", "/Canvas/Popup/Close"},
                      SelectorCase{"@Board.Tools[2]@Grip.follower", "/Canvas/Sponge"},
                      SelectorCase{"/Board.popup", "/Canvas/Popup"},
                      SelectorCase{"@Button:1", "/Canvas/Menu/Bag"},
                      SelectorCase{"@Button{interactable=false}", "/Canvas/Menu/Locked"},
                      SelectorCase{"@Text{text=\"Play now\"}", "/Canvas/Menu/Play/Label"},
                      SelectorCase{"@Image{raycast_target=false,color=\"(1, 1, 1, 1)\"}", "/Canvas/Sponge"},
                      SelectorCase{"/Canvas/Menu/Play@Button", "/Canvas/Menu/Play"},
                      SelectorCase{"=Open(Shop)", "/Canvas/Menu/Play"},  // the inactive one does not count
                      SelectorCase{"=Open(Shop)/Label", "/Canvas/Menu/Play/Label"}));

struct BadSelector {
  const char* selector;
  const char* reason;
};

class BadSelectors : public ::testing::TestWithParam<BadSelector> {};

TEST_P(BadSelectors, FailWithTheReason) {
  ScriptWorld sw;
  // FAIL() records the failure and returns from the test, so it is reached only if the selector
  // resolved. Exceptions other than ScriptError are not caught here and fail the test through the
  // framework.
  try {
    eng::resolve_selector(sw.w(), GetParam().selector);
    FAIL() << GetParam().selector << " resolved";
  } catch (const eng::ScriptError& e) {
    // Only a part of the message is compared, so its wording around that part may change without
    // touching the cases.
    EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
  }
}

// Covers three kinds of mistake: text that does not parse, names or indexes that lead nowhere, and
// selectors matching more than one node. The last kind is an error because a command needs a
// single target: "@Button" alone would fit six.
INSTANTIATE_TEST_SUITE_P(
    Script, BadSelectors,
    ::testing::Values(BadSelector{"@Nope", "no component type \"Nope\" is registered"},
                      BadSelector{"@Button", "components match"},
                      BadSelector{"@Image:99", "there are only"},
                      BadSelector{"/Canvas/Menu/Nope", "/Canvas/Menu has no child \"Nope\""},
                      BadSelector{"/Nowhere", "no such node"},
                      BadSelector{"@Board.nofield", "Board has no field \"nofield\""},
                      BadSelector{"@Board{nofield=1}", "Board has no field \"nofield\""},
                      BadSelector{"@Board.Tools[9]", "has 3 elements, no [9]"},
                      BadSelector{"@Board.coins[0]", "is not a list"},
                      BadSelector{"@Board.coins/Child", "is the value 3"},
                      BadSelector{"@Board.popup.nofield", "no component of /Canvas/Popup has a field \"nofield\""},
                      BadSelector{"@Board@Grip", "/Board has no Grip"},
                      BadSelector{"/Canvas/#40", "children, no #40"},
                      BadSelector{"=Open(Nowhere)", "no active button calls Open(Nowhere)"},
                      BadSelector{"=Open(Twice)", "2 active buttons call Open(Twice)"},
                      BadSelector{"Board", "a selector starts with"},
                      BadSelector{"@Board[", "expected an index"},
                      BadSelector{"@Board{coins=3", "expected '}'"},
                      BadSelector{"/Canvas/", "expected a node name"}));

TEST(Script, CountsWhatASelectorMatchesAndZeroForWhatIsMissing) {
  ScriptWorld sw;
  // Six buttons: Play, Bag, Locked, Hidden, GhostBtn and Close. Counting by type includes the
  // inactive Hidden, whereas =Open(...) looks at active buttons only. Leaving out Locked gives the
  // five of the next line.
  EXPECT_EQ(eng::count_selector(sw.w(), "@Button"), 6u);
  EXPECT_EQ(eng::count_selector(sw.w(), "@Button{interactable=true}"), 5u);
  EXPECT_EQ(eng::count_selector(sw.w(), "=Open(Twice)"), 2u);
  EXPECT_EQ(eng::count_selector(sw.w(), "=Open(Nowhere)"), 0u);
  EXPECT_EQ(eng::count_selector(sw.w(), "/Canvas/Nope"), 0u);
  EXPECT_EQ(eng::count_selector(sw.w(), "@Board.popup/Nope"), 0u);
  EXPECT_EQ(eng::count_selector(sw.w(), "@Board.Tools[7]"), 0u);
  // A selector that cannot be right is still an error, not a count of 0.
  EXPECT_THROW(eng::count_selector(sw.w(), "@Nope"), eng::ScriptError);
  EXPECT_THROW(eng::count_selector(sw.w(), "@Board.nofield"), eng::ScriptError);
  EXPECT_TRUE(sw.run("expect count @Text == 1"));
}

// ---- pointer ------------------------------------------------------------------------------

TEST(Script, TapClicksThroughDispatchOnlyWhatAPlayerCouldClick) {
  ScriptWorld sw;
  EXPECT_TRUE(sw.run("tap /Canvas/Menu/Play"));
  // Bag has two bindings, so this one tap accounts for both "Open Bag" and "Open Twice" in the
  // list below.
  EXPECT_TRUE(sw.run("tap =Open(Bag)"));
  EXPECT_EQ(sw.board->calls, (std::vector<std::string>{"Open Shop", "Open Bag", "Open Twice"}));
  sw.board->calls.clear();
  // A tap succeeds as a command even when nothing reacts, just as a finger can press a dead
  // button. What shows the difference is the empty list of calls at the end.
  EXPECT_TRUE(sw.run("tap /Canvas/Menu/Locked"));         // not interactable
  EXPECT_TRUE(sw.run("tap /Canvas/Ghost/GhostBtn"));      // under a group that takes no hits
  sw.node("/Canvas/Curtain")->set_active(true);
  // The same line clicked Play at the start of this test, so the curtain is the only thing that
  // can stop it now.
  EXPECT_TRUE(sw.run("tap /Canvas/Menu/Play"));           // covered by a picture on top
  // The message after << is evaluated only when the check fails, that is, when the list has an
  // entry, so front() is not called on an empty list.
  EXPECT_TRUE(sw.board->calls.empty()) << sw.board->calls.front();
  EXPECT_FALSE(sw.w().input().pointer_held(eng::Gestures::kPointer));
}

TEST(Script, HoldKeepsThePointerDownForItsSecondsAndDragEndsOnTheTarget) {
  ScriptWorld sw;
  auto& grip = sw.get<Grip>("/Canvas/Tool");
  EXPECT_TRUE(sw.run("hold /Canvas/Tool 0.5"));
  // 0.5 s at 60 frames per second is 30 frames between press and release. The pointer stays where
  // it is meanwhile, so no drag event may arrive.
  EXPECT_EQ(grip.up_frame - grip.down_frame, 30u);
  EXPECT_TRUE(grip.drags.empty());

  EXPECT_TRUE(sw.run("drag /Canvas/Tool to 800,1000 seconds 0.25"));
  // 0.25 s is 15 frames with one drag event in each, and the last must land on the target exactly,
  // not merely near it. A target written as X,Y is in screen pixels.
  ASSERT_EQ(grip.drags.size(), 15u);
  EXPECT_EQ(grip.drags.back(), (Vec2{800, 1000}));
  grip.drags.clear();
  EXPECT_TRUE(sw.run("drag /Canvas/Tool to /Canvas/Face"));
  ASSERT_FALSE(grip.drags.empty());
  // The target is Face's centre on screen: 540 + 0 and 960 + 100.
  EXPECT_EQ(grip.drags.back(), (Vec2{540, 1060}));
}

TEST(Script, ScrubMovesTheWorkPointOverEveryCellOfTheArea) {
  ScriptWorld sw;
  auto& scratch = sw.get<Scratch>("/Canvas/Layer");
  EXPECT_TRUE(sw.run("scrub /Canvas/Layer over /Canvas/Layer"));
  EXPECT_EQ(scratch.cells_reached().size(), size_t{Scratch::kCols * Scratch::kRows});
  // The brush works above the pointer: without the offset the top cells would stay untouched.
  float highest = 0;
  for (Vec2 p : scratch.points) highest = std::max(highest, p.y);
  // The top of the area is at y = 760, so the pointer itself must have gone no higher than 640.
  EXPECT_FLOAT_EQ(highest, scratch.area_max.y);
  EXPECT_FALSE(sw.w().input().pointer_held(eng::Gestures::kPointer));
}

TEST(Script, ScrubStopsWhenItsConditionHoldsAndFailsWhenItNeverDoes) {
  ScriptWorld sw;
  auto& scratch = sw.get<Scratch>("/Canvas/Layer");
  EXPECT_TRUE(sw.run("scrub /Canvas/Layer over /Canvas/Layer until @Scratch.covered >= 0.5"));
  // Half of the 60 cells is 30. The upper limit of 0.6 stands for 36 cells, so the scrub may
  // overshoot by a few cells at most.
  EXPECT_GE(scratch.covered, 0.5f);
  EXPECT_LT(scratch.covered, 0.6f);  // it stopped on the frame the condition held

  // `covered` cannot exceed 1, so this condition can never hold and the scrub runs to its timeout.
  // Four seconds are enough to reach the cells still missing, hence the final value "1" in the
  // message.
  EXPECT_FALSE(sw.run("scrub /Canvas/Layer over /Canvas/Layer until @Scratch.covered > 1 timeout 4"));
  EXPECT_EQ(sw.err.str(),
            "t.salon:1: scrub /Canvas/Layer over /Canvas/Layer until @Scratch.covered > 1 timeout 4: "
            "@Scratch.covered > 1 did not hold within 4 s: saw \"1\"\n");
  // The pointer has to be released after a failed command too; otherwise the next tap would start
  // with a finger already down.
  EXPECT_FALSE(sw.w().input().pointer_held(eng::Gestures::kPointer));
}

class Rub : public ::testing::TestWithParam<int> {};

TEST_P(Rub, CrossesTheTargetExactlyNTimesAndEndsOutsideIt) {
  ScriptWorld sw;
  const int n = GetParam();
  EXPECT_TRUE(sw.run("rub /Canvas/Tool over /Canvas/Face times " + std::to_string(n))) << sw.err.str();
  const auto& journal = sw.get<test::Probe>("/Canvas/Face").own;
  // Face's journal gains a "trigger" each time Sponge enters, so the count equals the number of
  // crossings. A path that turned around inside the box, or clipped it on the way in or out, would
  // give a different number.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "trigger"), n);
  // Ending outside matters because a sponge left on the target would still be touching it when the
  // next command starts.
  EXPECT_FALSE(sw.get<eng::CircleCollider2D>("/Canvas/Sponge").overlaps(sw.get<eng::BoxCollider2D>("/Canvas/Face")));
  EXPECT_FALSE(sw.w().input().pointer_held(eng::Gestures::kPointer));
}

// One crossing, an even number and an odd number above one, so the sponge finishes on either side
// of Face.
INSTANTIATE_TEST_SUITE_P(Script, Rub, ::testing::Values(1, 2, 5));

// ---- calls --------------------------------------------------------------------------------

TEST(Script, CallRunsTheMethodWithItsArgumentReadAsTheMethodTakesIt) {
  ScriptWorld sw;
  EXPECT_TRUE(sw.run("call @Board.Add(5)"));
  // With a bare node the runner looks for a component that has the method, so /Board.Add and
  // @Board.Add reach the same place.
  EXPECT_TRUE(sw.run("call /Board.Add(-2)"));  // a node: its component that has the method
  EXPECT_TRUE(sw.run("call @Board.Bump()"));
  EXPECT_TRUE(sw.run("call @Board.SetSpeed(2.5)"));
  EXPECT_TRUE(sw.run("call @Board.Say(\"hi there\")"));
  EXPECT_TRUE(sw.run("call @Board.Toggle(true)"));
  // Calls the button's own press method, which fires its bindings without any pointer. This is
  // where the single "Open Shop" below comes from.
  EXPECT_TRUE(sw.run("call =Open(Shop)@Button.press()"));
  // 3 at the start, plus 5, minus 2, plus 1 from Bump, makes 7.
  EXPECT_EQ(sw.board->coins, 7);
  EXPECT_FLOAT_EQ(sw.board->speed, 2.5f);
  EXPECT_EQ(sw.board->title, "hi there");
  EXPECT_TRUE(sw.board->open);
  EXPECT_EQ(sw.board->calls, std::vector<std::string>{"Open Shop"});
}

// ---- queries ------------------------------------------------------------------------------

struct QueryCase {
  const char* query;
  const char* value;
};

class Queries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(Queries, ReadTheValueAsTheGameHoldsIt) {
  ScriptWorld sw;
  // Gives the "log contains" cases a line to find. The store entries after it play the same part
  // for the "store" cases.
  sw.w().log().info("coins were paid");
  sw.store.set_int("coins", 12);
  sw.store.set_string("name", "Anna Bell");
  // One registered name is the beginning of the next. The query "tool cue" must reach the longer
  // name, so "shadowed" should appear in no result.
  sw.runner->add_query("tool", [] { return "shadowed"; });
  sw.runner->add_query("tool cue", [] { return "-1"; });
  sw.runner->add_query("cues", [] { return "3,1,2"; });
  EXPECT_EQ(sw.runner->query(GetParam().query), GetParam().value);
}

// A value is shown according to its kind: a list as its length, a node reference as a path, a
// component reference as path@Type, and on_click as its number of bindings. A missing store key
// gives empty text and no error. GhostBtn reads as interactable because the query looks at the
// button itself, not at the group that keeps hits away from it.
INSTANTIATE_TEST_SUITE_P(
    Script, Queries,
    ::testing::Values(QueryCase{"@Board.coins", "3"}, QueryCase{"@Board.speed", "1.5"},
                      QueryCase{"@Board.open", "false"}, QueryCase{"@Board.title", "Hello"},
                      QueryCase{"@Board.Tools", "3"}, QueryCase{"@Board.scores[1]", "5"},
                      QueryCase{"@Board.popup", "/Canvas/Popup"}, QueryCase{"@Board.Buttons[0]", "/Canvas/Menu/Play@Button"},
                      QueryCase{"/Canvas/Menu/Bag@Button.on_click", "2"}, QueryCase{"scene", ""},
                      QueryCase{"store coins", "12"}, QueryCase{"store name", "Anna Bell"}, QueryCase{"store absent", ""},
                      QueryCase{"active /Canvas/Menu/Hidden", "false"}, QueryCase{"active @Board.popup/Close", "true"},
                      QueryCase{"text /Canvas/Menu/Play/Label", "Play now"}, QueryCase{"fill =Open(Shop)", "0.25"},
                      QueryCase{"colour /Canvas/Menu/Play", "(1, 0.5, 0, 1)"}, QueryCase{"sprite /Canvas/Menu/Play", "btn_play"},
                      QueryCase{"interactable @Board.Buttons[1]", "false"},
                      QueryCase{"interactable /Canvas/Ghost/GhostBtn", "true"}, QueryCase{"count @Button", "6"},
                      QueryCase{"log contains \"were paid\"", "true"}, QueryCase{"log contains nothing", "false"},
                      QueryCase{"ads interstitials", "2"}, QueryCase{"ads rewarded", "1"},
                      QueryCase{"tool cue", "-1"}, QueryCase{"cues", "3,1,2"}));

// A second set of cases for the same test needs a prefix of its own, since the prefix becomes part
// of the test names. The values are the starting ones of FakeHost.
INSTANTIATE_TEST_SUITE_P(Gallery, Queries,
                         ::testing::Values(QueryCase{"gallery picking", "false"}, QueryCase{"gallery pictures", "3"}));

TEST(Script, GetPrintsTheQueryAsWrittenAndItsValue) {
  ScriptWorld sw;
  EXPECT_TRUE(sw.run("get @Board.Tools   # three tools"));
  EXPECT_TRUE(sw.run("get text  /Canvas/Menu/Play/Label"));
  // The query is echoed with its own spacing, so the double space after "text" stays, but the
  // trailing comment and the blanks before it are dropped.
  EXPECT_EQ(sw.out.str(), "@Board.Tools = 3\ntext  /Canvas/Menu/Play/Label = Play now\n");
}

struct ExpectCase {
  const char* line;
  bool passes;
};

class Expectations : public ::testing::TestWithParam<ExpectCase> {};

TEST_P(Expectations, CompareNumbersAsNumbersAndTextAsText) {
  ScriptWorld sw;
  EXPECT_EQ(sw.run(GetParam().line), GetParam().passes) << sw.err.str();
  // An expectation that holds prints nothing, and one that does not must leave a report. Checking
  // both directions catches a failure that is only returned and never written.
  EXPECT_EQ(sw.err.str().empty(), GetParam().passes);
}

// If both sides read as numbers they are compared as numbers, so 3 equals 3.0; otherwise they are
// compared as text, with case mattering. "Hello" sorts before "Help" because they first differ at
// the fourth letter, l against p. The inactive Curtain still counts as 1 but is not active.
INSTANTIATE_TEST_SUITE_P(
    Script, Expectations,
    ::testing::Values(ExpectCase{"expect @Board.coins == 3", true}, ExpectCase{"expect @Board.coins == 3.0", true},
                      ExpectCase{"expect @Board.coins != 3", false}, ExpectCase{"expect @Board.coins < 10", true},
                      ExpectCase{"expect @Board.speed > 1", true}, ExpectCase{"expect @Board.speed <= 1.4", false},
                      ExpectCase{"expect @Board.speed >= 1.5", true},
                      ExpectCase{"expect @Board.title contains ell", true},
                      ExpectCase{"expect @Board.title < Help", true},  // as text: "Hello" < "Help"
                      ExpectCase{"expect @Board.title == \"Hello\"", true},
                      ExpectCase{"expect @Board.title == hello", false},
                      ExpectCase{"expect @Board.open == false", true},
                      ExpectCase{"expect @Board.popup == /Canvas/Popup", true},
                      ExpectCase{"expect count /Canvas/Curtain == 1", true},
                      ExpectCase{"expect active /Canvas/Curtain == true", false}));

// ---- failures -----------------------------------------------------------------------------

TEST(Script, TheFirstFailedExpectStopsTheScriptAndNamesItsLine) {
  ScriptWorld sw;
  std::istringstream script(
      "# a journey\n"
      "\n"
      "expect @Board.coins == 3\r\n"
      "expect @Board.title == Goodbye   # wrong on purpose\n"
      "call @Board.Add(5)\n");
  EXPECT_EQ(sw.runner->run(script, "journey.salon"), 1);
  EXPECT_EQ(sw.err.str(), "journey.salon:4: expect @Board.title == Goodbye: saw \"Hello\"\n");
  EXPECT_EQ(sw.board->coins, 3);  // nothing after the failure ran

  // The same runner takes another script after a failure. Reaching 8 = 3 + 5 shows again that the
  // Add(5) of the first script did not run.
  std::istringstream fine("call @Board.Add(5)\nexpect @Board.coins == 8\n");
  EXPECT_EQ(sw.runner->run(fine, "fine.salon"), 0);
}

struct BadLine {
  const char* line;
  const char* reason;
};

class CommandErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(CommandErrors, AreReportedWithLabelLineAndCommand) {
  ScriptWorld sw;
  EXPECT_FALSE(sw.run(GetParam().line));
  // rfind with start position 0 can match only at the very beginning, so this asks whether the
  // report starts with label, line number and the full command.
  EXPECT_EQ(sw.err.str().rfind(std::string("t.salon:1: ") + GetParam().line + ": ", 0), 0u) << sw.err.str();
  EXPECT_NE(sw.runner->last_error().find(GetParam().reason), std::string::npos) << sw.runner->last_error();
  // Checked for each case, so a command that fails, even partway through a gesture, must not leave
  // the pointer down.
  EXPECT_FALSE(sw.w().input().pointer_held(eng::Gestures::kPointer));
}

// The cases with 1e300 and other huge numbers matter because turning such a time into a count of
// frames or seconds could overflow or run nearly forever; they must be refused before anything
// starts. 86401 s is one second more than a day, and the limit on clock steps applies in both
// directions.
INSTANTIATE_TEST_SUITE_P(
    Script, CommandErrors,
    ::testing::Values(BadLine{"frobnicate now", "unknown command \"frobnicate\""},
                      BadLine{"wait -1", "expected a number of seconds"},
                      BadLine{"frames 2.5", "expected a number of frames"},
                      BadLine{"tap /Canvas/Menu/Hidden", "is not active"},
                      BadLine{"tap @Board.coins", "is the value 3, not a node"},
                      BadLine{"expect @Board.coins = 3", "\"=\" is not an operator"},
                      BadLine{"expect @Board.coins ==", "expected a value"},
                      BadLine{"expect colour /Board == x", "/Board has no Image"},
                      BadLine{"get @Board.coins extra", "unexpected \"extra\""},
                      BadLine{"get \"unterminated", "unterminated quote"},
                      BadLine{"get frobs", "unknown query \"frobs\""},
                      BadLine{"call @Board.Add(abc)", "Add takes an int, not \"abc\""},
                      BadLine{"call @Board.Bump(3)", "Bump takes no argument"},
                      BadLine{"call @Board.Nope()", "/Board@Board has no method Nope"},
                      BadLine{"call @Board", "expected SEL.Method(ARG)"},
                      BadLine{"load Nowhere", "no scene \"Nowhere\" in the index"},
                      BadLine{"rub /Canvas/Layer over /Canvas/Face times 2", "says what follows its drag"},
                      BadLine{"rub /Canvas/Tool over /Canvas/Face times 0", "at least one crossing"},
                      BadLine{"scrub /Canvas/Layer over /Board", "/Board has no rectangle or image"},
                      BadLine{"scrub /Canvas/Layer over /Canvas/Layer until", "expected a query"},
                      BadLine{"drag /Canvas/Tool to", "expected a selector or X,Y"},
                      BadLine{"store frob", "expected store set"},
                      BadLine{"clock set 2024-13-01T00:00:00Z", "is not a UTC time"},
                      BadLine{"clock set 2024-12-18", "is not a UTC time"},
                      BadLine{"clock advance 5x", "is not a duration"},
                      BadLine{"clock advance h", "is not a duration"},
                      BadLine{"ads ready maybe", "expected on or off"},
                      BadLine{"net", "expected on or off"},
                      BadLine{"wait 1e300", "longer than the longest wait"},
                      BadLine{"wait 86401", "longer than the longest wait"},
                      BadLine{"hold /Canvas/Menu/Play 1e300", "longer than the longest wait"},
                      BadLine{"drag /Canvas/Tool to /Canvas/Face seconds 1e300", "longer than the longest wait"},
                      BadLine{"scrub /Canvas/Layer over /Canvas/Layer timeout 1e300", "longer than the longest wait"},
                      BadLine{"clock advance 36526d", "longer than the longest step of the clock"},
                      BadLine{"clock advance -36526d", "longer than the longest step of the clock"},
                      BadLine{"clock advance 999999999d999999999d999999999d", "longer than the longest step"}));

// With no pick waiting (the fake host's start).
INSTANTIATE_TEST_SUITE_P(
    Gallery, CommandErrors,
    ::testing::Values(BadLine{"gallery pick 0", "no picture pick is waiting"},
                      BadLine{"gallery cancel", "no picture pick is waiting"},
                      BadLine{"gallery pick -1", "expected a picture number, found \"-1\""},
                      BadLine{"gallery pick", "expected a picture number"},
                      BadLine{"gallery cancel now", "unexpected \"now\""},
                      BadLine{"gallery open", "expected gallery pick N or gallery cancel"},
                      BadLine{"get gallery", "expected gallery picking or gallery pictures"}));

// Both commands are well formed, so the host's answer is the only reason left to fail. Ignoring it
// would let a script carry on without its picture or with the wrong time.
TEST(Script, HostRefusalsAreCommandErrors) {
  ScriptWorld sw;
  sw.host.screenshot_ok = false;
  sw.host.clock_ok = false;
  EXPECT_FALSE(sw.run("screenshot a.png"));
  EXPECT_NE(sw.runner->last_error().find("was not written"), std::string::npos);
  EXPECT_FALSE(sw.run("clock set 2024-12-18T08:32:05Z"));
  EXPECT_NE(sw.runner->last_error().find("cannot be set"), std::string::npos);
}

// ---- time, scenes, services ---------------------------------------------------------------

TEST(Script, WaitAndFramesStepWholeFramesAtTheFrameTime) {
  ScriptWorld sw;
  struct Case {
    const char* line;
    double frame_time;
    unsigned long long frames;
  };
  // A wait is rounded up to whole frames: 0.01 s is 0.6 of a frame at 60 per second and takes 1,
  // while 0 takes none. One second at 0.1 s a frame must come to 10 and not 11, even though 0.1
  // has no exact binary form.
  for (const Case& c : {Case{"wait 0.5", 1.0 / 60, 30}, Case{"wait 0.01", 1.0 / 60, 1}, Case{"wait 0", 1.0 / 60, 0},
                        Case{"frames 3", 1.0 / 60, 3}, Case{"wait 1", 0.1, 10}}) {
    sw.runner->set_frame_time(c.frame_time);
    // The world has already been stepped by its constructor and by earlier cases, so only the
    // difference in frame count means anything.
    const auto before = sw.w().frame_count();
    EXPECT_TRUE(sw.run(c.line));
    EXPECT_EQ(sw.w().frame_count() - before, c.frames) << c.line;
  }
  std::vector<double> seen;
  sw.runner->set_frame_function([&](double dt) { seen.push_back(dt); });
  EXPECT_TRUE(sw.run("frames 2"));
  // 0.1 is the frame time left by the last case in the table. The function gets it unchanged, once
  // for each frame, so the comparison can be exact.
  EXPECT_EQ(seen, (std::vector<double>{0.1, 0.1}));
}

TEST(Script, LoadSwitchesSceneAndTapsReachItsBindings) {
  eng::WorldConfig config;
  // Scenes are looked up under the assets directory, so this test needs a world with its own
  // config pointing at the test data. The macro is a string literal that the compiler joins with
  // the path after it.
  config.assets_dir = SALON_SOURCE_DIR "/tests/data";
  ScriptWorld sw(config);
  std::istringstream script(
      "load Sample\n"
      "expect scene == Sample\n"
      "tap /Canvas/Play\n"
      "expect @Probe{tag=counter}.counter == 6\n"
      "load Broken\n");
  EXPECT_EQ(sw.runner->run(script, "s.salon"), 1);
  EXPECT_EQ(sw.err.str(), "s.salon:5: load Broken: scene \"Broken\" did not load (see the log)\n");
  // A scene that fails to load must leave the current one in place. The script stops on its fifth
  // line, and Sample is still the active scene.
  EXPECT_EQ(sw.w().active_scene_name(), "Sample");
}

TEST(Script, StoreSetsIntsAndStringsAndDeletes) {
  ScriptWorld sw;
  for (const char* line : {"store set coins 25", "store set name \"Anna Bell\"", "store set code \"42\"",
                           "store set big 99999999999", "store set gone 1", "store del gone"})
    EXPECT_TRUE(sw.run(line)) << line;
  EXPECT_EQ(sw.store.get_int("coins"), 25);
  // An int entry does not read back as text, which shows that bare digits were stored as a number
  // and not as a string.
  EXPECT_EQ(sw.store.get_string("coins"), "");
  EXPECT_EQ(sw.store.get_string("name"), "Anna Bell");
  EXPECT_EQ(sw.store.get_string("code"), "42");  // quoted: kept as text
  // Larger than a 32-bit int can hold (2147483647), so it is kept as text instead of being cut
  // down to a wrong number.
  EXPECT_EQ(sw.store.get_string("big"), "99999999999");
  EXPECT_FALSE(sw.store.has("gone"));
}

TEST(Script, AdsNetClockAndScreenshotCommandsReachTheHost) {
  ScriptWorld sw;
  for (const char* line : {"ads ready on", "ads ready off", "ads reward", "ads close", "net off", "net on",
                           "screenshot shots/a.png", "screenshot \"my shot.png\"", "clock set 2024-12-18T08:32:05Z",
                           "clock advance 24h", "clock advance 90m", "clock advance 1h30m", "clock advance 5s",
                           "clock advance 2d", "clock advance -1h"})
    EXPECT_TRUE(sw.run(line)) << line << ": " << sw.runner->last_error();
  // Durations reach the host in seconds with their parts added up: 1h30m is 3600 + 1800 = 5400,
  // the same as 90m, and a leading minus turns the clock back. The quotes around "my shot.png" are
  // gone, and the date has become seconds since the epoch.
  EXPECT_EQ(sw.host.calls,
            (std::vector<std::string>{"ads_ready true", "ads_ready false", "ads_reward", "ads_close", "net false",
                                      "net true", "screenshot shots/a.png", "screenshot my shot.png",
                                      "clock_set 1734510725", "clock_advance 86400", "clock_advance 5400",
                                      "clock_advance 5400", "clock_advance 5", "clock_advance 172800",
                                      "clock_advance -3600"}));
}

TEST(Script, GalleryCommandsAnswerTheWaitingPickOnlyWithAListedPicture) {
  ScriptWorld sw;
  // Without this the picks below would be refused because no pick is waiting, whatever number they
  // name.
  sw.host.picking = true;
  for (const char* line : {"expect gallery picking == true", "expect gallery pictures == 3", "gallery pick 0",
                           "gallery pick 2", "gallery cancel"})
    EXPECT_TRUE(sw.run(line)) << line << ": " << sw.runner->last_error();
  // Pictures are numbered from 0, so with three of them 2 is the last and 3 is one too many. With
  // an empty gallery even 0 is refused.
  EXPECT_FALSE(sw.run("gallery pick 3"));
  EXPECT_EQ(sw.runner->last_error(), "no picture 3: the picker lists 3");
  sw.host.pictures = 0;
  EXPECT_FALSE(sw.run("gallery pick 0"));
  EXPECT_EQ(sw.runner->last_error(), "no picture 0: the picker lists 0");
  // The refused picks are missing here: the runner checks the number against the host's list
  // before it passes a pick on.
  EXPECT_EQ(sw.host.calls, (std::vector<std::string>{"gallery_pick 0", "gallery_pick 2", "gallery_cancel"}));
}

// ---- dump ---------------------------------------------------------------------------------

// Bytes that are not UTF-8: a script line holding them is refused as an error of the line
// (reported in valid UTF-8), and a game text holding them is dumped with U+FFFD.
TEST(Script, BytesThatAreNotUtf8AreALineErrorInAScriptAndReplacedInADump) {
  ScriptWorld sw;
  // Three ways to be invalid: bytes that never occur in UTF-8, a lead byte with nothing after it,
  // and an encoded surrogate. They appear both inside and outside quotes, so the check cannot
  // belong to one kind of argument.
  for (const char* line : {"call @Board.Open(\"\xff\xfe\")", "store set name \"\xc3\"", "get text \xed\xa0\x80"}) {
    // Empties the report between cases, so the check on valid UTF-8 sees only the text of the
    // current line.
    sw.err.str("");
    EXPECT_FALSE(sw.run(line)) << line;
    EXPECT_NE(sw.runner->last_error().find("not valid UTF-8"), std::string::npos) << sw.runner->last_error();
    EXPECT_TRUE(eng::is_valid_utf8(sw.err.str())) << sw.err.str();
  }
  // The second line would have written this key. Its absence shows that the line was refused
  // before the command took effect.
  EXPECT_FALSE(sw.store.has("name"));

  sw.get<eng::Text>("/Canvas/Menu/Play/Label").text = "Bad \xff\xfe name";
  sw.out.str("");
  ASSERT_TRUE(sw.run("dump /Canvas/Menu/Play"));
  const nlohmann::json play = nlohmann::json::parse(sw.out.str());
  // Each of the two bad bytes becomes its own U+FFFD, which is EF BF BD in UTF-8, and the text
  // around them is untouched. The path leads to Label, the first child, whose first component is
  // the Text.
  EXPECT_EQ(play["children"][0]["components"][0]["fields"]["text"], "Bad \xEF\xBF\xBD\xEF\xBF\xBD name");
  sw.out.str("");
  ASSERT_TRUE(sw.run("dump"));
  EXPECT_TRUE(nlohmann::json::accept(sw.out.str()));
}

TEST(Script, DumpWritesValidJsonWithComponentsAndFieldValues) {
  ScriptWorld sw;
  ASSERT_TRUE(sw.run("dump"));
  const nlohmann::json all = nlohmann::json::parse(sw.out.str());
  // Points into `all`, so it can be used only as long as that document lives. The node is looked
  // up by path, which keeps the test independent of the order of the roots.
  const nlohmann::json* board = nullptr;
  for (auto& n : all["nodes"])
    if (n["path"] == "/Board") board = &n;
  ASSERT_NE(board, nullptr);
  const auto& fields = (*board)["components"][0]["fields"];
  EXPECT_EQ(fields["coins"], 3);
  // References are written as text, a node as its path and a component as path@Type. Numbers and
  // lists of numbers stay JSON values.
  EXPECT_EQ(fields["Tools"][2], "/Canvas/Tool");
  EXPECT_EQ(fields["Buttons"][1], "/Canvas/Menu/Locked@Button");
  EXPECT_EQ(fields["scores"], nlohmann::json::array({4, 5}));

  // The dump is added to whatever the stream already holds, so without clearing it the text would
  // be two JSON documents in a row and would not parse.
  sw.out.str("");
  ASSERT_TRUE(sw.run("dump =Open(Shop)"));
  const nlohmann::json play = nlohmann::json::parse(sw.out.str());
  EXPECT_EQ(play["path"], "/Canvas/Menu/Play");
  // Play sits at (0, 700) on the canvas, which is (540 + 0, 960 + 700) on screen.
  EXPECT_EQ(play["screen"], nlohmann::json::array({540, 1660}));
  EXPECT_EQ(play["children"][0]["name"], "Label");
  // Component 0 is the Image that box() adds and component 1 the Button. Unlike the on_click
  // query, which gives only a number, the dump lists each binding with its node, method and
  // argument.
  const auto& click = play["components"][1]["fields"]["on_click"][0];
  EXPECT_EQ(click["method"], "Open");
  EXPECT_EQ(click["arg"], "Shop");
  EXPECT_EQ(click["node"], "/Board");
}

}  // namespace
