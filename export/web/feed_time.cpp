/*
 * Reads a news item's date and time texts into a moment and prints a moment as an RFC 3339 stamp.
 * FEEDSTAMP chains the two: FEEDMOMENT trims the texts and tries dateIn with one format after
 * another until one fits, timeInto then adds the clock, and RFC3339 appends the machine's offset.
 * Both parsers walk their text with a Reader and must reach its end. An unreadable date yields no
 * moment, while an unreadable time costs only the clock.
 */
#include "export/web/feed_time.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

// Reads the text from left to right; every read skips nothing it was not
// asked to.
struct Reader {
  std::string_view s;
  size_t at = 0;

  bool end() const { return at >= s.size(); }
  void blanks() {
    while (!end() && s[at] == ' ') ++at;
  }
  // 1 to `most` decimal digits.
  std::optional<int> number(size_t most) {
    int v = 0;
    size_t n = 0;
    // Digits past the limit stay unread: with a limit of 2, "1988" gives 19 and leaves "88", which
    // fails the caller's next check.
    while (!end() && n < most && std::isdigit(static_cast<unsigned char>(s[at]))) {
      v = v * 10 + (s[at] - '0');
      ++at;
      ++n;
    }
    if (n == 0) return std::nullopt;
    return v;
  }
  bool is(char c) {
    if (end() || s[at] != c) return false;
    ++at;
    return true;
  }
  // A month's name, or its first three letters, in either case.
  std::optional<int> month(bool full) {
    for (int m = 0; m < 12; ++m) {
      const std::string_view name = kMonths[m];
      const size_t len = full ? name.size() : 3;
      // The position never passes the end, so this subtraction cannot wrap.
      if (s.size() - at < len) continue;
      bool same = true;
      for (size_t i = 0; i < len && same; ++i)
        same = std::tolower(static_cast<unsigned char>(s[at + i])) ==
               std::tolower(static_cast<unsigned char>(name[i]));
      if (same) {
        at += len;
        return m + 1;
      }
    }
    return std::nullopt;
  }
};

int fullYear(int yy) { return yy < 80 ? 2000 + yy : 1900 + yy; }

bool realDate(int y, int m, int d) {
  // February is allowed 29 days here; the return below takes the 29th back outside leap years, so
  // 2000 has one and 1900 has not.
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m != 2 || d < 29 || leap;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The date in one format; only a text that is wholly that format counts.
std::optional<NewsMoment> dateIn(std::string_view text, int fmt) {
  Reader r{text};
  std::optional<int> y, m, d;
  switch (fmt) {
    case 0:
      m = r.month(true);
      r.blanks();
      d = r.number(2);
      if (!r.is(',')) return std::nullopt;
      r.blanks();
      y = r.number(4);
      break;
    case 1:
      d = r.number(2);
      if (!r.is(' ')) return std::nullopt;
      m = r.month(false);
      if (!r.is(' ')) return std::nullopt;
      y = r.number(2);
      if (y) y = fullYear(*y);
      break;
    default: {
      const char sep = fmt == 2 ? '-' : '/';
      std::optional<int> a = r.number(2);
      if (!r.is(sep)) return std::nullopt;
      std::optional<int> b = r.number(2);
      if (!r.is(sep)) return std::nullopt;
      y = r.number(2);
      if (y) y = fullYear(*y);
      // Format 4 puts the day first: "03/12/88" is 3 December there and March 12 in format 3.
      m = fmt == 4 ? b : a;
      d = fmt == 4 ? a : b;
    }
  }
  // A month or number that could not be read is still empty here, so this test must come before
  // the values are used.
  if (!r.end() || !y || !m || !d || !realDate(*y, *m, *d)) return std::nullopt;
  NewsMoment t{};
  t.year = *y;
  t.month = *m;
  t.day = *d;
  return t;
}

// Hours, minutes, seconds, hundredths into `t`; false leaves it midnight.
bool timeInto(std::string_view text, NewsMoment& t) {
  Reader r{text};
  const std::optional<int> h = r.number(2);
  // A third digit means there is no separator, so "1630" is refused rather than read as 16 and 0.
  if (!h || r.end() || std::isdigit(static_cast<unsigned char>(r.s[r.at]))) return false;
  ++r.at;  // the separator, whichever the locale has
  const std::optional<int> mi = r.number(2);
  if (!mi) return false;
  int sec = 0, hund = 0;
  // A letter or blank ends the clock early, so "4:30p" goes straight on to its suffix.
  if (!r.end() && !std::isalpha(static_cast<unsigned char>(r.s[r.at])) && r.s[r.at] != ' ') {
    ++r.at;
    const std::optional<int> s = r.number(2);
    if (!s) return false;
    sec = *s;
    if (!r.end() && r.s[r.at] != ' ' && !std::isalpha(static_cast<unsigned char>(r.s[r.at]))) {
      ++r.at;
      const std::optional<int> c = r.number(2);
      if (!c) return false;
      hund = *c;
    }
  }
  r.blanks();
  int hour = *h;
  if (!r.end()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(r.s[r.at++])));
    if (c != 'A' && c != 'P') return false;
    // The M is optional and may be in either case; anything left after it fails the end test
    // below.
    if (!r.is('M')) r.is('m');
    if (!r.end() || hour < 1 || hour > 12) return false;
    // The remainder turns 12 into 0 first: 12 AM is 0, 12 PM is 12 and 4 PM is 16.
    hour = hour % 12 + (c == 'P' ? 12 : 0);
  }
  if (hour > 23 || *mi > 59 || sec > 59) return false;
  // Stored only after every check, so a refused text leaves the moment untouched.
  t.hour = hour;
  t.minute = *mi;
  t.second = sec;
  t.hundredths = hund;
  return true;
}

}  // namespace

