#include "economy/saved_progress.h"

#include "economy/saved_keys.h"
#include "platform/prefs/prefs_store.h"

namespace ka {

int AddCoins(PrefsStore& prefs, int amount) {
  const int balance = prefs.GetInt(keys::kCoins, keys::kStartCapital) + amount;
  prefs.SetInt(keys::kCoins, balance);
  prefs.Save();
  return balance;
}

int ToggleKey(PrefsStore& prefs, std::string_view key) {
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
