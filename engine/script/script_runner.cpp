// The automation language's runner: splits lines into tokens, parses queries, runs commands.
//
// Sections: tokens, lines, queries, commands (time, pointer, calls and scenes, queries,
// services, dump).
#include "engine/script/script_runner.h"

#include <date/date.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/core/log.h"
#include "engine/tree/reflect.h"
#include "engine/core/utf8.h"
#include "engine/tree/world.h"
#include "engine/scene/scene_library.h"
#include "engine/script/gestures.h"
#include "engine/script/script_dump.h"
#include "engine/script/script_host.h"
#include "engine/script/script_values.h"
#include "engine/script/selector.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace eng {

// ---- tokens ---------------------------------------------------------------------------------

// A word of a line. Words split at spaces outside quotes and brackets, so selectors such as
// @Tool{label="Big brush"} and calls such as .Say("hi there") stay whole.
struct ScriptRunner::Token {
  // Selectors, command names and operators are taken from raw so that their inner quotes survive;
  // keys, file names and compared values are taken from text.
  std::string raw;   // as written
  std::string text;  // without the quotes when the whole word is one quoted string
  bool quoted = false;
  // Byte offsets, with end just past the word. Cursor::text uses them to cut the original line for
  // messages.
  size_t begin = 0, end = 0;  // place in the line
};

namespace {
// The cast matters for UTF-8 text: bytes from 0x80 up may be negative as char, and isspace is
// undefined for those.
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

// Reads a line's tokens in order, with the checks every command needs.
class ScriptRunner::Cursor {
 public:
  // The line is kept as a view, so its text must outlive the cursor. The tokens own their strings.
  Cursor(std::string_view line, std::vector<Token> tokens) : line_(line), tokens_(std::move(tokens)) {}

  bool done() const { return at_ >= tokens_.size(); }
  size_t position() const { return at_; }
  // Lets parse_query try a name of several words and go back when only its beginning matched.
  void rewind(size_t position) { at_ = position; }
  // The reference points into the cursor's own tokens and lives only as long as the cursor, so
  // query lambdas copy what they need.
  const Token& next(std::string_view what) {
    if (done()) throw ScriptError(fmt::format("expected {}", what));
    return tokens_[at_++];
  }
  // Takes the next token when it is this bare word.
  bool take(std::string_view word) {
    // A quoted word does not match a keyword, so "until" in quotes can still be a value. Nothing
    // is consumed on a mismatch.
    if (done() || tokens_[at_].quoted || tokens_[at_].raw != word) return false;
    ++at_;
    return true;
  }
  void word(std::string_view w) {
    if (!take(w)) throw ScriptError(fmt::format("expected \"{}\"{}", w, done() ? "" : ", found \"" + tokens_[at_].raw + "\""));
  }
  // The bare words of a closed set, e.g. on|off.
  bool on_off() {
    if (take("on")) return true;
    if (take("off")) return false;
    throw ScriptError("expected on or off");
  }
  double number(std::string_view what) { return number_of(next(what), what); }
  // A length of game time: waits, holds, drags and timeouts are at most a day.
  double seconds() {
    const Token& t = next("a number of seconds");
    const double v = number_of(t, "a number of seconds");
    // number_of has already refused negative values, so the result lies between 0 and 86400.
    if (v > kMaxSeconds)
      throw ScriptError(fmt::format("{} s is longer than the longest wait, {} s (a day)", t.raw, kMaxSeconds));
    return v;
  }
  static constexpr double kMaxSeconds = 86400;
  int count(std::string_view what) {
    const Token& t = next(what);
    int v = 0;
    auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    // The whole word must be a number: "3x" stops before the end and a value too large for int
    // sets ec, and both are refused without an exception from the library.
    if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size() || v < 0)
      throw ScriptError(fmt::format("expected {}, found \"{}\"", what, t.raw));
    return v;
  }
  static double number_of(const Token& t, std::string_view what) {
    const auto v = parse_number(t.text);
    if (!v || *v < 0) throw ScriptError(fmt::format("expected {}, found \"{}\"", what, t.raw));
    return *v;
  }
  // Commands call this before they act, so a line with a stray word at its end fails without
  // having changed anything.
  void end() {
    if (!done()) throw ScriptError(fmt::format("unexpected \"{}\"", tokens_[at_].raw));
  }
  // The line's text from token `from` up to the token before `to`.
  std::string text(size_t from, size_t to) const {
    if (from >= to || from >= tokens_.size()) return "";
    // Cut from the line itself, so quotes and the spacing between words appear as they were
    // written. The range excludes token `to`, hence to - 1.
    return std::string(line_.substr(tokens_[from].begin, tokens_[to - 1].end - tokens_[from].begin));
  }
  size_t size() const { return tokens_.size(); }

