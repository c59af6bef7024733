#pragma once
// The reward time stamps ("GetRewardTime", "GetCoinTime"): the device's local date and time as
// text in the general date-and-time form of the device's culture (short date, a blank, long
// time; whole seconds), parsed back with the same culture's rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ka {

/// A wall-clock date and time with no zone, as the device shows it.
struct LocalDateTime {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
  /// Seconds since 0001-01-01 00:00:00 on the proleptic Gregorian calendar.
  int64_t CivilSeconds() const;
  bool IsValid() const;
};

/// The device's local time now.
LocalDateTime LocalNow();

/// Date and time patterns of a culture. Pattern letters: d dd M MM yyyy (date), H HH h hh mm ss
/// tt (time, tt = the AM/PM designator); anything else is literal, a blank matches any run of
/// blanks when parsing.
struct Culture {
  std::string name;  ///< "en-US"; "" for the invariant culture
  std::string shortDate;
  std::string longTime;
  std::string am, pm;
};

/// The culture of a locale name such as "en_US.UTF-8", "de_DE@euro", "ru" or "C". Unknown
/// regions fall back to the language's main culture, unknown languages to the invariant one.
Culture CultureFromLocaleName(std::string_view localeName);
/// The device's culture, from LC_ALL, LC_TIME or LANG (the first one set).
Culture DeviceCulture();
/// The culture .NET calls invariant: MM/dd/yyyy HH:mm:ss.
Culture InvariantCulture();

std::string FormatTimeStamp(const LocalDateTime& t, const Culture& culture);
/// Parses text written by FormatTimeStamp with the same culture; nullopt when it does not match
/// the patterns or names a date that does not exist.
std::optional<LocalDateTime> ParseTimeStamp(std::string_view text, const Culture& culture);

/// `later` − `earlier` in days, as a real number.
double DaysBetween(const LocalDateTime& earlier, const LocalDateTime& later);

/// Whether a whole period (1.0 day or more) has passed since the stamp. An empty stamp (never
/// written) has not started a period. A stamp that does not parse, for example after the device's
/// culture changed, counts as passed: the player gets the reward back rather than losing it for
/// good, and the next write stores a stamp in the current culture.
bool PeriodPassed(std::string_view stamp, const LocalDateTime& now, const Culture& culture);

}  // namespace ka
