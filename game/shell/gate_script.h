// The automation language's words for the parental gate, which a script passes as a player
// would:
//   gate solve   performs the whole right answer through the normal pointer dispatch (a hold
//                included) and returns once the gate has closed; an error when none is open
//   gate fail    taps a wrong choice (the gate closes and locks)
//   get gate open   whether a gate is showing (true/false)
#pragma once

namespace eng {
class ScriptRunner;
class World;
}  // namespace eng

namespace salon {

void add_gate_script(eng::ScriptRunner& runner, eng::World& world);

}  // namespace salon
