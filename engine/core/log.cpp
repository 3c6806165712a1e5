// The world's log: kept lines plus spdlog output.
#include "engine/core/log.h"

#include <spdlog/spdlog.h>

#include "engine/core/utf8.h"

namespace eng {

// A line is kept (and printed) as valid UTF-8, whatever bytes a file or a script put in it.
void Log::keep(std::string_view line) {
  lines_.push_back(valid_utf8(line));
  if (lines_.size() > kKeep) lines_.pop_front();
}

void Log::info(std::string_view line) {
  keep(line);
  spdlog::info("{}", lines_.back());
}

void Log::warn(std::string_view line) {
  keep(line);
  spdlog::warn("{}", lines_.back());
}

void Log::error(std::string_view line) {
  keep(line);
  spdlog::error("{}", lines_.back());
}

bool Log::contains(std::string_view text) const {
  for (auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace eng