 private:
  std::string_view line_;
  std::vector<Token> tokens_;
  size_t at_ = 0;
};

// Works in one pass over the bytes. A word ends at a space outside quotes and brackets, and an
// empty or comment-only line gives no tokens at all.
std::vector<ScriptRunner::Token> ScriptRunner::tokenize(std::string_view line) {
  std::vector<Token> out;
  size_t i = 0;
  while (true) {
    while (i < line.size() && space(line[i])) ++i;
    // A '#' inside a word is an ordinary character, so a name like Coin#2 is kept whole.
    if (i >= line.size() || line[i] == '#') break;  // '#' starting a word starts a comment
    Token t;
    t.begin = i;
    int depth = 0;
    size_t quote_end = std::string::npos;  // just past the first quoted string, if it starts the word
    std::string unquoted;
    // While depth is above zero spaces belong to the word, so .Say(a b) is one token. A bracket
    // left open takes in the rest of the line.
    while (i < line.size() && (depth > 0 || !space(line[i]))) {
      const char c = line[i];
      if (c == '"') {
        // Only a string that opens the word is collected without its quotes; later ones, as in
        // @Tool{label="Big brush"}, are just skipped over so that their spaces and brackets do not
        // count.
        const bool first = i == t.begin;
        size_t j = i + 1;
        for (; j < line.size() && line[j] != '"'; ++j) {
          // The backslash is dropped and the next character is taken as it is, so \" does not
          // close the string and \n gives a plain n.
          if (line[j] == '\\' && j + 1 < line.size()) ++j;
          if (first) unquoted += line[j];
        }
        if (j >= line.size()) throw ScriptError("unterminated quote");
        i = j + 1;
        if (first) quote_end = i;
        continue;
      }
      // One counter serves the three kinds of bracket, so they are not matched by kind. A closing
      // bracket with nothing open is ordinary text.
      if (c == '(' || c == '[' || c == '{') ++depth;
      else if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
      ++i;
    }
    t.end = i;
    t.raw = std::string(line.substr(t.begin, t.end - t.begin));
    // True only when the opening string is the entire word. "a b" is quoted with the text a b,
    // while "a"b is not and keeps its quotes. An empty pair of quotes is a quoted token with empty
    // text.
    t.quoted = quote_end == t.end;
    t.text = t.quoted ? unquoted : t.raw;
    out.push_back(std::move(t));
  }
  return out;
}

