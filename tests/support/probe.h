// A component that records the lifecycle and event hooks it receives, for comparing with one
// expected sequence.
#pragma once
#include <string>
#include <vector>

#include "engine/tree/component.h"
#include "engine/tree/reflect.h"

namespace test {

// Turns the hooks a component receives into a list of short strings that a test can compare with
// one expected sequence. Each overridden hook passes its name to one recorder, which appends it to
// a shared journal or to the probe's own list. The reflected methods change a counter and leave no
// entry.
class Probe : public eng::Component {
  ENG_COMPONENT(Probe)
 public:
  // Must outlive the probe, since on_destroy still writes through it.
  std::vector<std::string>* journal = nullptr;  // shared by several probes when set
  std::vector<std::string> own;
  std::string tag;
  unsigned events = 0;  // pointer events it takes
  eng::Ref<eng::Node> target;
  std::vector<eng::Ref<eng::Node>> targets;
  int counter = 0;

  // Tag and journal are read at each call, so setting them later leaves earlier entries as they
  // were; tag "a" turns "awake" into "a.awake".
  void note(const std::string& what) { (journal ? *journal : own).push_back(tag.empty() ? what : tag + "." + what); }
  void on_awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void on_start() override { note("start"); }
  void on_update() override { note("update"); }
  void on_destroy() override { note("destroy"); }
  unsigned pointer_events() const override { return events; }
  void on_pointer_down(const eng::PointerEvent&) override { note("down"); }
  void on_pointer_up(const eng::PointerEvent&) override { note("up"); }
  void on_click(const eng::PointerEvent&) override { note("click"); }
  void on_begin_drag(const eng::PointerEvent&) override { note("begin_drag"); }
  void on_drag(const eng::PointerEvent&) override { note("drag"); }
  void on_end_drag(const eng::PointerEvent&) override { note("end_drag"); }
  void on_trigger_enter(eng::Collider2D&) override { note("trigger"); }
  void Bump() { ++counter; }
  void Add(int n) { counter += n; }

  // The journal and the event mask are not registered here, so tests set them in code.
  static void reflect(eng::TypeBuilder<Probe>& t) {
    t.field("tag", &Probe::tag)
        .field("target", &Probe::target)
        .field("targets", &Probe::targets)
        .field("counter", &Probe::counter)
        .method("Bump", &Probe::Bump)
        .method("Add", &Probe::Add);
  }
};

// Keeps only the hooks that are not per-frame updates.
inline std::vector<std::string> without_updates(const std::vector<std::string>& v) {
  std::vector<std::string> out;
  // Matches anywhere in the entry, so "a.update" goes too; a tag containing "update" would drop
  // all its entries.
  for (auto& s : v)
    if (s.find("update") == std::string::npos) out.push_back(s);
  return out;
}

}  // namespace test
