/*
 * Tests the helpers that change saved progress through a PrefsStore, and whether each one flushes.
 * Coin payments and time stamps leave no pending change behind, while toggles leave theirs for a
 * later save.
 */
#include "economy/saved_progress.h"

#include <gtest/gtest.h>

#include "economy/rewards.h"
#include "economy/saved_keys.h"
#include "platform/prefs/prefs_store.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

TEST(SavedProgress, CoinPaymentsStartFromTheCapitalAndFlush) {
  struct Case {
    int stored;  // -1: no key
    int amount;
    int expected;
  };
  // Without a key the payment starts from the capital, 100 + 40 = 140, but a stored 0 is a real
  // balance and gives 40. A negative amount is a purchase.
  for (const Case& c : {Case{-1, rewards::KillReward, 140}, Case{-1, rewards::WinReward, 160},
                        Case{0, rewards::KillReward, 40}, Case{500, -120, 380}}) {
    testing::TestWorld tw;
    PrefsStore prefs(tw.world());
    if (c.stored >= 0) {
      prefs.SetInt(keys::kCoins, c.stored);
      prefs.Save();
    }
    EXPECT_EQ(AddCoins(prefs, c.amount), c.expected);
    EXPECT_EQ(prefs.GetInt(keys::kCoins), c.expected);
    EXPECT_FALSE(prefs.hasPendingChanges());
  }
}

TEST(SavedProgress, TogglesAlternateWithoutAFlush) {
  testing::TestWorld tw;
  PrefsStore prefs(tw.world());
  // A missing key reads as 0, so the first toggle gives 1.
  EXPECT_EQ(ToggleKey(prefs, keys::kShadows), 1);
  EXPECT_TRUE(prefs.hasPendingChanges());
  EXPECT_EQ(ToggleKey(prefs, keys::kShadows), 0);
  prefs.SetInt(keys::kMusicLvl, 7);  // anything but 0 toggles to 0
  EXPECT_EQ(ToggleKey(prefs, keys::kMusicLvl), 0);
}

TEST(SavedProgress, RewardPeriodFromTheStoredStamp) {
  testing::TestWorld tw;
  PrefsStore prefs(tw.world());
  Culture c = CultureFromLocaleName("en_US");
  LocalDateTime taken{2026, 5, 10, 10, 0, 0};
  EXPECT_FALSE(PeriodOver(prefs, keys::kGetRewardTime, taken, c)) << "never taken";
  MarkTime(prefs, keys::kGetRewardTime, taken, c);
  EXPECT_FALSE(prefs.hasPendingChanges());
  EXPECT_EQ(prefs.GetString(keys::kGetRewardTime), "5/10/2026 10:00:00 AM");
  EXPECT_FALSE(PeriodOver(prefs, keys::kGetRewardTime, {2026, 5, 11, 9, 59, 59}, c));
  // The period ends at exactly 24 hours; one second earlier it is still running.
  EXPECT_TRUE(PeriodOver(prefs, keys::kGetRewardTime, {2026, 5, 11, 10, 0, 0}, c));
}

}  // namespace
}  // namespace ka