namespace {
// "2024-12-18T08:32:05Z", exactly.
SysSeconds parse_utc(std::string_view text) {
  // A 'd' stands for one digit and any other character must match itself, so the offsets used
  // below are fixed.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  bool ok = text.size() == kShape.size();
  for (size_t i = 0; ok && i < text.size(); ++i)
    ok = kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == kShape[i];
  // Has no checks of its own: it may run only after the shape test has shown that these places
  // hold digits.
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  if (ok) {
    const date::year_month_day ymd{date::year{num(0, 4)}, date::month{static_cast<unsigned>(num(5, 2))},
                                   date::day{static_cast<unsigned>(num(8, 2))}};
    const int h = num(11, 2), m = num(14, 2), s = num(17, 2);
    // The shape alone would let impossible dates through: ymd.ok() refuses 2023-02-29, and the
    // limits refuse hour 24 and second 60.
    if (ymd.ok() && h < 24 && m < 60 && s < 60)
      return SysSeconds{date::sys_days{ymd}} + std::chrono::hours{h} + std::chrono::minutes{m} + std::chrono::seconds{s};
  }
  throw ScriptError(fmt::format("\"{}\" is not a UTC time like 2024-12-18T08:32:05Z", text));
}

// "24h", "90m", "5s", "1h30m", "2d", "-1h"; at most a century either way.
constexpr long long kMaxAdvance = 36525LL * 86400;
// Adds up number and unit pairs: "1h30m" gives 3600 + 1800 = 5400 seconds. A leading minus applies
// to the whole sum, so "-1h30m" gives -5400.
std::chrono::seconds parse_duration(std::string_view text) {
  const std::string_view all = text;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  long long total = 0;
  bool any = false;
  while (!text.empty()) {
    long long n = 0;
    // Reading at most 9 characters keeps n below 10^9, and times 86400 that still fits easily in a
    // long long. With a longer number the tenth digit lands in the unit's place and is refused
    // there.
    auto r = std::from_chars(text.data(), text.data() + std::min<size_t>(text.size(), 9), n);
    // A number without a unit, such as "90", leaves its digits in text, and the check after the
    // loop refuses it.
    if (r.ec != std::errc() || r.ptr == text.data() + text.size()) break;
    text.remove_prefix(static_cast<size_t>(r.ptr - text.data()));
    const char unit = text.front();
    text.remove_prefix(1);
    const long long scale = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : unit == 's' ? 1 : 0;
    if (scale == 0) {
      // Needed for input like "5x", where the bad unit was the last character: text is empty by
      // now, so only this flag makes the final check fail.
      any = false;
      break;
    }
    total += n * scale;
    any = true;
    if (total > kMaxAdvance) break;  // refused below, before a longer sum could overflow
  }
  // Tested before the format, because the early break may leave text unread and a too long
  // duration would then be reported as malformed.
  if (any && total > kMaxAdvance)
    throw ScriptError(fmt::format("\"{}\" is longer than the longest step of the clock, 36525d (a century)", all));
  if (!any || !text.empty())
    throw ScriptError(fmt::format("\"{}\" is not a duration like 24h, 90m, 5s or 1h30m", all));
  return std::chrono::seconds(negative ? -total : total);
}
}  // namespace

// ---- lines ----------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(World& world, ScriptHost& host, std::ostream& out, std::ostream& err)
    : world_(world), host_(host), out_(out), err_(err), frame_fn_([this](double dt) { world_.frame(dt); }) {}
ScriptRunner::ScriptRunner(World& world, ScriptHost& host) : ScriptRunner(world, host, std::cout, std::cerr) {}
ScriptRunner::~ScriptRunner() = default;

// Waits, loads and gestures run their frames through here, so frame_fn_ and frame_time_ together
// decide what one frame is.
void ScriptRunner::step_frame() { frame_fn_(frame_time_); }

// Stops at the first line that fails and returns 1; reaching the end gives 0, also for empty
// input. Blank and comment lines count, so the reported numbers match the file.
int ScriptRunner::run(std::istream& in, std::string_view label) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // getline leaves the carriage return of a CRLF file in place, and it would otherwise be part
    // of a quoted-free last word's surroundings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!run_line(line, number, label)) return 1;
  }
  return 0;
}

