// The world's log: every line goes to spdlog and is kept (the latest ones) so that tests and
// scripts can ask whether a line was written.
#pragma once
#include <deque>
#include <string>
#include <string_view>

namespace eng {

class Log {
 public:
  void info(std::string_view line);
  void warn(std::string_view line);
  void error(std::string_view line);
  bool contains(std::string_view text) const;  // any kept line containing text
  const std::deque<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  static constexpr size_t kKeep = 20000;

 private:
  void keep(std::string_view line);
  std::deque<std::string> lines_;
};

}  // namespace eng
