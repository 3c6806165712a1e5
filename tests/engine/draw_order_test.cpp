// The world keeps its draw list, hit groups and transforms between frames and redoes them
// only after a change. On a fixture interface (two canvases, world sprites, nested hit
// groups, buttons, turned and scaled parents) every change that can move a graphic in the
// draw order or change what a tap hits is made in turn, and after each the kept results
// must equal those worked out from scratch by walking the whole tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "tests/support/ui_world.h"

namespace {

using eng::Graphic;
using eng::Node;

// ---- from scratch: the plain rules, walking the whole tree every time ----------------------

void walk(const Node& n, std::vector<std::pair<int, Graphic*>>& out, int order, bool under_canvas) {
  // Returning here drops the whole subtree, so nothing below a hidden or dying node is listed.
  if (!n.active_in_hierarchy() || n.destroy_pending()) return;
  // A canvas sets the order for its own node and everything below it until a nested canvas
  // replaces it. Order and flag are passed by value, so siblings of the canvas node are
  // unaffected.
  for (auto& c : n.components())
    if (auto* canvas = dynamic_cast<eng::Canvas*>(c.get())) order = canvas->sort_order, under_canvas = true;
  // This needs a second loop: the canvas may come after the graphic in the component list, and its
  // order must be known before any graphic is keyed.
  for (auto& c : n.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->destroy_pending())
      out.emplace_back(under_canvas ? order : g->sorting_order, g);
  // Children follow their parent's own graphics, so at equal order a child is drawn over its
  // parent and a later sibling over an earlier one.
  for (auto& ch : n.children()) walk(*ch, out, order, under_canvas);
}

// Sorts by order while keeping tree order among equals, which is why the sort must be stable: Face
// and Sticker both have order 2, and Sticker comes later in the tree, so it is drawn on top. Nodes
// under the kept root are walked last and so win ties against the scene.
std::vector<Graphic*> order_from_scratch(eng::World& w) {
  std::vector<std::pair<int, Graphic*>> keyed;
  walk(w.scene_root(), keyed, 0, false);
  walk(w.kept_root(), keyed, 0, false);
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Graphic*> out;
  for (auto& k : keyed) out.push_back(k.second);
  return out;
}

// One enabled group with blocks_hits off, on the node or any ancestor, is enough to let taps
// through. A nearer group that blocks does not shield the node from one further up.
bool blocked_from_scratch(const Node& n) {
  for (const Node* p = &n; p; p = p->parent())
    if (auto* g = p->get_component<eng::PointerHitGroup>(); g && g->enabled() && !g->blocks_hits) return true;
  return false;
}

float alpha_from_scratch(const Graphic& g) {
  float a = g.color.a;
  if (auto* b = g.node().get_component<eng::Button>(); b && b->enabled()) a *= b->tint().a;
  for (const Node* n = &g.node(); n; n = n->parent())
    if (auto* h = n->get_component<eng::PointerHitGroup>(); h && h->enabled()) a *= h->alpha;
  return a;
}

// The world point's local box test done level by level from the local values.
bool hit_from_scratch(const Node& n, eng::Vec2 w) {
  // Collected from the node up to the root, then walked in reverse, because a world point has to
  // be undone from the outermost parent inwards.
  std::vector<const Node*> chain;
  for (const Node* p = &n; p; p = p->parent()) chain.push_back(p);
  eng::Vec2 q = w;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Node* p = *it;
    const eng::Vec3 s = p->local_scale();
    // A level scaled to zero has no inverse. It covers no area, so the answer is no hit, and the
    // division below is never reached with zero.
    if (s.x == 0 || s.y == 0) return false;
    // Undoes one level in the opposite order to how it is applied: first the position, then the
    // rotation, then the scale.
    q = eng::rotate(q - p->local_position().xy(), -p->local_rotation());
    q = {q.x / s.x, q.y / s.y};
  }
  if (!n.has_rect()) return false;
  const auto& r = n.rect();
  // The box is placed around the pivot: a width of 200 with pivot 0.5 runs from -100 to 100.
  // Points on the edge count as inside.
  const float x0 = -r.pivot.x * r.size.x, y0 = -r.pivot.y * r.size.y;
  return q.x >= x0 && q.x <= x0 + r.size.x && q.y >= y0 && q.y <= y0 + r.size.y;
}