// Runs one line and turns a ScriptError into false, a message on err_ and last_error_. Other
// exceptions pass through to the caller. A line without words succeeds.
bool ScriptRunner::run_line(std::string_view line, int line_number, std::string_view label) {
  static const std::map<std::string_view, Command> commands = {
      {"wait", &ScriptRunner::cmd_wait},     {"frames", &ScriptRunner::cmd_frames},
      {"tap", &ScriptRunner::cmd_tap},       {"hold", &ScriptRunner::cmd_hold},
      {"drag", &ScriptRunner::cmd_drag},     {"scrub", &ScriptRunner::cmd_scrub},
      {"rub", &ScriptRunner::cmd_rub},       {"call", &ScriptRunner::cmd_call},
      {"load", &ScriptRunner::cmd_load},     {"get", &ScriptRunner::cmd_get},
      {"expect", &ScriptRunner::cmd_expect}, {"store", &ScriptRunner::cmd_store},
      {"clock", &ScriptRunner::cmd_clock},   {"ads", &ScriptRunner::cmd_ads},
      {"net", &ScriptRunner::cmd_net},       {"screenshot", &ScriptRunner::cmd_screenshot},
      {"dump", &ScriptRunner::cmd_dump},     {"gallery", &ScriptRunner::cmd_gallery},
      {"permission", &ScriptRunner::cmd_permission}, {"wheel", &ScriptRunner::cmd_wheel},
  };
  last_error_.clear();
  // Starts as the whole line, so that a failure before or during tokenizing still has something to
  // show. Once the tokens are known it becomes the command without its comment.
  std::string command(line);
  try {
    // Checked before tokenizing, so the commands only see valid text. The column counts bytes from
    // 1, not characters.
    if (size_t bad = 0; !is_valid_utf8(line, &bad))
      throw ScriptError(fmt::format("the line is not valid UTF-8 (byte {:#04x} at column {})",
                                    static_cast<unsigned char>(line[bad]), bad + 1));
    Cursor c(line, tokenize(line));
    if (c.done()) return true;
    command = c.text(0, c.size());
    const std::string name = c.next("a command").raw;
    // Looked up before the built-in table, so a command added under a built-in name takes its
    // place. Its arguments arrive as written, with any quotes still on them.
    if (auto custom = custom_commands_.find(name); custom != custom_commands_.end()) {
      std::vector<std::string> args;
      while (!c.done()) args.push_back(c.next("a word").raw);
      custom->second(args);
      return true;
    }
    auto it = commands.find(name);
    if (it == commands.end()) throw ScriptError(fmt::format("unknown command \"{}\"", name));
    (this->*it->second)(c);
    return true;
  } catch (const ScriptError& e) {
    last_error_ = e.what();
  }
  const auto first = command.find_first_not_of(" \t");
  // The line may be the very one that failed the UTF-8 check, so it is made valid before it is
  // printed.
  command = first == std::string::npos ? "" : valid_utf8(command.substr(first));
  err_ << fmt::format("{}:{}: {}: {}", label, line_number, command, last_error_) << std::endl;
  return false;
}

// ---- queries --------------------------------------------------------------------------------

struct ScriptRunner::Query {
  std::string text;
  // Looks its subject up again at each call, since scrub calls it once per frame while nodes come
  // and go. It may throw a ScriptError when the selector finds nothing suitable.
  std::function<std::string()> eval;
};

void ScriptRunner::add_command(std::string name, std::function<void(const std::vector<std::string>&)> fn) {
  // Adding a name a second time replaces the earlier function.
  custom_commands_[std::move(name)] = std::move(fn);
}

// The name is split at spaces and matched word by word, so "tool cue" needs two tokens. The stable
// sort keeps names of equal length in the order they were added, and parse_query takes the first
// that matches.
void ScriptRunner::add_query(std::string name, std::function<std::string()> fn) {
  CustomQuery q;
  std::istringstream words(name);
  for (std::string w; words >> w;) q.words.push_back(w);
  q.fn = std::move(fn);
  custom_.push_back(std::move(q));
  // Longest names first, so "tool cue" wins over a shorter "tool".
  std::stable_sort(custom_.begin(), custom_.end(),
                   [](const CustomQuery& a, const CustomQuery& b) { return a.words.size() > b.words.size(); });
}

// Serves program code instead of a script line: nothing is printed, and a bad query reaches the
// caller as a ScriptError.
std::string ScriptRunner::query(std::string_view text) {
  Cursor c(text, tokenize(text));
  Query q = parse_query(c);
  c.end();
  return q.eval();
}

namespace {
// The lookup goes by T; `type` is only the name for the message. The reference is read at once by
// the queries and not kept over a frame.
template <class T>
T& component_of(World& world, const std::string& sel, std::string_view type) {
  Node& n = resolve_selector(world, sel).need_node(sel);
  T* c = n.get_component<T>();
  if (!c) throw ScriptError(fmt::format("{} has no {}", n.path(), type));
  return *c;
}
}  // namespace

