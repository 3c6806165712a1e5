// ScriptRunner: plays an automation script against a running world (docs/automation.md holds
// the language). One command per line; the runner steps the frames itself, at a fixed frame
// time, and drives the pointer through the world's input dispatch as a player would.
//
//   eng::ScriptRunner runner(world, host);
//   runner.add_query("music muted", [&] { return audio.muted() ? "true" : "false"; });
//   return runner.run(file, "journey.salon");
//
// `get` prints "QUERY = VALUE" on the output stream. The first failed `expect` or command
// error stops the script and is reported on the error stream as
//   journey.salon:12: expect scene == MainMenu: saw "Loading"
#pragma once
#include <functional>
#include <map>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;
class ScriptHost;

class ScriptRunner {
 public:
  ScriptRunner(World& world, ScriptHost& host, std::ostream& out, std::ostream& err);
  ScriptRunner(World& world, ScriptHost& host);  // standard output and standard error
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs every line; 0 when all passed, 1 at the first failure (reported, nothing more runs).
  int run(std::istream& in, std::string_view label);
  // Runs one line (a command, a comment or a blank line); false when it failed (reported).
  bool run_line(std::string_view line, int line_number = 1, std::string_view label = "script");
  // The reason of the last failure, without label, line and command; empty after a success.
  const std::string& last_error() const { return last_error_; }

  // Adds a query the game knows ("cues", "tool cue"); its name may have several words.
  // A query of the game's takes precedence over a built-in one of the same name.
  void add_query(std::string name, std::function<std::string()> fn);
  // Adds a command the game knows ("gate solve"): `fn` gets the words after the name. It may
  // run frames with step_frame() and throws eng::ScriptError to fail the line.
  void add_command(std::string name, std::function<void(const std::vector<std::string>& args)> fn);
  // Runs one frame as the runner's own commands do.
  void step_frame();
  // Evaluates a query as `get` prints it; throws eng::ScriptError when it cannot.
  std::string query(std::string_view text);

  void set_frame_time(double seconds) { frame_time_ = seconds; }  // 1/60 s unless set
  double frame_time() const { return frame_time_; }
  // How one frame is run (default: world.frame(dt)); a windowed app may pump and present too.
  void set_frame_function(std::function<void(double dt)> fn) { frame_fn_ = std::move(fn); }

 private:
  struct Token;
  class Cursor;
  struct Query;
  struct CustomQuery {
    std::vector<std::string> words;
    std::function<std::string()> fn;
  };
  using Command = void (ScriptRunner::*)(Cursor&);

  static std::vector<Token> tokenize(std::string_view line);
  Query parse_query(Cursor& c);
  void cmd_wait(Cursor& c);
  void cmd_frames(Cursor& c);
  void cmd_tap(Cursor& c);
  void cmd_hold(Cursor& c);
  void cmd_wheel(Cursor& c);
  void cmd_drag(Cursor& c);
  void cmd_scrub(Cursor& c);
  void cmd_rub(Cursor& c);
  void cmd_call(Cursor& c);
  void cmd_load(Cursor& c);
  void cmd_get(Cursor& c);
  void cmd_expect(Cursor& c);
  void cmd_store(Cursor& c);
  void cmd_clock(Cursor& c);
  void cmd_ads(Cursor& c);
  void cmd_net(Cursor& c);
  void cmd_permission(Cursor& c);
  void cmd_gallery(Cursor& c);
  void cmd_screenshot(Cursor& c);
  void cmd_dump(Cursor& c);

  World& world_;
  ScriptHost& host_;
  std::ostream& out_;
  std::ostream& err_;
  double frame_time_ = 1.0 / 60.0;
  std::function<void(double)> frame_fn_;
  std::vector<CustomQuery> custom_;
  std::map<std::string, std::function<void(const std::vector<std::string>&)>, std::less<>> custom_commands_;
  std::string last_error_;
};

}  // namespace eng
