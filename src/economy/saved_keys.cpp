/*
 * Builds level key names and looks names up in one table of saved keys. LevelUnlocked() writes a
 * member of the level family and FindKey() recognises it again through IsDecimalInt(), so the two
 * must agree on how a number is spelled. Other names have to match a table row exactly. The table
 * is built once and stays constant, so the pointers FindKey() returns remain valid.
 */
#include "economy/saved_keys.h"

#include <cctype>
#include <cstdint>

namespace ka::keys {

std::string LevelUnlocked(int mapIndex) {
  return std::string(kLevelUnlockedPrefix) + std::to_string(mapIndex);
}

const std::vector<KeyInfo>& AllKeys() {
  // Rows fill KeyInfo by position, so a member added in the middle of that struct would shift the
  // trailing flags.
  static const std::vector<KeyInfo> table = {
      {kCoins, KeyType::Integer, Missing::Default, kStartCapital},
      {kCharSelect, KeyType::Integer, Missing::Default, 0},
      {kBuyedCharacters, KeyType::String, Missing::PresenceTested},
      {kLevelUnlockedPrefix, KeyType::Integer, Missing::Default, 0, "", true},
      {kLevelProgres, KeyType::Integer, Missing::PresenceTested},
      {kToMenu, KeyType::Integer, Missing::PresenceTested, 0, "", false, true},
      {kFirstStart, KeyType::Any, Missing::PresenceTested},
      {kShadows, KeyType::Integer, Missing::Default, 0},
      {kSens, KeyType::Integer, Missing::PresenceTested},
      {kMusicSlider, KeyType::Integer, Missing::PresenceTested, kSliderDefault},
      {kSoundSlider, KeyType::Integer, Missing::PresenceTested, kSliderDefault},
      {kMusicLvl, KeyType::Integer, Missing::Default, 0},
      {kMusicLvl1, KeyType::Integer, Missing::Default, 0},
      {kTodayReceived, KeyType::Integer, Missing::Default, 0},
      {kGetRewardTime, KeyType::String, Missing::Default, 0, ""},
      {kMoneyPlusIndex, KeyType::Integer, Missing::PresenceTested, kMoneyPlusStart},
      {kGetCoinTime, KeyType::String, Missing::Default, 0, "", false, true},
      {kLanguageSaveFile, KeyType::Integer, Missing::PresenceTested, kNoLanguage},
  };
  return table;
}

namespace {
/// Whether `rest` is what LevelUnlocked() appends: an optional "-" and decimal digits, with no
/// leading zero (the family is built from integers, so "LevelUnlocked02" is not a member).
bool IsDecimalInt(std::string_view rest) {
  bool negative = !rest.empty() && rest[0] == '-';
  if (negative) rest.remove_prefix(1);
  // Ten digits are the most an int needs, and the cap also keeps the int64_t sum below from
  // overflowing.
  if (rest.empty() || rest.size() > 10) return false;
  int64_t value = 0;
  for (char c : rest) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  // Zero has one spelling: "0" belongs, "-0" does not, as std::to_string never prints it.
  if (rest == "0") return !negative;
  if (rest[0] == '0') return false;
  // Only what an int can print: "LevelUnlocked2147483648" names no level button.
  return negative ? value <= int64_t{1} << 31 : value <= INT32_MAX;
}
}  // namespace

const KeyInfo* FindKey(std::string_view name) {
  for (const KeyInfo& k : AllKeys()) {
    // For "LevelUnlocked12" the rest is "12"; the bare prefix leaves an empty rest and is refused.
    if (!k.family && k.name == name) return &k;
    if (k.family && name.substr(0, k.name.size()) == k.name &&
        IsDecimalInt(name.substr(k.name.size())))
      return &k;
  }
  return nullptr;
}

}  // namespace ka::keys
