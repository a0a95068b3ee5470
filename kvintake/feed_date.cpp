/*
 * Turns the date text of a feed entry into seconds since 1970 UTC by trying two strict parsers in
 * turn. Both walk the text with a Scan cursor that only moves forward, and both hand the fields
 * they read to moment, which checks the ranges and does the calendar arithmetic. Text left over
 * after the date makes a parser fail, so a half-understood date gives nothing rather than a wrong
 * moment.
 */
#include "kvintake/feed_date.h"

#include <cstdint>
#include <string>

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // The year is made to start in March, so that the leap day falls at its end and needs no case of
  // its own. 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
  // 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int monthDays(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

class Scan {
 public:
  explicit Scan(std::string_view s) : s_(s) {}
  bool end() const { return i_ >= s_.size(); }
  char peek() const { return end() ? '\0' : s_[i_]; }
  void blanks() {
    while (!end() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  // Exactly n digits (n = 0: one or more, at most 9).
  bool number(int n, int& v) {
    // Digits past n stay unread, so a field that is too long fails at the caller's next check.
    // Nine digits at most keep v inside an int.
    v = 0;
    int got = 0;
    while (!end() && s_[i_] >= '0' && s_[i_] <= '9' && (n == 0 ? got < 9 : got < n)) {
      v = v * 10 + (s_[i_++] - '0');
      ++got;
    }
    return n == 0 ? got > 0 : got == n;
  }
  std::string word() {
    std::string w;
    while (!end() && ((s_[i_] >= 'A' && s_[i_] <= 'Z') || (s_[i_] >= 'a' && s_[i_] <= 'z')))
      w += static_cast<char>(s_[i_++] | 0x20);
    return w;
  }
  size_t at() const { return i_; }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

std::optional<std::time_t> moment(int y, int mo, int d, int h, int mi, int s, int offsetMin) {
  // The month is tested before monthDays is called, which indexes its table with it. No field can
  // be negative, since Scan reads digits without a sign.
  if (mo < 1 || mo > 12 || d < 1 || d > monthDays(y, mo) || h > 23 || mi > 59 || s > 60)
    return std::nullopt;
  if (s == 60) s = 59;  // a leap second is the second before it here
  // Local time is ahead of UTC by the offset, so it is subtracted: 2027-01-04 03:00 +0100 is day
  // 20822, and 20822 * 86400 + 10800 - 3600 = 1799028000.
  const int64_t t = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offsetMin * 60;
  return static_cast<std::time_t>(t);
}

std::optional<std::time_t> rfc3339(std::string_view text) {
  Scan p(text);
  p.blanks();
  int y, mo, d, h, mi, s = 0;
  if (!p.number(4, y) || !p.take('-') || !p.number(2, mo) || !p.take('-') || !p.number(2, d))
    return std::nullopt;
  if (!(p.take('T') || p.take('t') || p.take(' '))) return std::nullopt;
  if (!p.number(2, h) || !p.take(':') || !p.number(2, mi) || !p.take(':') || !p.number(2, s))
    return std::nullopt;
  if (p.take('.')) {
    // The fraction needs at least one digit and is then dropped. number stops after nine digits,
    // so the loop reads over the rest.
    int frac;
    if (!p.number(0, frac)) return std::nullopt;
    while (p.peek() >= '0' && p.peek() <= '9') p.take(p.peek());
  }
  int offset = 0;
  if (!(p.take('Z') || p.take('z'))) {
    const bool minus = p.peek() == '-';
    if (!(p.take('+') || p.take('-'))) return std::nullopt;
    int oh, om;
    if (!p.number(2, oh) || !p.take(':') || !p.number(2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offset = (minus ? -1 : 1) * (oh * 60 + om);
  }
  p.blanks();
  if (!p.end()) return std::nullopt;
  return moment(y, mo, d, h, mi, s, offset);
}

std::optional<std::time_t> rfc822(std::string_view text) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  Scan p(text);
  p.blanks();
  // The day's name is read over; a name without its comma is no date.
  if (!p.word().empty() && !p.take(',')) return std::nullopt;
  p.blanks();
  int d, y, h, mi, s = 0;
  if (!p.number(0, d)) return std::nullopt;
  p.blanks();
  const std::string mon = p.word();
  int mo = 0;
  for (int k = 0; k < 12; ++k)
    if (mon.size() >= 3 && mon.compare(0, 3, kMonths[k]) == 0) mo = k + 1;
  if (mo == 0) return std::nullopt;
  p.blanks();
  const size_t yStart = p.at();
  if (!p.number(0, y)) return std::nullopt;
  const size_t yDigits = p.at() - yStart;
  // The count of digits decides, not the value: "49" becomes 2049 and "50" becomes 1950, while
  // "0049" stays the year 49 and three digits are no date.
  if (yDigits == 2) y += y >= 50 ? 1900 : 2000;
  else if (yDigits != 4) return std::nullopt;
  p.blanks();
  if (!p.number(0, h) || !p.take(':') || !p.number(2, mi)) return std::nullopt;
  if (p.take(':') && !p.number(2, s)) return std::nullopt;
  p.blanks();
  // Stays 0, that is UTC, when the text ends without a zone.
  int offset = 0;
  if (p.peek() == '+' || p.peek() == '-') {
    const bool minus = p.peek() == '-';
    p.take(p.peek());
    int hhmm;
    if (!p.number(4, hhmm) || hhmm % 100 > 59) return std::nullopt;
    // "-0530" is read as 530, which gives 5 * 60 + 30 = 330 minutes, made negative.
    offset = (minus ? -1 : 1) * ((hhmm / 100) * 60 + hhmm % 100);
  } else if (!p.end()) {
    static constexpr struct {
      const char* name;
      int minutes;
    } kZones[] = {{"gmt", 0},      {"ut", 0},       {"utc", 0},      {"z", 0},
                  {"est", -5 * 60}, {"edt", -4 * 60}, {"cst", -6 * 60}, {"cdt", -5 * 60},
                  {"mst", -7 * 60}, {"mdt", -6 * 60}, {"pst", -8 * 60}, {"pdt", -7 * 60}};
    const std::string zone = p.word();
    bool known = false;
    for (const auto& z : kZones)
      if (zone == z.name) {
        offset = z.minutes;
        known = true;
      }
    if (!known) return std::nullopt;
  }
  p.blanks();
  if (!p.end()) return std::nullopt;
  return moment(y, mo, d, h, mi, s, offset);
}

}  // namespace

std::optional<std::time_t> FEEDTIME(std::string_view text) {
  // The order does not change the result, as no text fits both forms: this one needs four digits
  // and a "-" first, where the other wants a month's name after the first number.
  if (auto t = rfc3339(text)) return t;
  return rfc822(text);
}