// Whether an enabled clip rect at or above the node leaves the world point out.
bool cut_from_scratch(const Node& n, eng::Vec2 w) {
  // Each clip rect is tested in its own turned and scaled space, so nested cuts combine without
  // working out a common rectangle. A clip rect on a node without a rect cuts nothing.
  for (const Node* p = &n; p; p = p->parent())
    if (auto* c = p->get_component<eng::ClipRect>(); c && c->enabled() && p->has_rect() && !hit_from_scratch(*p, w))
      return true;
  return false;
}

// Goes through the draw order backwards, so the first graphic that passes every test is the
// topmost one. The result is that graphic's own node, not a parent that would handle the event,
// and null when nothing is hit.
Node* tap_from_scratch(eng::World& w, eng::Vec2 screen) {
  eng::Camera* cam = w.main_camera();
  const eng::Vec2 p = cam->screen_to_world({screen.x, screen.y, 0}).xy();
  const std::vector<Graphic*> order = order_from_scratch(w);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycast_target || !g->is_active_and_enabled() || blocked_from_scratch(g->node())) continue;
    if (hit_from_scratch(g->node(), p) && !eng::outside_scroll_viewport(g->node(), p) && !cut_from_scratch(g->node(), p))
      return &g->node();
  }
  return nullptr;
}

// Joining the names lets one string comparison check both members and order, and a failure prints
// the two lists readably.
std::string names(const std::vector<Graphic*>& gs) {
  std::string s;
  for (Graphic* g : gs) s += g->node().name() + " ";
  return s;
}

// ---- the fixture ----------------------------------------------------------------------------

const char* kFixture = R"([
  {"name": "Back", "rect": {"size": [1080, 1920]}, "components": [{"type": "Canvas", "sort_order": -5}],
   "children": [
     {"name": "Wall", "rect": {"size": [1080, 1920]}, "components": [{"type": "Image"}]},
     {"name": "Shelf", "position": [0, 300], "rotation": 15, "scale": [1.2, 0.8],
      "components": [{"type": "PointerHitGroup", "alpha": 0.5}],
      "children": [
        {"name": "Jar", "rect": {"size": [300, 300]}, "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "Lid", "position": [60, 40], "rect": {"size": [200, 120]}, "components": [{"type": "Image"}]}
      ]}
   ]},
  {"name": "Face", "rect": {"size": [4, 4]}, "components": [{"type": "Image", "sorting_order": 2}]},
  {"name": "Sticker", "position": [0.3, 0], "rect": {"size": [2, 2]}, "components": [{"type": "Image", "sorting_order": 2}]},
  {"name": "Front", "rect": {"size": [1080, 1920]},
   "components": [{"type": "Canvas", "sort_order": 10}, {"type": "PointerHitGroup", "alpha": 0.9}],
   "children": [
     {"name": "Dim", "active": false, "rect": {"size": [4000, 4000]},
      "components": [{"type": "Image"}, {"type": "PointerHitGroup", "alpha": 0.8}],
      "children": [
        {"name": "Panel", "rect": {"size": [600, 500]}, "components": [{"type": "Image"}],
         "children": [{"name": "Ok", "position": [0, -100], "rect": {"size": [200, 100]},
                       "components": [{"type": "Image"}, {"type": "Button"}]}]}
      ]},
     {"name": "Bar", "position": [0, -800], "rect": {"size": [1000, 200]}, "components": [{"type": "Image"}],
      "children": [{"name": "Tool", "rect": {"size": [150, 150]}, "components": [{"type": "Image"}, {"type": "Button"}]}]}
   ]}
])";

