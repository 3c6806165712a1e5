// The one catalogue of what the game remembers between launches: every key of the progress
// store, the rules that form keys at run time, the values and defaults, and the date-time
// text that the claim times are kept in. Every part of the game names its keys from here.
//
// Defaults: the store reads an absent integer as 0 and an absent string as "", and every key
// below means "nothing stored yet" by that value; no key needs creating before first use.
//
// Sections: fixed keys, keys formed at run time, item-choice keys, switch values, date-time.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/services.h"

namespace eng {
class Component;
}

namespace salon::keys {

// ---- typed keys ------------------------------------------------------------------------------
// Each stored key with its type and the value it reads as when absent. They still convert to
// the plain name for the store's own calls.
struct IntKey {
  std::string_view name;
  int32_t fallback = 0;
  constexpr operator std::string_view() const { return name; }
};
struct TextKey {
  std::string_view name;
  constexpr operator std::string_view() const { return name; }
};

// Absent (or holding the other type): the key's fallback.
inline int32_t read(eng::ProgressStore& store, IntKey key) {
  return store.has(key.name) ? store.get_int(key.name) : key.fallback;
}
inline void write(eng::ProgressStore& store, IntKey key, int32_t value) { store.set_int(key.name, value); }
inline std::string read(eng::ProgressStore& store, TextKey key) { return store.get_string(key.name); }
inline void write(eng::ProgressStore& store, TextKey key, std::string_view value) { store.set_string(key.name, value); }

// ---- fixed keys ------------------------------------------------------------------------------
// int: 0 = sound effects on, 1 = off (default on). Written by the settings switch.
inline constexpr IntKey Sound{"Sound"};
// int: 0 = music on, 1 = off (default on). Written by the settings switch.
inline constexpr IntKey Music{"Music"};
// int: free wheel spins held, 0 or more (0).
inline constexpr IntKey SpinChance{"SpinChance"};
// int: play scenes marked as played, 0 to ScenesPlayMax (0); never above it.
inline constexpr IntKey ScenesPlay{"ScenesPlay"};
inline constexpr int ScenesPlayMax = 8;
// int: 1 after a progress reset, which opens the selection screen's eighth button (0).
inline constexpr IntKey isFirstTime{"isFirstTime"};
// int: the coin balance that counts (0).
inline constexpr IntKey CoinCounter{"CoinCounter"};
// int: the coin count on show, catching up with CoinCounter as coin animations land (0).
inline constexpr IntKey Coins{"Coins"};
// int: 1 = the next daily gift's amount is drawn and kept in GiftAmount (0: not yet).
inline constexpr IntKey giftClaim{"giftClaim"};
// int: amount of the next daily gift, GiftAmountMin to GiftAmountMax once drawn (0).
inline constexpr IntKey GiftAmount{"GiftAmount"};
inline constexpr int GiftAmountMin = 200, GiftAmountMax = 499;
// int: index of the next daily streak day to claim, 0 .. streak length - 1 (0).
inline constexpr IntKey currentStreak{"currentStreak"};
// date-time text: the last daily streak claim (absent: none on record).
inline constexpr TextKey lastClaimTime{"lastClaimTime"};
// string: the base name of screenshots, as set on the capture component ("").
inline constexpr TextKey ImageName{"ImageName"};

// ---- grown-ups' settings and play time -------------------------------------------------------
// int: 1 = adverts and rewarded videos on, 0 = off (default on).
inline constexpr IntKey AdsOn{"AdsOn", 1};
// int: the daily play limit in minutes: 0 (off), 15, 30 or 60 (off).
inline constexpr IntKey PlayLimit{"PlayLimit", 0};
// int: seconds played in play scenes on the local date in PlayedDay (0).
inline constexpr IntKey PlayedToday{"PlayedToday", 0};
// text: the local date, "yyyy-MM-dd", that PlayedToday counts (empty: none yet).
inline constexpr TextKey PlayedDay{"PlayedDay"};
// text: seconds played on the last days before PlayedDay, "yyyy-MM-dd=SECONDS" joined by ";".
inline constexpr TextKey PlayedWeek{"PlayedWeek"};

// ---- keys formed at run time -----------------------------------------------------------------
// int: 1 = the item is unlocked (0). "Unlock_Item" and the id in full decimal digits, so
// items 1 and 12 never share a key (Unlock_Item1, Unlock_Item12).
std::string unlock_item(int item_id);
// date-time text: a cooldown timer's last claim (absent: none). Its TimerForWhat text and
// "lastClaimTime" ("Spin" gives SpinlastClaimTime); an empty name gives "lastClaimTime"
// itself, shared with the daily streak.
std::string timer_claim(std::string_view timer_for_what);
// int: 1 = the coins for the first finish of the scene have been paid (0). "PlayReward" and
// the scene's name.
std::string play_reward(std::string_view scene_name);
// text: the nail done on finger 0 (the thumb) to kNailFingers - 1 in the nail studio, as the
// finished girl wears it (absent or "": her bare nail). "NailLook" and the finger's number;
// the text's form is NailRecord's (game/nails/nail_look.h).
inline constexpr int kNailFingers = 5;
std::string nail_look(int finger);
// int: 1 = the scene has been marked as played (0); the key is the scene's own name.
inline std::string scene_played(std::string_view scene_name) { return std::string(scene_name); }
// The play scenes whose played mark a progress reset clears.
inline constexpr std::array<std::string_view, 6> kResetScenes = {
    "SpaScene", "NailArtScene", "MenSpaScene", "MenDressingScene", "MakeUpScene", "DressingScene"};

// ---- item-choice keys ------------------------------------------------------------------------
// int: index of the chosen item in a picker's list (0: the first). A picker's key is its own
// configured name; the final look reads these.
inline constexpr std::array<std::string_view, 9> kMakeupChoices = {
    "Blush", "EyesBrows", "EyeBall", "EyeLashes", "EyeShades", "Lipstick", "Hairs", "Earings", "Necklace"};
inline constexpr std::array<std::string_view, 11> kDressChoices = {
    "GirlDress", "GirlBottom", "Girlbag", "GirlShoe", "GirlFlowers", "MenBotom",
    "MenShirt",  "MenCoats",   "MenHairs", "MenShoes", "MenEyeBall"};
// int: the girl's glasses, the sixth dress-up category; read by the full final look too.
inline constexpr std::string_view GirlGlasses = "GirlGlasses";

// ---- switch values ("Sound", "Music") -------------------------------------------------------
inline constexpr int kSwitchOn = 0;
inline constexpr int kSwitchOff = 1;

// ---- date-time text --------------------------------------------------------------------------
// A UTC time kept as the culture service's general date-time text, without a zone mark, and
// read back with the same culture. Reached through the component that asks, so that each
// world uses its own store, culture and log.
//
// Absent or empty: nullopt. A text that does not parse reads as nullopt too, with a log line
// naming the key and the text; the game goes on as if nothing were stored.
std::optional<eng::SysSeconds> read_time(const eng::Component& asker, std::string_view key);
// Writes the time as text; nullopt deletes the key.
void write_time(const eng::Component& asker, std::string_view key, std::optional<eng::SysSeconds> utc);

}  // namespace salon::keys
