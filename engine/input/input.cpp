// Pointer dispatch: hit testing, press capture, drag threshold, clicks.
#include "engine/input/input.h"

#include <algorithm>

#include "engine/tree/world.h"
#include "engine/ui/camera.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/hit_group.h"
#include "engine/ui/scroll_view.h"

namespace eng {

void Input::pointer_down(int id, Vec2 screen) { queue_.push_back({Kind::Down, id, screen}); }
void Input::pointer_move(int id, Vec2 screen) { queue_.push_back({Kind::Move, id, screen}); }
void Input::pointer_up(int id, Vec2 screen) { queue_.push_back({Kind::Up, id, screen}); }
void Input::pointer_scroll(Vec2 screen, Vec2 notches) { queue_.push_back({Kind::Scroll, 0, screen, notches}); }

void Input::dispatch() {
  working_.clear();
  working_.swap(queue_);  // events queued by handlers wait for the next frame
  for (const Raw& r : working_) handle(r);
  working_.clear();
}

Node* Input::hit_node(Vec2 screen) {
  Camera* cam = world_.main_camera();
  if (!cam) return nullptr;
  const Vec3 w = cam->screen_to_world({screen.x, screen.y, 0});
  // The world's draw list, kept between frames: a tap neither collects nor sorts anything.
  const std::vector<Graphic*>& graphics = world_.draw_order();
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycast_target || !g->is_active_and_enabled() || g->hits_blocked()) continue;
    if (g->hit(w.xy()) && !outside_scroll_viewport(g->node(), w.xy()) && !clipped_away(*g, w.xy())) return &g->node();
  }
  return nullptr;
}

Node* Input::handler_node(Node* node, unsigned event) {
  for (Node* n = node; n && n->parent(); n = n->parent())
    for (auto& c : n->components())
      if (c->is_active_and_enabled() && (c->pointer_events() & event)) return n;
  return nullptr;
}

void Input::send(Node* node, unsigned event, const PointerEvent& e) {
  if (!node) return;
  // Snapshot: a handler may add or remove components.
  std::vector<Ref<Component>> targets;
  for (auto& c : node->components())
    if (c->pointer_events() & event) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.get();
    if (!c || !c->is_active_and_enabled()) continue;
    switch (event) {
      case pointer::Down: c->on_pointer_down(e); break;
      case pointer::Up: c->on_pointer_up(e); break;
      case pointer::Click: c->on_click(e); break;
      case pointer::BeginDrag: c->on_begin_drag(e); break;
      case pointer::Drag: c->on_drag(e); break;
      case pointer::EndDrag: c->on_end_drag(e); break;
      case pointer::Scroll: c->on_scroll(e); break;
      default: break;
    }
  }
}

void Input::update_primary() {
  if (!order_.empty()) primary_position_ = presses_[order_.front()].last_pos;
}

void Input::handle(const Raw& r) {
  PointerEvent e;
  e.pointer_id = r.id;
  e.position = r.pos;
  switch (r.kind) {
    case Kind::Scroll: {
      e.pointer_id = -1;  // the wheel is no pointer that goes down
      e.press_position = r.pos;
      e.scroll = r.scroll;
      if (r.scroll.x == 0 && r.scroll.y == 0) return;
      send(handler_node(hit_node(r.pos), pointer::Scroll), pointer::Scroll, e);
      return;
    }
    case Kind::Down: {
      if (presses_.count(r.id)) return;  // already down: ignore the repeat
      Press p;
      p.press_pos = p.last_pos = r.pos;
      presses_[r.id] = p;
      order_.push_back(r.id);
      primary_position_ = presses_[order_.front()].last_pos;
      Node* hit = hit_node(r.pos);
      Press& press = presses_[r.id];
      Node* down = handler_node(hit, pointer::Down);
      press.down_target = Ref<Node>(down ? down : handler_node(hit, pointer::Click));
      press.click_target = Ref<Node>(handler_node(hit, pointer::Click));
      press.drag_target = Ref<Node>(handler_node(hit, pointer::AllDrag));
      e.press_position = r.pos;
      // A finger that lands on an item of a gliding list stops the glide, as one on a gap does,
      // and does no more: the item was moving under it, so it is neither pressed nor clicked.
      if (Node* drag = press.drag_target.get(); drag && drag != down)
        if (auto* scroll = drag->get_component<ScrollView>(); scroll && scroll->is_active_and_enabled()) {
          if (scroll->gliding()) {
            press.down_target = {};
            press.click_target = {};
            down = nullptr;
          }
          scroll->stop_movement();
        }
      send(down, pointer::Down, e);
      return;
    }
    case Kind::Move: {
      auto it = presses_.find(r.id);
      if (it == presses_.end()) {
        if (order_.empty()) primary_position_ = r.pos;  // hovering mouse
        return;
      }
      Press& p = it->second;
      e.delta = r.pos - p.last_pos;
      e.press_position = p.press_pos;
      p.last_pos = r.pos;
      update_primary();
      Node* drag = p.drag_target.get();
      if (!p.dragging) {
        if ((r.pos - p.press_pos).length() < drag_threshold) return;
        p.dragging = true;
        Node* pressed = p.down_target.get();
        if (drag && pressed != drag) {
          // The drag takes the press over: the pressed node lets go now and gets no click.
          p.down_target = {};
          p.click_target = {};
          PointerEvent up = e;
          up.cancelled = true;
          send(pressed, pointer::Up, up);
        }
        if (drag && presses_.count(r.id)) {
          PointerEvent begin = e;
          send(drag, pointer::BeginDrag, begin);
        }
      }
      Press* again = presses_.count(r.id) ? &presses_[r.id] : nullptr;
      if (again && again->drag_target) send(again->drag_target.get(), pointer::Drag, e);
      return;
    }
    case Kind::Up: {
      auto it = presses_.find(r.id);
      if (it == presses_.end()) return;
      Press p = it->second;
      presses_.erase(it);
      e.delta = r.pos - p.last_pos;
      e.press_position = p.press_pos;
      // The primary position is the device's: it stays where the lifted pointer was until
      // another pointer is the first one down.
      order_.erase(std::remove(order_.begin(), order_.end(), r.id), order_.end());
      if (order_.empty()) primary_position_ = r.pos;
      else update_primary();
      send(p.down_target.get(), pointer::Up, e);
      if (!p.dragging && p.click_target && handler_node(hit_node(r.pos), pointer::Click) == p.click_target.get())
        send(p.click_target.get(), pointer::Click, e);
      if (p.dragging && p.drag_target) send(p.drag_target.get(), pointer::EndDrag, e);
      return;
    }
  }
}

}  // namespace eng
