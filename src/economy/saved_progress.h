#pragma once
// The shared ways of changing saved progress: coin payments, toggles and reward periods. Every
// economy change writes its key and flushes at once; toggles are written without a flush.
#include <string_view>

#include "economy/time_stamp.h"

namespace ka {

class PrefsStore;

/// Pays `amount` coins into the stored balance ("Coins", missing: the starting capital) and
/// flushes. Returns the new balance, held at the limits of a 32-bit integer. A running shop
/// keeps its own copy until it reloads.
int AddCoins(PrefsStore& prefs, int amount);

/// Writes 1 if the stored value was 0, else 0, without a flush; returns the new value.
int ToggleKey(PrefsStore& prefs, std::string_view key);

/// Whether a whole period has passed since the stamp under `key` (missing or empty: no period
/// has started). See PeriodPassed for a stamp that does not parse.
bool PeriodOver(const PrefsStore& prefs, std::string_view key, const LocalDateTime& now,
                const Culture& culture);

/// Writes the stamp of `now` under `key` and flushes.
void MarkTime(PrefsStore& prefs, std::string_view key, const LocalDateTime& now,
              const Culture& culture);

}  // namespace ka
