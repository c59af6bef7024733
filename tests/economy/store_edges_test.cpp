// The economy's edges of the 32-bit store: payments near the limit, level keys whose number does
// not fit, and escaped spellings of the bought-characters member.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "economy/buyed_characters.h"
#include "economy/saved_keys.h"
#include "economy/saved_progress.h"
#include "platform/prefs/prefs_store.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

TEST(StoreEdges, CoinPaymentsSaturateAtTheIntegerLimits) {
  struct Case {
    int stored, amount, expected;
  } cases[] = {{INT_MAX - 10, 40, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX},
               {INT_MIN + 5, -60, INT_MIN}, {INT_MIN, INT_MIN, INT_MIN},
               {INT_MAX - 40, 40, INT_MAX}, {INT_MAX, -1, INT_MAX - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.amount));
    testing::TestWorld tw;
    PrefsStore prefs(tw.world());
    prefs.SetInt(keys::kCoins, c.stored);
    EXPECT_EQ(AddCoins(prefs, c.amount), c.expected);
    EXPECT_EQ(prefs.GetInt(keys::kCoins), c.expected);
  }
}

TEST(StoreEdges, LevelKeysOnlyForNumbersAnIntCanPrint) {
  for (const char* member :
       {"LevelUnlocked2147483647", "LevelUnlocked-2147483648", "LevelUnlocked0", "LevelUnlocked12"})
    EXPECT_NE(keys::FindKey(member), nullptr) << member;
  for (const char* other : {"LevelUnlocked2147483648", "LevelUnlocked9999999999",
                            "LevelUnlocked-2147483649", "LevelUnlocked-0", "LevelUnlocked007"})
    EXPECT_EQ(keys::FindKey(other), nullptr) << other;
  EXPECT_NE(keys::FindKey(keys::LevelUnlocked(INT_MIN)), nullptr);
  EXPECT_NE(keys::FindKey(keys::LevelUnlocked(INT_MAX)), nullptr);
}

TEST(StoreEdges, EscapedSpellingsOfTheMemberNameAreTheSameMember) {
  std::vector<bool> list = {true};
  std::string error;
  ASSERT_TRUE(
      BuyedCharacters::FromJson(R"({"\u0043haractersPurchased":[false,true]})", list, &error))
      << error;
  EXPECT_EQ(list, (std::vector<bool>{false, true}));
  // Other members with escapes, including a surrogate pair, are read and skipped.
  ASSERT_TRUE(BuyedCharacters::FromJson(
      R"({"n\u00e9\ud83d\ude00\n":1,"CharactersPurchased":[true]})", list, &error))
      << error;
  EXPECT_EQ(list, std::vector<bool>{true});
  // A name that only looks alike is another member: the list stays.
  ASSERT_TRUE(BuyedCharacters::FromJson(R"({"CharactersPurchased\u0000":[false]})", list, &error));
  EXPECT_EQ(list, std::vector<bool>{true});
  EXPECT_FALSE(BuyedCharacters::FromJson(R"({"\ud83d":[false]})", list, &error));
  EXPECT_EQ(list, std::vector<bool>{true});
}

}  // namespace
}  // namespace ka