// Takes only the query's own words and leaves the rest, so get can require the end of the line
// while expect and scrub go on to read an operator. Most mistakes in wording fail here, before
// eval runs.
ScriptRunner::Query ScriptRunner::parse_query(Cursor& c) {
  const size_t first = c.position();
  Query q;
  auto finish = [&]() -> Query {
    q.text = c.text(first, c.position());
    return q;
  };
  for (const CustomQuery& custom : custom_) {
    bool all = true;
    // Once a word fails, && stops further tokens from being taken.
    for (const std::string& w : custom.words) all = all && c.take(w);
    if (all) {
      q.eval = custom.fn;
      return finish();
    }
    // Gives back the words that did match: for "tool size" a custom "tool cue" has already taken
    // "tool".
    c.rewind(first);
  }
  const Token& head = c.next("a query");
  // A quoted head becomes an empty word, which matches neither a query name nor a selector and
  // ends as an unknown query.
  const std::string word = head.quoted ? "" : head.raw;
  World& w = world_;
  if (word == "scene") {
    q.eval = [&w] { return w.active_scene_name(); };
  } else if (word == "store") {
    ProgressStore* store = w.services().store;
    // A missing store is reported while parsing. The lambda then keeps the plain pointer, so the
    // store has to stay alive as long as the query.
    if (!store) throw ScriptError("this world has no progress store");
    q.eval = [store, key = c.next("a store key").text] {
      // A missing key reads as empty text, which keeps it apart from a stored 0.
      if (!store->has(key)) return std::string();
      std::string s = store->get_string(key);
      // When the string reads as empty the value is fetched as an integer, so a number is shown by
      // its digits.
      return s.empty() ? std::to_string(store->get_int(key)) : s;
    };
  } else if (word == "active") {
    // The selector is copied into the lambda because the token goes away with the cursor, while
    // the world is held by reference.
    q.eval = [&w, sel = c.next("a selector").raw] {
      return std::string(resolve_selector(w, sel).need_node(sel).active_in_hierarchy() ? "true" : "false");
    };
  } else if (word == "text") {
    q.eval = [&w, sel = c.next("a selector").raw] { return component_of<Text>(w, sel, "Text").text; };
  } else if (word == "fill") {
    q.eval = [&w, sel = c.next("a selector").raw] {
      // Goes through Value so that the number gets the same text form as other values, which
      // matters when expect compares it.
      return Value(component_of<Image>(w, sel, "Image").fill_amount()).to_string();
    };
  } else if (word == "colour") {
    q.eval = [&w, sel = c.next("a selector").raw] { return Value(component_of<Image>(w, sel, "Image").color).to_string(); };
  } else if (word == "sprite") {
    q.eval = [&w, sel = c.next("a selector").raw] { return component_of<Image>(w, sel, "Image").sprite.name; };
  } else if (word == "interactable") {
    q.eval = [&w, sel = c.next("a selector").raw] {
      return std::string(component_of<Button>(w, sel, "Button").is_interactable() ? "true" : "false");
    };
  } else if (word == "count") {
    q.eval = [&w, sel = c.next("a selector").raw] { return std::to_string(count_selector(w, sel)); };
  } else if (word == "log") {
    c.word("contains");
    // Uses the text without quotes, since this is a plain phrase and not a selector.
    q.eval = [&w, text = c.next("the text to look for").text] {
      return std::string(w.log().contains(text) ? "true" : "false");
    };
  } else if (word == "ads") {
    if (c.take("interstitials")) q.eval = [this] { return std::to_string(host_.ads_interstitials()); };
    else if (c.take("rewarded")) q.eval = [this] { return std::to_string(host_.ads_rewarded()); };
    else throw ScriptError("expected ads interstitials or ads rewarded");
  } else if (word == "gallery") {
    if (c.take("picking")) q.eval = [this] { return std::string(host_.gallery_picking() ? "true" : "false"); };
    else if (c.take("pictures")) q.eval = [this] { return std::to_string(host_.gallery_pictures()); };
    else throw ScriptError("expected gallery picking or gallery pictures");
  } else if (!word.empty() && (word[0] == '/' || word[0] == '@' || word[0] == '=')) {
    // A bare selector is a query of its own, and its value is the text form of whatever it
    // resolves to.
    q.eval = [&w, sel = word] { return resolve_selector(w, sel).to_string(); };
  } else {
    throw ScriptError(fmt::format("unknown query \"{}\"", head.raw));
  }
  return finish();
}

// ---- commands: time -------------------------------------------------------------------------

