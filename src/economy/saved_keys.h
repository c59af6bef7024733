#pragma once
// Every key the game keeps in the PrefsStore, with its type and what a missing key reads as. The
// readers and writers live in the components that own each value; this is the one list they share.
#include <string>
#include <string_view>
#include <vector>

#include "economy/rewards.h"

namespace ka::keys {

inline constexpr std::string_view kCoins = "Coins";
inline constexpr std::string_view kCharSelect = "CharSelect";
inline constexpr std::string_view kBuyedCharacters = "BuyedCharacters";
inline constexpr std::string_view kLevelUnlockedPrefix = "LevelUnlocked";
inline constexpr std::string_view kLevelProgres = "LevelProgres";
inline constexpr std::string_view kToMenu = "ToMenu";
inline constexpr std::string_view kFirstStart = "FirstStart";
inline constexpr std::string_view kShadows = "Shadows";
inline constexpr std::string_view kSens = "Sens";
inline constexpr std::string_view kMusicSlider = "MusicSlider";
inline constexpr std::string_view kSoundSlider = "SoundSlider";
inline constexpr std::string_view kMusicLvl = "MusicLvl";
inline constexpr std::string_view kMusicLvl1 = "MusicLvl1";
inline constexpr std::string_view kTodayReceived = "TodayReceived";
inline constexpr std::string_view kGetRewardTime = "GetRewardTime";
inline constexpr std::string_view kMoneyPlusIndex = "MoneyPlusIndex";
inline constexpr std::string_view kGetCoinTime = "GetCoinTime";
inline constexpr std::string_view kLanguageSaveFile = "LanguageSaveFile";

/// Balance of a store that has never held "Coins" (the shop's starting capital).
inline constexpr int kStartCapital = rewards::StartCapital;
/// Rewarded-advertisement payouts of a fresh period.
inline constexpr int kMoneyPlusStart = 3;
/// Volume of a slider key that was never saved.
inline constexpr int kSliderDefault = 100;
/// "LanguageSaveFile" value meaning no language chosen yet.
inline constexpr int kNoLanguage = -1;

/// "LevelUnlocked" followed by the decimal digits of `mapIndex` ("-" first when negative).
std::string LevelUnlocked(int mapIndex);

enum class KeyType { Integer, String, Any };

/// How a key is read when it is missing.
enum class Missing {
  Default,         ///< the reader supplies `intDefault` / `stringDefault`
  PresenceTested,  ///< the reader tests for the key first and acts differently without it
};

struct KeyInfo {
  std::string_view name;  ///< for the "LevelUnlocked" family: the prefix
  KeyType type;
  Missing missing;
  int intDefault = 0;
  std::string_view stringDefault = "";
  bool family = false;     ///< a key family: the name is a prefix followed by a number
  bool deletable = false;  ///< the only keys the game ever deletes
};

/// The whole table of saved keys, in a fixed order.
const std::vector<KeyInfo>& AllKeys();
/// The entry for a concrete key name (family members included), or nullptr.
const KeyInfo* FindKey(std::string_view name);

}  // namespace ka::keys
