// Date and time texts of news items in the six board formats each.
#include "news/date_time_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char* const MonthNames[12] = {"January", "February", "March",     "April",
                                    "May",     "June",     "July",      "August",
                                    "September", "October", "November", "December"};

const char* monthName(int month) {
  return (month >= 1 && month <= 12) ? MonthNames[month - 1] : "";
}

// Two digits of any value, so that a bad moment never widens a text.
int two(int value) { return ((value % 100) + 100) % 100; }

}  // namespace

char TIMESEPARATOROF(const char* fmt) {
  if (fmt == nullptr) return ':';
  const char* p = std::strstr(fmt, "%H");
  for (const char* d : {"%I", "%k", "%l", "%OH", "%OI"}) {
    if (p == nullptr) p = std::strstr(fmt, d);
  }
  if (p == nullptr) return ':';
  p += (p[1] == 'O') ? 3 : 2;
  if (*p == '\0' || *p == '%' || *p == ' ') return ':';
  // Only a plain one-byte sign fits between the numbers; the first byte
  // of a multi-byte character would be a stray code in the stored text.
  if (static_cast<unsigned char>(*p) >= 0x80) return ':';
  return *p;
}

namespace {

// The environment's locale, asked once.
struct LocaleSigns {
  char separator = ':';
  char decimal = '.';
  LocaleSigns() {
    locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return;
    separator = TIMESEPARATOROF(nl_langinfo_l(T_FMT, loc));
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // A decimal sign of more than one byte (or none) has no place in the
    // 11-character field; keep the default then.
    if (radix != nullptr && std::strlen(radix) == 1) decimal = radix[0];
    freelocale(loc);
  }
};

const LocaleSigns& signs() {
  static const LocaleSigns s;
  return s;
}

}  // namespace

NewsMoment NEWSNOW() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return NewsMoment{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                    tm.tm_min,         tm.tm_sec,     static_cast<int>(ts.tv_nsec / 10000000)};
}

std::string DATETEXTOF(int fmt, const NewsMoment& t) {
  char buf[64];
  const int yy = two(t.year);
  switch (fmt) {
    case 1:
      std::snprintf(buf, sizeof buf, "%d %.3s %02d", t.day, monthName(t.month), yy);
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "%d-%d-%02d", t.month, t.day, yy);
      break;
    case 3:
      std::snprintf(buf, sizeof buf, "%d/%d/%02d", t.month, t.day, yy);
      break;
    case 4:
      std::snprintf(buf, sizeof buf, "%d/%d/%02d", t.day, t.month, yy);
      break;
    case 5:
      std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", two(t.month), two(t.day), yy);
      break;
    default:
      std::snprintf(buf, sizeof buf, "%s %d, %04d", monthName(t.month), t.day, t.year);
      break;
  }
  return buf;
}

std::string TIMETEXTOF(int fmt, const NewsMoment& t, char sep, char dec) {
  char buf[64];
  const int hh = two(t.hour);
  const int mm = two(t.minute);
  const int h12 = (hh % 12 == 0) ? 12 : hh % 12;
  const bool pm = hh >= 12;
  switch (fmt) {
    case 1:
      std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", hh, sep, mm, sep, two(t.second));
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "%d%c%02d %s", h12, sep, mm, pm ? "PM" : "AM");
      break;
    case 3:
      std::snprintf(buf, sizeof buf, "%d%c%02d%c", h12, sep, mm, pm ? 'p' : 'a');
      break;
    case 4:
      std::snprintf(buf, sizeof buf, "%d%c%02d", h12, sep, mm);
      break;
    case 5:
      std::snprintf(buf, sizeof buf, "%02d%c%02d", hh, sep, mm);
      break;
    default:
      std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d%c%02d", hh, sep, mm, sep, two(t.second),
                    dec, two(t.hundredths));
      break;
  }
  return buf;
}

char TIMESEPARATOR() { return signs().separator; }
char DECIMALSIGN() { return signs().decimal; }

std::string DATETEXT(int fmt) { return DATETEXTOF(fmt, NEWSNOW()); }
std::string TIMETEXT(int fmt) { return TIMETEXTOF(fmt, NEWSNOW(), TIMESEPARATOR(), DECIMALSIGN()); }