void ScriptRunner::cmd_wait(Cursor& c) {
  const double seconds = c.seconds();
  c.end();
  // Time passes in whole frames, rounded up: at 60 frames per second, wait 0.02 covers 1.2 frames
  // and so runs 2. wait 0 runs none.
  for (int i = frames_for(seconds, frame_time_); i > 0; --i) step_frame();
}

void ScriptRunner::cmd_frames(Cursor& c) {
  const int n = c.count("a number of frames");
  c.end();
  for (int i = 0; i < n; ++i) step_frame();
}

// ---- commands: pointer ----------------------------------------------------------------------

namespace {
Node& node_of(World& w, const std::string& sel) { return resolve_selector(w, sel).need_node(sel); }

// "X,Y" in screen pixels, or nullopt when the text is not two numbers.
std::optional<Vec2> screen_xy(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Both halves must be numbers, so "120,45" is a point, while a selector that happens to contain
  // a comma gives nullopt and is resolved as a node.
  const auto x = parse_number(text.substr(0, comma)), y = parse_number(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}
}  // namespace

void ScriptRunner::cmd_tap(Cursor& c) {
  const std::string sel = c.next("a selector").raw;
  c.end();
  // Each command builds its own Gestures, so no pointer position carries over from an earlier
  // line.
  Gestures(world_, [this] { step_frame(); }, frame_time_).tap(node_of(world_, sel));
}

void ScriptRunner::cmd_wheel(Cursor& c) {
  const std::string sel = c.next("a selector").raw;
  const std::string turn = c.next("a number of notches").raw;
  const auto notches = parse_number(turn);
  // Parsed here instead of with Cursor::number because a turn may be negative; the limit is 1000
  // notches either way.
  if (!notches || std::abs(*notches) > 1000) throw ScriptError(fmt::format("expected a number of notches, found \"{}\"", turn));
  c.end();
  Gestures(world_, [this] { step_frame(); }, frame_time_).wheel(node_of(world_, sel), {0, static_cast<float>(*notches)});
}

void ScriptRunner::cmd_hold(Cursor& c) {
  const std::string sel = c.next("a selector").raw;
  const double seconds = c.seconds();
  c.end();
  Gestures(world_, [this] { step_frame(); }, frame_time_).hold(node_of(world_, sel), seconds);
}

void ScriptRunner::cmd_drag(Cursor& c) {
  const std::string from = c.next("a selector").raw;
  c.word("to");
  const std::string to = c.next("a selector or X,Y").raw;
  double seconds = 0.5;
  if (c.take("seconds")) seconds = c.seconds();
  c.end();
  Gestures g(world_, [this] { step_frame(); }, frame_time_);
  Node& node = node_of(world_, from);
  const std::optional<Vec2> xy = screen_xy(to);
  // The end point is fixed before the press, so a target node that moves during the drag is not
  // followed. Unlike the dragged node, it does not have to be active.
  g.drag(node, xy ? *xy : g.screen_point(node_of(world_, to)), seconds);
}

void ScriptRunner::cmd_scrub(Cursor& c) {
  const std::string pressed = c.next("a selector").raw;
  c.word("over");
  const std::string area = c.next("a selector").raw;
  std::optional<Query> until;
  std::optional<CompareOp> op;
  std::string expected, condition;
  double timeout = 30;
  // The two options may come in either order. A second "until" is not taken again and falls
  // through to the error, while a repeated timeout replaces the earlier one.
  while (!c.done()) {
    if (!until && c.take("until")) {
      const size_t from = c.position();
      until = parse_query(c);
      const Token& op_token = c.next("an operator");
      op = parse_compare_op(op_token.raw);
      if (!op) throw ScriptError(fmt::format("\"{}\" is not an operator (== != < <= > >= contains)", op_token.raw));
      expected = c.next("a value").text;
      // Keeps the query, operator and value as written, for the message on a timeout.
      condition = c.text(from, c.position());
    } else if (c.take("timeout")) {
      timeout = c.seconds();
    } else {
      // Tokens are left whenever the loop body runs, so this call throws here and the loop cannot
      // spin on an unknown word.
      c.end();
    }
  }
  std::function<bool()> holds;
  // Captures locals by reference, which works because scrub has finished with the function before
  // this method returns.
  if (until) holds = [&] { return compare_values(until->eval(), *op, expected); };
  Gestures g(world_, [this] { step_frame(); }, frame_time_);
  // Without a condition scrub returns true, so the message may use until freely. It evaluates the
  // query once more after the release frame, so the value shown can be newer than the last one
  // tested.
  if (!g.scrub(node_of(world_, pressed), node_of(world_, area), holds, timeout))
    throw ScriptError(fmt::format("{} did not hold within {} s: saw \"{}\"", condition, timeout, until->eval()));
}

void ScriptRunner::cmd_rub(Cursor& c) {
  const std::string pressed = c.next("a selector").raw;
  c.word("over");
  const std::string target = c.next("a selector").raw;
  c.word("times");
  const int times = c.count("a number of crossings");
  c.end();
  // count accepts 0, which would press and release without crossing anything.
  if (times < 1) throw ScriptError("rub needs at least one crossing");
  Gestures(world_, [this] { step_frame(); }, frame_time_).rub(node_of(world_, pressed), node_of(world_, target), times);
}

// ---- commands: calls and scenes -------------------------------------------------------------

void ScriptRunner::cmd_call(Cursor& c) {
  const MethodCall call = split_method_call(c.next("SEL.Method(ARG)").raw);
  c.end();
  const Target t = resolve_selector(world_, call.selector);
  Node& node = t.need_node(call.selector);
  // The named component, or the one component of the node that has the method.
  std::vector<std::pair<Component*, const MethodInfo*>> found;
  for (auto& comp : node.components()) {
    // With @Type in the selector only that component is considered, which settles a method name
    // that several components share.
    if (t.component && comp.get() != t.component) continue;
    const TypeInfo* info = world_.registry().find(comp->type_name());
    // An unregistered type has no TypeInfo and is passed over like one without the method.
    if (const MethodInfo* m = info ? info->find_method(call.method) : nullptr) found.emplace_back(comp.get(), m);
  }
  if (found.empty()) throw ScriptError(fmt::format("{} has no method {}", t.to_string(), call.method));
  if (found.size() > 1)
    throw ScriptError(fmt::format("several components of {} have a method {}: name one with @Type", node.path(), call.method));
  const auto [component, method] = found.front();
  Arg arg;
  if (!parse_arg(call.arg, method->arg, arg)) {
    // Indexed by the method's argument kind, so the order must follow that enum, and a new kind
    // needs a phrase here too.
    static const char* const kinds[] = {"no argument", "an int", "a bool", "a float", "a string"};
    throw ScriptError(fmt::format("{} takes {}, not \"{}\"", call.method, kinds[static_cast<int>(method->arg)], call.arg));
  }
  // No frame runs here: what the method leaves for later frames needs a wait or frames line to
  // take effect.
  method->invoke(*component, arg);
}

void ScriptRunner::cmd_load(Cursor& c) {
  const std::string scene = c.next("a scene name").text;
  c.end();
  // Checked first so that a misspelt name fails at once and leaves the current scene as it is.
  if (world_.scenes().index_of(scene) < 0) throw ScriptError(fmt::format("no scene \"{}\" in the index", scene));
  world_.load_scene(scene);
  step_frame();
  // The name is compared after exactly one frame, so the new scene must be active by then for the
  // command to succeed.
  if (world_.active_scene_name() != scene) throw ScriptError(fmt::format("scene \"{}\" did not load (see the log)", scene));
}

// ---- commands: queries ----------------------------------------------------------------------

void ScriptRunner::cmd_get(Cursor& c) {
  const Query q = parse_query(c);
  c.end();
  out_ << q.text << " = " << q.eval() << std::endl;
}

void ScriptRunner::cmd_expect(Cursor& c) {
  const Query q = parse_query(c);
  const Token& op_token = c.next("an operator");
  const auto op = parse_compare_op(op_token.raw);
  if (!op) throw ScriptError(fmt::format("\"{}\" is not an operator (== != < <= > >= contains)", op_token.raw));
  const std::string expected = c.next("a value").text;
  c.end();
  // Evaluated once and kept, so the value in the message is the one that was compared.
  const std::string seen = q.eval();
  if (!compare_values(seen, *op, expected)) throw ScriptError(fmt::format("saw \"{}\"", seen));
}

// ---- commands: services ---------------------------------------------------------------------

void ScriptRunner::cmd_store(Cursor& c) {
  ProgressStore* store = world_.services().store;
  if (!store) throw ScriptError("this world has no progress store");
  if (c.take("set")) {
    const std::string key = c.next("a key").text;
    const Token& value = c.next("a value");
    c.end();
    int32_t n = 0;
    const auto r = std::from_chars(value.text.data(), value.text.data() + value.text.size(), n);
    // A bare whole number that fits 32 bits is stored as an integer. "5" in quotes stays a string,
    // and so does 3000000000, because from_chars reports it as out of range.
    if (!value.quoted && r.ec == std::errc() && r.ptr == value.text.data() + value.text.size()) store->set_int(key, n);
    else store->set_string(key, value.text);
  } else if (c.take("del")) {
    const std::string key = c.next("a key").text;
    c.end();
    store->remove(key);
  } else {
    throw ScriptError("expected store set KEY VALUE or store del KEY");
  }
}

void ScriptRunner::cmd_clock(Cursor& c) {
  if (c.take("set")) {
    const SysSeconds t = parse_utc(c.next("a UTC time").text);
    c.end();
    if (!host_.clock_set(t)) throw ScriptError("this program's clock cannot be set");
  } else if (c.take("advance")) {
    // The step may be negative, so clock advance -1h asks the host to go back by 3600 seconds.
    const std::chrono::seconds by = parse_duration(c.next("a duration").text);
    c.end();
    host_.clock_advance(by);
  } else {
    throw ScriptError("expected clock set ISO-UTC or clock advance DURATION");
  }
}

void ScriptRunner::cmd_ads(Cursor& c) {
  if (c.take("ready")) {
    const bool on = c.on_off();
    c.end();
    host_.ads_ready(on);
  } else if (c.take("reward")) {
    c.end();
    host_.ads_reward();
  } else if (c.take("close")) {
    c.end();
    host_.ads_close();
  } else {
    throw ScriptError("expected ads ready on|off, ads reward or ads close");
  }
}

void ScriptRunner::cmd_net(Cursor& c) {
  const bool on = c.on_off();
  c.end();
  host_.net(on);
}

void ScriptRunner::cmd_permission(Cursor& c) {
  const bool grant = c.take("grant");
  // "deny" is tried only when "grant" was not there, so after this line `grant` alone tells which
  // word was given.
  if (!grant && !c.take("deny")) throw ScriptError("expected permission grant NAME or permission deny NAME");
  const std::string name = c.next("a permission name").text;
  c.end();
  if (!host_.permission(name, grant)) throw ScriptError("this program's permissions cannot be set");
}

void ScriptRunner::cmd_gallery(Cursor& c) {
  const bool pick = c.take("pick");
  if (!pick && !c.take("cancel")) throw ScriptError("expected gallery pick N or gallery cancel");
  const int index = pick ? c.count("a picture number") : 0;
  c.end();
  // The host relies on this check and on the one for the index below, so both come before any
  // answer is sent.
  if (!host_.gallery_picking()) throw ScriptError("no picture pick is waiting");
  if (!pick) {
    host_.gallery_cancel();
    return;
  }
  const int listed = host_.gallery_pictures();
  // Pictures count from 0: with 3 listed, 0 to 2 are accepted and 3 is refused.
  if (index >= listed) throw ScriptError(fmt::format("no picture {}: the picker lists {}", index, listed));
  host_.gallery_pick(index);
}

void ScriptRunner::cmd_screenshot(Cursor& c) {
  const std::string file = c.next("a file name").text;
  c.end();
  // The host reports failure by its return value, and throwing here makes the script stop instead
  // of going on without the picture.
  if (!host_.screenshot(file)) throw ScriptError(fmt::format("the screenshot {} was not written", file));
}

// ---- commands: dump -------------------------------------------------------------------------

void ScriptRunner::cmd_dump(Cursor& c) {
  if (c.done()) {
    out_ << world_json(world_).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
    return;
  }
  const std::string sel = c.next("a selector").raw;
  c.end();
  // A text of the game that is not UTF-8 is shown with U+FFFD, not refused.
  out_ << node_json(world_, node_of(world_, sel)).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
       << std::endl;
}

}  // namespace eng
