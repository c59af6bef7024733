/*
 * Tests time stamps that are saved as text in the form of the device's culture and read back to
 * decide whether a reward period is over. A locale name picks the culture, which then steers both
 * formatting and parsing. The text does not say which culture wrote it, so a stamp can only be
 * relied on under the culture it was written in. The period is measured in elapsed time, not
 * calendar days.
 */
#include "economy/time_stamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ka {
namespace {

LocalDateTime At(int y, int mo, int d, int h, int mi, int s) {
  return {y, mo, d, h, mi, s};
}

TEST(TimeStamp, FormatsShortDateBlankLongTimeOfTheCulture) {
  struct Case {
    const char* locale;
    LocalDateTime t;
    const char* text;
  };
  // The English (US) rows cover the 12-hour clock, where hour 0 is written 12 AM and hour 15 is 3
  // PM. The others share one moment, so they differ only in field order, separators and padding:
  // Turkish pads the month but not the day, Russian pads both but not the hour.
  const Case cases[] = {
      {"en_US.UTF-8", At(2026, 1, 2, 9, 5, 7), "1/2/2026 9:05:07 AM"},
      {"en_US.UTF-8", At(2026, 12, 31, 15, 0, 0), "12/31/2026 3:00:00 PM"},
      {"en_US.UTF-8", At(2026, 3, 4, 0, 0, 0), "3/4/2026 12:00:00 AM"},
      {"en_US.UTF-8", At(2026, 3, 4, 12, 30, 0), "3/4/2026 12:30:00 PM"},
      {"en_GB.UTF-8", At(2026, 1, 2, 9, 5, 7), "02/01/2026 09:05:07"},
      {"de_DE.UTF-8", At(2026, 1, 2, 9, 5, 7), "02.01.2026 09:05:07"},
      {"ru_RU.UTF-8", At(2026, 1, 2, 9, 5, 7), "02.01.2026 9:05:07"},
      {"tr_TR.UTF-8", At(2026, 1, 2, 9, 5, 7), "2.01.2026 09:05:07"},
      {"ja_JP.UTF-8", At(2026, 1, 2, 9, 5, 7), "2026/01/02 9:05:07"},
      {"zh_CN.UTF-8", At(2026, 1, 2, 9, 5, 7), "2026/1/2 9:05:07"},
      {"es_ES.UTF-8", At(2026, 1, 2, 9, 5, 7), "02/01/2026 9:05:07"},
      {"C", At(2026, 1, 2, 9, 5, 7), "01/02/2026 09:05:07"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatTimeStamp(c.t, CultureFromLocaleName(c.locale)), c.text) << c.locale;
}

TEST(TimeStamp, ParsesBackWhatEachCultureWrites) {
  const char* locales[] = {"en_US", "en_GB", "en_CA", "de_DE", "fr_FR", "ru_RU", "tr_TR", "es_ES",
                           "es_MX", "ja_JP", "pt_BR", "zh_CN", "zh_TW", "nb_NO", "ko_KR", "C"};
  // Midnight, noon and 12:59:59 are where a 12-hour clock goes wrong, and 29 February needs the
  // leap-year rule. With 2 January or 11 October a swapped day and month is still a real date, so
  // only the comparison with the original catches it.
  const LocalDateTime times[] = {At(2026, 1, 2, 0, 0, 0),     At(2026, 1, 2, 12, 0, 0),
                                 At(2026, 1, 2, 12, 59, 59),  At(2026, 1, 2, 23, 59, 59),
                                 At(2028, 2, 29, 10, 0, 0),   At(1999, 12, 31, 1, 2, 3),
                                 At(2026, 10, 11, 13, 14, 15)};
  for (const char* locale : locales) {
    Culture c = CultureFromLocaleName(locale);
    for (const LocalDateTime& t : times) {
      std::string text = FormatTimeStamp(t, c);
      auto back = ParseTimeStamp(text, c);
      ASSERT_TRUE(back.has_value()) << locale << " " << text;
      EXPECT_EQ(*back, t) << locale << " " << text;
    }
  }
}

// Parsing is strict: a value out of range is refused rather than carried over, so 30 February does
// not become 2 March.
TEST(TimeStamp, RejectsTextThatDoesNotMatchOrNamesNoRealDate) {
  Culture us = CultureFromLocaleName("en_US");
  const char* bad[] = {
      "",
      "yesterday",
      "2026-01-02 10:00:00",     // another culture's form
      "13/2/2026 10:00:00 AM",   // month 13
      "2/30/2026 10:00:00 AM",   // 30 February
      "2/29/2027 10:00:00 AM",   // not a leap year
      "1/2/2026 13:00:00 PM",    // 13 on a 12-hour clock
      "1/2/2026 0:00:00 AM",     // 0 on a 12-hour clock
      "1/2/2026 10:60:00 AM",    // minute 60
      "1/2/2026 10:00:00",       // designator missing
      "1/2/2026 10:00:00 AM x",  // trailing text
      "1/2/26 10:00:00 AM",      // two-digit year where four are written
  };
  for (const char* text : bad) EXPECT_FALSE(ParseTimeStamp(text, us).has_value()) << text;
  // Designators are matched without regard to case and surrounding blanks are ignored.
  auto t = ParseTimeStamp("  1/2/2026 10:00:00 pm ", us);
  ASSERT_TRUE(t.has_value());
  // 10 pm comes back as hour 22.
  EXPECT_EQ(*t, At(2026, 1, 2, 22, 0, 0));
}

// Encoding and modifier suffixes are dropped and a hyphen works like an underscore. A bare
// language or an unlisted region falls back to one culture of that language, so "pt" gives pt-BR
// and en_NZ gives en-US. Unknown languages, "C" and an empty name give the culture without a name.
TEST(TimeStamp, LocaleNamesPickTheirCulture) {
  struct Case {
    const char* locale;
    const char* culture;
  };
  for (const Case& c :
       {Case{"en_US.UTF-8", "en-US"}, Case{"de_DE@euro", "de-DE"}, Case{"ru", "ru-RU"},
        Case{"pt_PT.UTF-8", "pt-PT"}, Case{"pt", "pt-BR"}, Case{"en_NZ.UTF-8", "en-US"},
        Case{"no_NO", "nb-NO"}, Case{"fr-CA", "fr-CA"}, Case{"C", ""}, Case{"POSIX", ""},
        Case{"C.UTF-8", ""}, Case{"xx_YY", ""}, Case{"", ""}})
    EXPECT_EQ(CultureFromLocaleName(c.locale).name, c.culture) << c.locale;
}

// The environment belongs to the whole process, so the old values are put back at the end. The
// checks are EXPECT and not ASSERT because a failed ASSERT would return before that.
TEST(TimeStamp, DeviceCultureFollowsTheLocaleVariablesInOrder) {
  // The flag tells a variable that was empty from one that did not exist. The value is copied
  // because setenv may invalidate what getenv returned.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  Saved saved[] = {{"LC_ALL", "", false}, {"LC_TIME", "", false}, {"LANG", "", false}};
  for (Saved& s : saved)
    if (const char* v = std::getenv(s.name)) s.value = v, s.set = true;

  // All three are set at once and then removed from the strongest down, so each check shows which
  // one takes over next.
  setenv("LANG", "ru_RU.UTF-8", 1);
  setenv("LC_TIME", "de_DE.UTF-8", 1);
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(DeviceCulture().name, "ja-JP");
  unsetenv("LC_ALL");
  EXPECT_EQ(DeviceCulture().name, "de-DE");
  unsetenv("LC_TIME");
  EXPECT_EQ(DeviceCulture().name, "ru-RU");
  unsetenv("LANG");
  EXPECT_EQ(DeviceCulture().name, "");

  for (Saved& s : saved)
    if (s.set)
      setenv(s.name, s.value.c_str(), 1);
    else
      unsetenv(s.name);
}

// From 23:59 to 00:01 the date changes but only two minutes pass, so the period is not over. From
// 28 February 2028 at 12:00 to 1 March at 11:00 is 47 hours because of the leap day. A clock set
// back gives a negative span, which is not over either.
TEST(TimeStamp, PeriodIsTwentyFourHoursNotACalendarDay) {
  struct Case {
    LocalDateTime written;
    LocalDateTime now;
    bool passed;
  };
  const Case cases[] = {
      {At(2026, 5, 10, 10, 0, 0), At(2026, 5, 11, 9, 59, 59), false},
      {At(2026, 5, 10, 10, 0, 0), At(2026, 5, 11, 10, 0, 0), true},
      {At(2026, 5, 10, 23, 59, 0), At(2026, 5, 11, 0, 1, 0), false},
      {At(2026, 12, 31, 10, 0, 0), At(2027, 1, 1, 10, 0, 0), true},
      {At(2028, 2, 28, 12, 0, 0), At(2028, 2, 29, 11, 59, 59), false},
      {At(2028, 2, 28, 12, 0, 0), At(2028, 3, 1, 11, 0, 0), true},
      {At(2026, 1, 31, 8, 0, 0), At(2026, 3, 2, 8, 0, 0), true},
      {At(2026, 5, 11, 10, 0, 0), At(2026, 5, 10, 10, 0, 0), false},  // clock set back
  };
  // Each stamp goes through its text form, so the rule is checked for a 12-hour culture and for
  // different date orders.
  for (const char* locale : {"en_US", "de_DE", "ja_JP"}) {
    Culture c = CultureFromLocaleName(locale);
    for (const Case& k : cases)
      EXPECT_EQ(PeriodPassed(FormatTimeStamp(k.written, c), k.now, c), k.passed)
          << locale << " " << FormatTimeStamp(k.written, c) << " -> " << FormatTimeStamp(k.now, c);
  }
}

// Both kinds of text lack a usable time but mean opposite things: empty is a reward never taken,
// anything unreadable must not lock the player out of it.
TEST(TimeStamp, EmptyStampStartsNoPeriodAndAnUnreadableOneCountsAsPassed) {
  Culture us = CultureFromLocaleName("en_US");
  Culture de = CultureFromLocaleName("de_DE");
  LocalDateTime now = At(2026, 5, 10, 10, 0, 0);
  EXPECT_FALSE(PeriodPassed("", now, us));
  EXPECT_TRUE(PeriodPassed("garbage", now, us));
  // Written before the device's culture changed: unreadable now, so the reward comes back.
  std::string german = FormatTimeStamp(At(2026, 5, 10, 9, 0, 0), de);
  EXPECT_TRUE(PeriodPassed(german, now, us));
  // Under its own culture the same stamp is read, and only one hour has passed.
  EXPECT_FALSE(PeriodPassed(german, now, de));
}

// The result keeps its fraction and its sign: 36 hours are 1.5 days, and a later first argument
// gives a negative number.
TEST(TimeStamp, DaysBetweenIsARealNumber) {
  EXPECT_DOUBLE_EQ(DaysBetween(At(2026, 1, 1, 0, 0, 0), At(2026, 1, 2, 12, 0, 0)), 1.5);
  EXPECT_DOUBLE_EQ(DaysBetween(At(2026, 1, 1, 0, 0, 0), At(2026, 1, 1, 6, 0, 0)), 0.25);
  EXPECT_DOUBLE_EQ(DaysBetween(At(2026, 1, 2, 0, 0, 0), At(2026, 1, 1, 0, 0, 0)), -1.0);
  EXPECT_DOUBLE_EQ(DaysBetween(At(2024, 1, 1, 0, 0, 0), At(2025, 1, 1, 0, 0, 0)), 366.0);
}

// The clock's value changes from run to run, so only its plausibility is checked.
TEST(TimeStamp, LocalNowIsARealDate) {
  LocalDateTime now = LocalNow();
  EXPECT_TRUE(now.IsValid());
  EXPECT_GE(now.year, 2024);
}

}  // namespace
}  // namespace ka