TEST(DrawOrder, KeptListsMatchAWalkFromScratchThroughEveryKindOfChange) {
  test::UiWorld ui;
  ui.add_camera();
  ui.build(kFixture);
  ui.step();
  eng::World& w = ui.w();
  auto img = [&](const std::string& path) { return ui.find(path)->get_component<eng::Image>(); };
  // Screen y 960 is canvas y 0, so the point at 160 lands on Bar, placed at -800, and the one at
  // 1250 falls near the middle of Shelf, placed at 300.
  const std::vector<eng::Vec2> taps = {{540, 960}, {540, 160}, {560, 980}, {500, 1250}, {540, 760}, {700, 1300}};
  // Held as a pointer because the path changes when the tool is moved onto the panel. No step
  // destroys this node, so it stays valid to the end.
  Node* tool = ui.find("Front/Bar/Tool");

  // The steps are cumulative and their order matters: later ones use paths and states left by
  // earlier ones, such as the tool being under the panel before the panel starts to cut. A new
  // step must leave behind what the following ones look up.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"open the dim", [&] { ui.find("Front/Dim")->set_active(true); }},
      {"dim lets hits through", [&] { ui.find("Front/Dim")->get_component<eng::PointerHitGroup>()->blocks_hits = false; }},
      {"dim blocks again", [&] { ui.find("Front/Dim")->get_component<eng::PointerHitGroup>()->blocks_hits = true; }},
      {"back canvas in front", [&] { ui.find("Back")->get_component<eng::Canvas>()->sort_order = 20; }},
      {"sticker under the face", [&] { img("Sticker")->sorting_order = 1; }},
      {"face last among its order", [&] { ui.find("Face")->set_as_last_sibling(); }},
      {"lid before the jar", [&] { ui.find("Back/Shelf/Lid")->set_sibling_index(0); }},
      {"shelf group off", [&] { ui.find("Back/Shelf")->get_component<eng::PointerHitGroup>()->set_enabled(false); }},
      {"jar image off", [&] { img("Back/Shelf/Jar")->set_enabled(false); }},
      {"jar image on", [&] { img("Back/Shelf/Jar")->set_enabled(true); }},
      {"tool onto the panel", [&] { ui.find("Front/Bar/Tool")->set_parent(ui.find("Front/Dim/Panel"), true); }},
      {"panel turned and moved", [&] {
         // Turning the panel also turns the tool it now holds, so both the kept transforms and the
         // hit tests of a whole subtree have to follow.
         Node* p = ui.find("Front/Dim/Panel");
         p->set_local_rotation(30);
         p->set_local_position({40, 200, 0});
       }},
      {"the panel cuts what it holds", [&] {
         ui.find("Front/Dim/Panel")->add_component<eng::ClipRect>();
         // The panel is 500 high around its centre, so it ends at -250 and the tool's centre at
         // -300 is cut away. The extra tap at the tool's position checks just that point.
         ui.find("Front/Dim/Panel/Tool")->set_local_position({0, -300, 0});  // below the panel's edge
         ui.find("Back")->get_component<eng::Canvas>()->sort_order = -5;   // the panel in front again
       }},
      {"shelf scaled flat", [&] { ui.find("Back/Shelf")->set_local_scale({1, 0, 1}); }},
      {"shelf scaled back", [&] { ui.find("Back/Shelf")->set_local_scale({1, 1, 1}); }},
      {"a new group over the bar", [&] { ui.find("Front/Bar")->add_component<eng::PointerHitGroup>().alpha = 0.25f; }},
      {"a new image on top", [&] {
         // Added as the last child of Front, so at the same canvas order it is drawn after
         // everything in Dim and Bar.
         Node* n = w.create_node("Late", ui.find("Front"));
         n->set_size({500, 500});
         n->add_component<eng::Image>();
       }},
      {"the panel's cut off", [&] { ui.find("Front/Dim/Panel")->get_component<eng::ClipRect>()->set_enabled(false); }},
      {"the panel's cut on again", [&] { ui.find("Front/Dim/Panel")->get_component<eng::ClipRect>()->set_enabled(true); }},
      {"dim closed", [&] { ui.find("Front/Dim")->set_active(false); }},
      {"late image destroyed", [&] { w.destroy(ui.find("Front/Late")); }},
      {"sticker moved across", [&] { ui.find("Sticker")->set_local_position({-1, 0.5f, 0}); }},
      {"front canvas removed", [&] { w.destroy(ui.find("Front")->get_component<eng::Canvas>()); }},
      {"dim open without its canvas", [&] { ui.find("Front/Dim")->set_active(true); }},
  };
  for (auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    // The first pass catches kept results that are only refreshed by a step, the second catches a
    // step that spoils them.
    for (int pass = 0; pass < 2; ++pass) {  // right after the change, and after a frame
      // Worked out anew in each pass, since the step between them may free nodes marked for
      // destruction and leave old pointers dangling.
      const std::vector<Graphic*> expected = order_from_scratch(w);
      EXPECT_EQ(names(w.draw_order()), names(expected));
      for (Graphic* g : expected) EXPECT_FLOAT_EQ(g->effective_color().a, alpha_from_scratch(*g)) << g->node().path();
      for (Graphic* g : expected) EXPECT_EQ(eng::clip_rect_of(*g), eng::find_clip_rect(g->node())) << g->node().path();
      std::vector<eng::Vec2> here = taps;  // and wherever the tool is now
      // Recomputed after each change, so the tap follows the tool through reparenting and the
      // panel's turn, also while the tool is hidden and something else must answer.
      here.push_back(w.main_camera()->world_to_screen(tool->position().xy()));
      for (eng::Vec2 t : here) {
        Node* want = tap_from_scratch(w, t);
        Node* got = w.input().hit_node(t);
        EXPECT_EQ(got ? got->path() : "-", want ? want->path() : "-") << "tap at " << t.x << ", " << t.y;
      }
      ui.step();
    }
  }
}

