// Keys formed at run time and the date-time text of the claim times.
#include "game/shell/keys.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/tree/world.h"

namespace salon::keys {

std::string unlock_item(int item_id) { return fmt::format("Unlock_Item{}", item_id); }

std::string nail_look(int finger) { return fmt::format("NailLook{}", finger); }

std::string play_reward(std::string_view scene_name) { return fmt::format("PlayReward{}", scene_name); }

std::string timer_claim(std::string_view timer_for_what) {
  return fmt::format("{}{}", timer_for_what, lastClaimTime);
}

std::optional<eng::SysSeconds> read_time(const eng::Component& asker, std::string_view key) {
  eng::Services& s = asker.services();
  // Both services are needed to read a time; without either, the caller sees the same as for a
  // time never stored.
  if (!s.store || !s.culture) return std::nullopt;
  const std::string text = s.store->get_string(key);
  // The store gives "" for an absent key, so absent and empty both end here without a log line;
  // only text that fails to parse is reported.
  if (text.empty()) return std::nullopt;
  std::optional<eng::SysSeconds> t = s.culture->parse_general(text);
  if (!t) asker.world().log().warn(fmt::format("stored time \"{}\" = \"{}\" does not read as a date; taken as none", key, text));
  return t;
}

void write_time(const eng::Component& asker, std::string_view key, std::optional<eng::SysSeconds> utc) {
  eng::Services& s = asker.services();
  if (!s.store) return;
  // Deleting needs no culture, so it comes before that check. Without a culture a new time is not
  // written and the old text stays.
  if (!utc) {
    s.store->remove(key);
    return;
  }
  if (!s.culture) return;
  s.store->set_string(key, s.culture->format_general(*utc));
}

}  // namespace salon::keys