std::optional<NewsMoment> FEEDMOMENT(std::string_view date, std::string_view time, int dateFmt) {
  date = trimmed(date);
  std::optional<NewsMoment> t;
  // Numbers outside 0 to 5 must not reach dateIn, whose default branch would read them as a slash
  // format.
  if (dateFmt >= 0 && dateFmt <= 5) t = dateIn(date, dateFmt);
  // The order settles ambiguous dates: month-first format 3 comes before 4, so "25/12/88" reaches
  // 4 only because there is no month 25.
  for (int fmt = 0; fmt <= 5 && !t; ++fmt) t = dateIn(date, fmt);
  if (!t) return std::nullopt;
  if (!timeInto(trimmed(time), *t)) t->hour = t->minute = t->second = t->hundredths = 0;
  return t;
}

std::string RFC3339(const NewsMoment& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // A negative value makes mktime work out for itself whether summer time applies.
  tm.tm_isdst = -1;
  long offset = 0;
  const std::time_t when = std::mktime(&tm);
  std::tm local{};
  // If the conversion fails, the offset stays 0 and the stamp ends in +00:00.
  if (when != static_cast<std::time_t>(-1) && localtime_r(&when, &local)) offset = local.tm_gmtoff;
  const char sign = offset < 0 ? '-' : '+';
  // The sign is split off first so that both parts print positive: -12600 seconds become 210
  // minutes, printed as -03:30.
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char buf[128];
  // The stamp keeps the texts' own clock reading; only the offset is the
  // machine's (a time skipped by the change to summer time keeps its hour).
  if (t.hundredths > 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%02d%c%02ld:%02ld", t.year,
                  t.month, t.day, t.hour, t.minute, t.second, t.hundredths, sign, minutes / 60,
                  minutes % 60);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, sign, minutes / 60, minutes % 60);
  return buf;
}

std::string FEEDSTAMP(std::string_view date, std::string_view time, int dateFmt) {
  NewsMoment dosEpoch{};
  dosEpoch.year = 1980;
  dosEpoch.month = 1;
  dosEpoch.day = 1;
  return RFC3339(FEEDMOMENT(date, time, dateFmt).value_or(dosEpoch));
}