// Cached world transforms follow every way a node can move: its own setters, a parent's,
// a reparenting, and world-space setters, matching the level-by-level maths.
TEST(DrawOrder, CachedTransformsFollowEveryMove) {
  test::UiWorld ui;
  Node* a = ui.w().create_node("A");
  Node* b = ui.w().create_node("B", a);
  Node* c = ui.w().create_node("C", b);
  Node* other = ui.w().create_node("Other");
  // An offset and a turn of its own make sure that moving B under this node really changes where C
  // ends up.
  other->set_local_position({-3, 7, 1});
  other->set_local_rotation(-50);
  // Works from the node up to the root, applying scale, then rotation, then position at each
  // level. Only local values are read, so a stale cached transform cannot leak into the expected
  // result.
  auto level_by_level = [](const Node& n, eng::Vec2 p) {
    for (const Node* q = &n; q; q = q->parent()) {
      p = eng::rotate({p.x * q->local_scale().x, p.y * q->local_scale().y}, q->local_rotation()) + q->local_position().xy();
    }
    return p;
  };
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    // The origin shows a wrong position, the unit x point a wrong rotation or x scale, and the
    // third point brings in the y axis as well.
    for (eng::Vec2 p : {eng::Vec2{0, 0}, eng::Vec2{1, 0}, eng::Vec2{-2.5f, 3}}) {
      const eng::Vec2 want = level_by_level(*c, p), got = c->local_to_world(p);
      EXPECT_NEAR(got.x, want.x, 1e-4f);
      EXPECT_NEAR(got.y, want.y, 1e-4f);
    }
    float rot = 0;
    eng::Vec2 scale{1, 1};
    for (const Node* q = c; q; q = q->parent()) {
      // World rotation is the plain sum of the local ones and lossy scale the product per axis,
      // with no account taken of how turns and uneven scales mix.
      rot += q->local_rotation();
      scale = {scale.x * q->local_scale().x, scale.y * q->local_scale().y};
    }
    EXPECT_FLOAT_EQ(c->rotation(), rot);
    EXPECT_EQ(c->lossy_scale(), scale);
  };
  check("start");
  c->local_to_world({0, 0});  // cache it
  // Every check reads C's world values, so each move starts with them already cached and fails if
  // the change does not reach C.
  a->set_local_position({5, -2, 0});
  check("grandparent moved");
  b->set_local_rotation(33);
  check("parent turned");
  a->set_local_scale({2, 0.5f, 1});
  check("grandparent scaled");
  c->set_local_position({1, 1, 0});
  check("own move");
  // From here C's chain is B, then Other. A's position and scale must no longer count.
  b->set_parent(other, false);
  check("parent reparented");
  c->set_position({10, 10, 0});
  check("world position set");
  // The check above only shows that local and world values agree, so the place asked for is tested
  // separately.
  EXPECT_NEAR(c->position().x, 10, 1e-4f);
  EXPECT_NEAR(c->position().y, 10, 1e-4f);
  // Shows that C also follows an ancestor it gained by reparenting.
  other->set_local_rotation(90);
  check("new grandparent turned");
}

}  // namespace
