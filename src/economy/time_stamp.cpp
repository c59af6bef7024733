/*
 * Turns a local date and time into culture-dependent text, reads that text back, and measures the
 * days between two such times. FormatTimeStamp() and ParseTimeStamp() walk the same pattern (short
 * date, a blank, long time), so a letter added to one walker has to be added to the other and to
 * IsPatternLetter(). The parser gathers raw values in Fields, settles the 12-hour clock and only
 * then checks the date. PeriodPassed() joins parsing and day counting. Cultures come from a fixed
 * table picked by locale name, with the invariant culture as the fallback.
 */
#include "economy/time_stamp.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

namespace ka {

namespace {

// Counts years from March, so the leap day falls at the end of a year and one formula covers the
// month lengths. For 0001-01-01 the year becomes 0 and doy 306, and 306 - 719468 + 719162 gives 0.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Howard Hinnant's days_from_civil, shifted so that 0001-01-01 is day 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Each 400-year era has 146097 days. The first constant makes 1970-01-01 day 0 and the second
  // moves that origin back to 0001-01-01.
  return era * 146097 + doe - 719468 + 719162;
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` has to be 1 to 12, since it indexes the table; IsValid() tests the month before it calls
// this.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool IsPatternLetter(char c) {
  return c == 'd' || c == 'M' || c == 'y' || c == 'H' || c == 'h' || c == 'm' || c == 's' ||
         c == 't';
}

// Pads with zeros but never cuts: 7 at width 2 gives "07", while 12 at width 1 stays "12".
void AppendNumber(std::string& out, int value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width)
    out.append(static_cast<size_t>(width) - digits.size(), '0');
  out += digits;
}

void FormatPattern(std::string& out, std::string_view pattern, const LocalDateTime& t,
                   const Culture& c) {
  for (size_t i = 0; i < pattern.size();) {
    char ch = pattern[i];
    if (!IsPatternLetter(ch)) {
      out += ch;
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == ch) ++n;
    // A run of equal letters is one field: for March "M" prints 3 and "MM" prints 03. Only the
    // year uses a longer width.
    int width = n >= 2 ? 2 : 1;
    switch (ch) {
      case 'd':
        AppendNumber(out, t.day, width);
        break;
      case 'M':
        AppendNumber(out, t.month, width);
        break;
      case 'y':
        if (n >= 3)
          AppendNumber(out, t.year, static_cast<int>(n));
        else
          AppendNumber(out, t.year % 100, width);
        break;
      case 'H':
        AppendNumber(out, t.hour, width);
        break;
      case 'h':
        // Hours 0 and 12 both show as 12, and 13 shows as 1; the designator tells the halves
        // apart.
        AppendNumber(out, t.hour % 12 == 0 ? 12 : t.hour % 12, width);
        break;
      case 'm':
        AppendNumber(out, t.minute, width);
        break;
      case 's':
        AppendNumber(out, t.second, width);
        break;
      case 't':
        out += t.hour < 12 ? c.am : c.pm;
        break;
    }
    i += n;
  }
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The date and hour start at -1, so a pattern that lacks one of them fails the final check; minute
// and second may be absent and count as 0.
struct Fields {
  int year = -1, month = -1, day = -1, hour = -1, minute = 0, second = 0;
  bool twelveHour = false;
  int designator = -1;  // 0 am, 1 pm
};

/// Reads between `minDigits` and `maxDigits` digits.
bool ReadNumber(std::string_view text, size_t& pos, int minDigits, int maxDigits, int& out) {
  int n = 0, v = 0;
  while (pos < text.size() && n < maxDigits &&
         std::isdigit(static_cast<unsigned char>(text[pos]))) {
    v = v * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  // On failure `out` keeps its value but `pos` may have moved, so the caller has to give up the
  // whole parse.
  if (n < minDigits) return false;
  out = v;
  return true;
}

// Walks pattern and text together and stops at the first mismatch. Apart from long years, a number
// may have one or two digits whatever the run length, so "M" reads "03" too. Success does not mean
// the text was used up; the caller compares `pos` with its size.
bool ParsePattern(std::string_view text, size_t& pos, std::string_view pattern, const Culture& c,
                  Fields& f) {
  for (size_t i = 0; i < pattern.size();) {
    char ch = pattern[i];
    if (ch == ' ') {
      if (pos >= text.size() || text[pos] != ' ') return false;
      while (pos < text.size() && text[pos] == ' ') ++pos;
      ++i;
      continue;
    }
    if (!IsPatternLetter(ch)) {
      if (pos >= text.size() || text[pos] != ch) return false;
      ++pos;
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == ch) ++n;
    i += n;
    bool ok = true;
    switch (ch) {
      case 'd':
        ok = ReadNumber(text, pos, 1, 2, f.day);
        break;
      case 'M':
        ok = ReadNumber(text, pos, 1, 2, f.month);
        break;
      case 'y':
        if (n >= 3) {
          ok = ReadNumber(text, pos, static_cast<int>(n), static_cast<int>(n), f.year);
        } else {
          ok = ReadNumber(text, pos, 1, 2, f.year);
          f.year += 2000;  // two-digit years: this century, as stamps are written now
        }
        break;
      case 'H':
        ok = ReadNumber(text, pos, 1, 2, f.hour);
        break;
      case 'h':
        ok = ReadNumber(text, pos, 1, 2, f.hour);
        f.twelveHour = true;
        break;
      case 'm':
        ok = ReadNumber(text, pos, 1, 2, f.minute);
        break;
      case 's':
        ok = ReadNumber(text, pos, 1, 2, f.second);
        break;
      case 't': {
        std::string_view rest = text.substr(pos);
        // An empty designator would match any text, so it is skipped. Lengths here are bytes,
        // which can exceed the number of characters, as in "오전".
        if (!c.am.empty() && EqualsIgnoreCase(rest.substr(0, c.am.size()), c.am)) {
          f.designator = 0;
          pos += c.am.size();
        } else if (!c.pm.empty() && EqualsIgnoreCase(rest.substr(0, c.pm.size()), c.pm)) {
          f.designator = 1;
          pos += c.pm.size();
        } else {
          ok = false;
        }
        break;
      }
    }
    if (!ok) return false;
  }
  return true;
}

struct CultureRow {
  const char* name;
  const char* shortDate;
  const char* longTime;
  const char* am;
  const char* pm;
};

// The cultures of the game's languages and their common regions; the first row of a language is
// its main culture.
constexpr CultureRow kCultures[] = {
    {"en-US", "M/d/yyyy", "h:mm:ss tt", "AM", "PM"},
    {"en-GB", "dd/MM/yyyy", "HH:mm:ss", "AM", "PM"},
    {"en-AU", "d/MM/yyyy", "h:mm:ss tt", "AM", "PM"},
    {"en-CA", "yyyy-MM-dd", "h:mm:ss tt", "a.m.", "p.m."},
    {"en-IE", "dd/MM/yyyy", "HH:mm:ss", "a.m.", "p.m."},
    {"ru-RU", "dd.MM.yyyy", "H:mm:ss", "", ""},
    {"fr-FR", "dd/MM/yyyy", "HH:mm:ss", "", ""},
    {"fr-CA", "yyyy-MM-dd", "HH:mm:ss", "", ""},
    {"fr-CH", "dd.MM.yyyy", "HH:mm:ss", "", ""},
    {"tr-TR", "d.MM.yyyy", "HH:mm:ss", "ÖÖ", "ÖS"},
    {"es-ES", "dd/MM/yyyy", "H:mm:ss", "", ""},
    {"es-MX", "dd/MM/yyyy", "hh:mm:ss tt", "a. m.", "p. m."},
    {"de-DE", "dd.MM.yyyy", "HH:mm:ss", "", ""},
    {"de-AT", "dd.MM.yyyy", "HH:mm:ss", "", ""},
    {"de-CH", "dd.MM.yyyy", "HH:mm:ss", "", ""},
    {"ja-JP", "yyyy/MM/dd", "H:mm:ss", "午前", "午後"},
    {"pt-BR", "dd/MM/yyyy", "HH:mm:ss", "", ""},
    {"pt-PT", "dd/MM/yyyy", "HH:mm:ss", "", ""},
    {"zh-CN", "yyyy/M/d", "H:mm:ss", "上午", "下午"},
    {"zh-TW", "yyyy/M/d", "tt hh:mm:ss", "上午", "下午"},
    {"nb-NO", "dd.MM.yyyy", "HH:mm:ss", "a.m.", "p.m."},
    {"nn-NO", "dd.MM.yyyy", "HH:mm:ss", "f.m.", "e.m."},
    {"it-IT", "dd/MM/yyyy", "HH:mm:ss", "", ""},
    {"pl-PL", "dd.MM.yyyy", "HH:mm:ss", "", ""},
    {"ko-KR", "yyyy-MM-dd", "tt h:mm:ss", "오전", "오후"},
};

Culture FromRow(const CultureRow& r) {
  return {r.name, r.shortDate, r.longTime, r.am, r.pm};
}

}  // namespace

// The int64_t day count carries the whole sum: a date in 2024 lies above 60 billion seconds, far
// beyond 32 bits.
int64_t LocalDateTime::CivilSeconds() const {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

bool LocalDateTime::IsValid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
         minute <= 59 && second >= 0 && second <= 59;
}

LocalDateTime LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  LocalDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second still fits the text forms
  return t;
}

Culture InvariantCulture() {
  return {"", "MM/dd/yyyy", "HH:mm:ss", "AM", "PM"};
}

Culture CultureFromLocaleName(std::string_view localeName) {
  std::string_view base = localeName.substr(0, localeName.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return InvariantCulture();
  std::string lang, region;
  size_t sep = base.find_first_of("_-");
  lang = std::string(base.substr(0, sep));
  if (sep != std::string_view::npos) region = std::string(base.substr(sep + 1));
  for (auto& ch : lang) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (auto& ch : region) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (lang == "no" || lang == "nb") lang = "nb";  // "no" is the older name of Bokmål
  std::string full = region.empty() ? lang : lang + "-" + region;
  for (const CultureRow& r : kCultures)
    if (full == r.name) return FromRow(r);
  // Without an exact match the first row of the language wins, so "en_NZ" gets the en-US patterns.
  // The '-' test keeps a partial language such as "e" from matching; it runs only after the prefix
  // has matched, which keeps the index inside the name.
  for (const CultureRow& r : kCultures)
    if (std::string_view(r.name).substr(0, lang.size()) == lang && r.name[lang.size()] == '-')
      return FromRow(r);
  return InvariantCulture();
}

Culture DeviceCulture() {
  // An empty variable is skipped, but a set one ends the search even if its locale is unknown:
  // LC_ALL=C gives the invariant culture whatever LANG holds.
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* v = std::getenv(var); v && v[0]) return CultureFromLocaleName(v);
  return InvariantCulture();
}

// For en-US, 14:07:09 on 5 March 2024 becomes "3/5/2024 2:07:09 PM"; for ja-JP it becomes
// "2024/03/05 14:07:09".
std::string FormatTimeStamp(const LocalDateTime& t, const Culture& culture) {
  std::string out;
  FormatPattern(out, culture.shortDate, t, culture);
  out += ' ';
  FormatPattern(out, culture.longTime, t, culture);
  return out;
}

std::optional<LocalDateTime> ParseTimeStamp(std::string_view text, const Culture& culture) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  Fields f;
  size_t pos = 0;
  std::string pattern = culture.shortDate + " " + culture.longTime;
  if (!ParsePattern(text, pos, pattern, culture, f) || pos != text.size()) return std::nullopt;
  if (f.twelveHour) {
    // Checked before the conversion, as "0:05:00 AM" would otherwise pass for five past midnight.
    if (f.hour < 1 || f.hour > 12) return std::nullopt;
    // 1 PM becomes 13, 12 PM stays 12 and 12 AM becomes 0.
    if (f.designator == 1 && f.hour != 12) f.hour += 12;
    if (f.designator == 0 && f.hour == 12) f.hour = 0;
  }
  LocalDateTime t{f.year, f.month, f.day, f.hour, f.minute, f.second};
  if (!t.IsValid()) return std::nullopt;
  return t;
}

double DaysBetween(const LocalDateTime& earlier, const LocalDateTime& later) {
  return static_cast<double>(later.CivilSeconds() - earlier.CivilSeconds()) / 86400.0;
}

// Compares elapsed wall-clock time, not calendar days: from 23:00:00 to 22:59:59 the next day is
// 86399 seconds and still false, while one second later it is true. A clock set back before the
// stamp gives a negative span and so false.
bool PeriodPassed(std::string_view stamp, const LocalDateTime& now, const Culture& culture) {
  if (stamp.empty()) return false;
  auto then = ParseTimeStamp(stamp, culture);
  if (!then) return true;
  return DaysBetween(*then, now) >= 1.0;
}

}  // namespace ka
