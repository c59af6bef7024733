/*
 * Pins down the table of saved keys: each name, its type, what a missing value means and whether
 * the key may be deleted. FindKey resolves fixed names and also the numbered level keys, which
 * share one table entry marked as a family, so lookup and the LevelUnlocked builder must agree on
 * spelling. The last test reads the table's defaults through an empty store.
 */
#include "economy/saved_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "economy/rewards.h"
#include "platform/prefs/prefs_store.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

TEST(LevelUnlockedKey, AppendsTheDecimalDigitsWithoutSeparator) {
  struct Case {
    int index;
    const char* key;
  };
  for (const Case& c : {Case{2, "LevelUnlocked2"}, Case{3, "LevelUnlocked3"},
                        Case{0, "LevelUnlocked0"}, Case{12, "LevelUnlocked12"},
                        Case{-4, "LevelUnlocked-4"}, Case{2147483647, "LevelUnlocked2147483647"}})
    EXPECT_EQ(keys::LevelUnlocked(c.index), c.key) << c.index;
}

// A name belongs to the family only if the builder could have printed it. Leading zeros, "-0", a
// blank or trailing letters are refused, so one level cannot have two spellings.
TEST(LevelUnlockedKey, FamilyMembershipMatchesWhatTheBuilderProduces) {
  struct Case {
    const char* name;
    bool member;
  };
  for (const Case& c :
       {Case{"LevelUnlocked2", true}, Case{"LevelUnlocked-4", true}, Case{"LevelUnlocked0", true},
        Case{"LevelUnlocked", false}, Case{"LevelUnlocked02", false},
        Case{"LevelUnlocked-0", false}, Case{"LevelUnlocked2a", false},
        Case{"LevelUnlocked 2", false}, Case{"levelUnlocked2", false}}) {
    const keys::KeyInfo* k = keys::FindKey(c.name);
    EXPECT_EQ(k != nullptr && k->family, c.member) << c.name;
  }
}

// A changed type or default alters what existing saves mean, so each is repeated here by hand.
// Keys that are tested for presence can still carry a default, such as 3 for MoneyPlusIndex.
TEST(SavedKeys, EveryKeyHasItsTypeAndMissingValue) {
  using keys::KeyType;
  using keys::Missing;
  struct Row {
    const char* name;
    KeyType type;
    Missing missing;
    int intDefault;
  };
  const Row rows[] = {
      {"Coins", KeyType::Integer, Missing::Default, 100},
      {"CharSelect", KeyType::Integer, Missing::Default, 0},
      {"BuyedCharacters", KeyType::String, Missing::PresenceTested, 0},
      {"LevelUnlocked7", KeyType::Integer, Missing::Default, 0},
      {"LevelProgres", KeyType::Integer, Missing::PresenceTested, 0},
      {"ToMenu", KeyType::Integer, Missing::PresenceTested, 0},
      {"FirstStart", KeyType::Any, Missing::PresenceTested, 0},
      {"Shadows", KeyType::Integer, Missing::Default, 0},
      {"Sens", KeyType::Integer, Missing::PresenceTested, 0},
      {"MusicSlider", KeyType::Integer, Missing::PresenceTested, 100},
      {"SoundSlider", KeyType::Integer, Missing::PresenceTested, 100},
      {"MusicLvl", KeyType::Integer, Missing::Default, 0},
      {"MusicLvl1", KeyType::Integer, Missing::Default, 0},
      {"TodayReceived", KeyType::Integer, Missing::Default, 0},
      {"GetRewardTime", KeyType::String, Missing::Default, 0},
      {"MoneyPlusIndex", KeyType::Integer, Missing::PresenceTested, 3},
      {"GetCoinTime", KeyType::String, Missing::Default, 0},
      {"LanguageSaveFile", KeyType::Integer, Missing::PresenceTested, -1},
  };
  std::set<std::string_view> seen;
  for (const Row& r : rows) {
    const keys::KeyInfo* k = keys::FindKey(r.name);
    ASSERT_NE(k, nullptr) << r.name;
    EXPECT_EQ(k->type, r.type) << r.name;
    EXPECT_EQ(k->missing, r.missing) << r.name;
    EXPECT_EQ(k->intDefault, r.intDefault) << r.name;
    if (k->type == KeyType::String) {
      EXPECT_EQ(k->stringDefault, "") << r.name;
    }
    // The table's own name is inserted, not the row's, so LevelUnlocked7 counts as its family's
    // single entry. A key added to the table without a row here makes the sizes differ.
    seen.insert(k->name);
  }
  // The table holds exactly these keys, and only "ToMenu" and "GetCoinTime" are ever deleted.
  EXPECT_EQ(seen.size(), keys::AllKeys().size());
  for (const keys::KeyInfo& k : keys::AllKeys())
    EXPECT_EQ(k.deletable, k.name == "ToMenu" || k.name == "GetCoinTime") << k.name;
  // Lookup is exact: neither a shortened name nor another case finds "Coins".
  EXPECT_EQ(keys::FindKey("Coin"), nullptr);
  EXPECT_EQ(keys::FindKey("coins"), nullptr);
}

TEST(SavedKeys, FreshStoreReadsEveryDefault) {
  testing::TestWorld tw;
  PrefsStore store(tw.world());
  for (const keys::KeyInfo& k : keys::AllKeys()) {
    // The family entry stands for many keys, so one member, level 2, is tried in its place.
    std::string name = k.family ? keys::LevelUnlocked(2) : std::string(k.name);
    EXPECT_FALSE(store.HasKey(name)) << name;
    // For text keys and keys tested for presence, being absent is all that is checked.
    if (k.type == keys::KeyType::Integer && k.missing == keys::Missing::Default) {
      EXPECT_EQ(store.GetInt(name, k.intDefault), k.intDefault) << name;
    }
  }
  // A kill and a win on a fresh store, as the rewards add to the default balance.
  EXPECT_EQ(store.GetInt(keys::kCoins, keys::kStartCapital) + rewards::KillReward, 140);
  // The starting 100 coins plus 60 for a win; a kill adds 40.
  EXPECT_EQ(store.GetInt(keys::kCoins, keys::kStartCapital) + rewards::WinReward, 160);
}

}  // namespace
}  // namespace ka
