/*
 * Changes saved values by reading a key, working out the new value and writing it back through the
 * caller's PrefsStore. PeriodOver() reads the stamp that MarkTime() writes, so both need the same
 * key and culture.
 */
#include "economy/saved_progress.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "economy/saved_keys.h"
#include "platform/prefs/prefs_store.h"

namespace ka {

int AddCoins(PrefsStore& prefs, int amount) {
  // A balance at the edge of the 32-bit range stays there instead of wrapping to its opposite.
  const int64_t sum = int64_t{prefs.GetInt(keys::kCoins, keys::kStartCapital)} + amount;
  // With 2147483640 stored, paying 40 gives 2147483680 in 64 bits, which is held at 2147483647.
  const int balance = static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  prefs.SetInt(keys::kCoins, balance);
  prefs.Save();
  return balance;
}

int ToggleKey(PrefsStore& prefs, std::string_view key) {
  // Any value but 0 counts as on, so a stored 5 becomes 0.
  const int value = prefs.GetInt(key) == 0 ? 1 : 0;
  prefs.SetInt(key, value);
  return value;
}

bool PeriodOver(const PrefsStore& prefs, std::string_view key, const LocalDateTime& now,
                const Culture& culture) {
  return PeriodPassed(prefs.GetString(key), now, culture);
}

void MarkTime(PrefsStore& prefs, std::string_view key, const LocalDateTime& now,
              const Culture& culture) {
  prefs.SetString(key, FormatTimeStamp(now, culture));
  prefs.Save();
}

}  // namespace ka
