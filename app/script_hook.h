// The app's side of the automation language: `--script FILE` and `--demo`.
//
// The language (parsing, selectors, commands, queries) is eng::ScriptRunner in
// engine/script. AppScriptHost gives it what only the app knows: screenshots of the drawn
// frame, the advertisement placeholder, the network switch, the script clock and the picture
// picker. Frames run
// through the app (the ad panel advances and draws; in a window events are handled and the
// frame is shown); closing the window stops the script with a failure.
#pragma once
#include <iosfwd>
#include <string>

#include "engine/script/script_host.h"

namespace eng {
class ScriptRunner;
class World;
}

namespace app {

class App;

class AppScriptHost final : public eng::ScriptHost {
 public:
  explicit AppScriptHost(App& app) : app_(app) {}

  bool screenshot(const std::string& file) override;  // 24-bit RGB PNG of the last frame
  void ads_ready(bool ready) override;
  void ads_reward() override;  // pays the rewarded video on show and closes it
  void ads_close() override;
  int ads_interstitials() override;
  int ads_rewarded() override;
  void net(bool on) override;
  bool clock_set(eng::SysSeconds utc) override;
  void clock_advance(std::chrono::seconds by) override;
  bool gallery_picking() override;
  int gallery_pictures() override;
  void gallery_pick(int index) override;  // as a tap on the tile would, placeholders too
  void gallery_cancel() override;
  bool permission(const std::string& name, bool granted) override;

 private:
  App& app_;
};

// Runs the script read from in (label names it in messages) on the started app. 0 when every
// line ran and every expectation held; otherwise the first failure is reported and it is 1.
int run_script(App& app, std::istream& in, const std::string& label);
// The game's own queries: "cues", "tool cue", "music muted".
void add_game_queries(eng::ScriptRunner& runner, eng::World& world);

// The app's frames and the game's own queries and commands on a runner (every way of
// running a script uses this, so they all know the same language).
void prepare_runner(App& app, eng::ScriptRunner& runner);

// --script FILE ("-": standard input) or --demo (the assets' demo.salon).
int run_script_option(App& app);

}  // namespace app
