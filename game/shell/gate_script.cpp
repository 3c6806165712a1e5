/*
 * Registers a query and a command with which an automation script reads and answers the parental
 * gate. The command asks the gate for its solution or a wrong choice, then performs it as pointer
 * gestures on the gate's own nodes. Both lambdas hold references, so the world must live as long
 * as the runner can call them.
 */
#include "game/shell/gate_script.h"

#include <fmt/format.h>

#include "engine/tree/world.h"
#include "engine/script/gestures.h"
#include "engine/script/script_runner.h"
#include "engine/script/script_values.h"
#include "game/shell/parental_gate.h"

namespace salon {

void add_gate_script(eng::ScriptRunner& runner, eng::World& world) {
  runner.add_query("gate open", [&world] {
    const ParentalGate* gate = world.single<ParentalGate>();
    return std::string(gate && gate->isOpen ? "true" : "false");
  });
  runner.add_command("gate", [&runner, &world](const std::vector<std::string>& args) {
    if (args.size() != 1 || (args[0] != "solve" && args[0] != "fail"))
      throw eng::ScriptError("expected \"gate solve\" or \"gate fail\"");
    ParentalGate* gate = world.single<ParentalGate>();
    if (!gate || !gate->isOpen) throw eng::ScriptError("no parental gate is open");
    // Gestures advance the game through this callback, so world time, which measures a hold, moves
    // on while the pointer is down.
    eng::Gestures gestures(world, [&runner] { runner.step_frame(); }, runner.frame_time());
    if (args[0] == "fail") {
      eng::Node* wrong = gate->wrong_choice();
      if (!wrong) throw eng::ScriptError("the gate offers no wrong choice");
      gestures.tap(*wrong);
    } else {
      for (const ParentalGate::Step& step : gate->solution()) {
        if (!step.node) throw eng::ScriptError("the gate's answer is not on screen");
        if (step.hold > 0) gestures.hold(*step.node, step.hold);
        else gestures.tap(*step.node);
      }
    }
    // A passed gate runs its action, which may load a scene: let the frame finish.
    for (int i = 0; i < 120 && gate && gate->isOpen; ++i) {
      runner.step_frame();
      // Fetched anew after each frame, since a scene load may have removed the gate.
      gate = world.single<ParentalGate>();
    }
    if (gate && gate->isOpen) throw eng::ScriptError(fmt::format("the gate is still open after \"gate {}\"", args[0]));
  });
}

}  // namespace salon
