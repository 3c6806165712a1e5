// The world's log: kept lines plus spdlog output.
#include "engine/core/log.h"

#include <spdlog/spdlog.h>

namespace eng {

void Log::keep(std::string_view line) {
  lines_.emplace_back(line);
  if (lines_.size() > kKeep) lines_.pop_front();
}

void Log::info(std::string_view line) {
  keep(line);
  spdlog::info("{}", line);
}

void Log::warn(std::string_view line) {
  keep(line);
  spdlog::warn("{}", line);
}

void Log::error(std::string_view line) {
  keep(line);
  spdlog::error("{}", line);
}

bool Log::contains(std::string_view text) const {
  for (auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace eng
