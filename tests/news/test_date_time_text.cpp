/*
 * Checks how a moment is written as a date and as a time in six numbered formats each. Most tests
 * pass fixed moments and signs to DATETEXTOF and TIMETEXTOF, so the expected texts are exact.
 * DATETEXT and TIMETEXT read the clock, so their results are checked only for length and for the
 * signs at known places.
 */
#include "news/date_time_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The time defaults to midnight, so date cases need to name only the day.
NewsMoment at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int hs = 0) {
  return NewsMoment{y, mo, d, h, mi, s, hs};
}

struct DateCase {
  int fmt;
  NewsMoment t;
  const char* want;
};

// December 3 tells month and day apart: format 3 gives 12/3/88, format 4 gives 3/12/88 and format
// 5 pads to 12/03/88. The years 2001 and 2009 check that a two-digit year keeps its leading zero.
TEST(DateText, SixFormats) {
  const DateCase cases[] = {
      {0, at(1988, 12, 3), "December 3, 1988"},
      {1, at(1988, 12, 3), "3 Dec 88"},
      {2, at(1988, 12, 3), "12-3-88"},
      {3, at(1988, 12, 3), "12/3/88"},
      {4, at(1988, 12, 3), "3/12/88"},
      {5, at(1988, 12, 3), "12/03/88"},
      {1, at(1990, 6, 14), "14 Jun 90"},
      {1, at(1990, 9, 1), "1 Sep 90"},
      {5, at(2001, 1, 5), "01/05/01"},
      {3, at(2001, 1, 5), "1/5/01"},
      {0, at(2024, 9, 30), "September 30, 2024"},  // the longest date text
      {0, at(2000, 5, 1), "May 1, 2000"},
      {2, at(2009, 11, 28), "11-28-09"},
      {4, at(1999, 2, 7), "7/2/99"},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(DATETEXTOF(c.fmt, c.t), c.want) << "format " << c.fmt;
  }
  // "September 30, 2024" has 9 + 1 + 3 + 1 + 4 = 18 characters, the bound the clock's date is held
  // to further down.
  EXPECT_EQ(DATETEXTOF(0, at(2024, 9, 30)).size(), 18u);
}

TEST(DateText, MonthNames) {
  const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
  for (int m = 1; m <= 12; ++m) {
    const std::string full = names[m - 1];
    EXPECT_EQ(DATETEXTOF(0, at(1995, m, 10)), full + " 10, 1995");
    EXPECT_EQ(DATETEXTOF(1, at(1995, m, 10)), "10 " + full.substr(0, 3) + " 95");
  }
}

// sep stands between the numbers, dec before the hundredths; passing both keeps these cases
// independent of the machine's locale.
struct TimeCase {
  int fmt;
  NewsMoment t;
  char sep, dec;
  const char* want;
};

// The twelve-hour formats 2, 3 and 4 turn hour 0 into 12 and take 12 off from 13 on: 0:07 gives
// 12:07 AM, 12:00 stays 12:00 PM and 13:09 gives 1:09p.
TEST(TimeText, SixFormats) {
  const NewsMoment ex = at(1988, 12, 3, 16, 30, 57, 89);
  const TimeCase cases[] = {
      {0, ex, ':', '.', "16:30:57.89"},
      {1, ex, ':', '.', "16:30:57"},
      {2, ex, ':', '.', "4:30 PM"},
      {3, ex, ':', '.', "4:30p"},
      {4, ex, ':', '.', "4:30"},
      {5, ex, ':', '.', "16:30"},
      {2, at(2000, 1, 1, 0, 7), ':', '.', "12:07 AM"},
      {2, at(2000, 1, 1, 12, 0), ':', '.', "12:00 PM"},
      {2, at(2000, 1, 1, 0, 5), ':', '.', "12:05 AM"},
      {2, at(2000, 1, 1, 12, 30), ':', '.', "12:30 PM"},
      {2, at(2000, 1, 1, 11, 59), ':', '.', "11:59 AM"},
      {2, at(2000, 1, 1, 23, 1), ':', '.', "11:01 PM"},
      {3, at(2000, 1, 1, 0, 0), ':', '.', "12:00a"},
      {3, at(2000, 1, 1, 13, 9), ':', '.', "1:09p"},
      {4, at(2000, 1, 1, 0, 45), ':', '.', "12:45"},
      {5, at(2000, 1, 1, 4, 30), ':', '.', "04:30"},
      {0, at(2000, 1, 1, 9, 5, 3, 4), ':', '.', "09:05:03.04"},
      {1, at(2000, 1, 1, 0, 0, 0), ':', '.', "00:00:00"},
      // Country settings change only the separator and the decimal sign.
      {0, ex, '.', ',', "16.30.57,89"},
      {2, ex, '.', ',', "4.30 PM"},
      {5, ex, '-', ',', "16-30"},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(TIMETEXTOF(c.fmt, c.t, c.sep, c.dec), c.want) << "format " << c.fmt;
  }
}

TEST(DateTimeText, FormatOutsideRangeIsFormatZero) {
  const NewsMoment ex = at(1988, 12, 3, 16, 30, 57, 89);
  // The values just below and just above 0 to 5, and one far outside.
  for (int fmt : {-1, 6, 1000}) {
    EXPECT_EQ(DATETEXTOF(fmt, ex), DATETEXTOF(0, ex));
    EXPECT_EQ(TIMETEXTOF(fmt, ex, ':', '.'), TIMETEXTOF(0, ex, ':', '.'));
  }
}

TEST(DateTimeText, PresentMomentFitsItsFields) {
  // The clock's texts must fit Fmt_Date (20) and Time (11) in every format.
  for (int fmt = 0; fmt <= 5; ++fmt) {
    const std::string d = DATETEXT(fmt);
    const std::string t = TIMETEXT(fmt);
    EXPECT_FALSE(d.empty());
    EXPECT_LE(d.size(), 18u);
    EXPECT_FALSE(t.empty());
    EXPECT_LE(t.size(), 11u);
  }
  const NewsMoment now = NEWSNOW();
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.hundredths, 0);
  // A value of 100 would need a third digit and make the longest time text 12 characters instead
  // of 11.
  EXPECT_LE(now.hundredths, 99);
}

// The separator is the single character between hour and minute. Where there is none, as in "%T"
// or "%H%M", or more than one, as in "%H h %M", the colon is used.
TEST(DateTimeText, SeparatorOfLocaleTimeFormat) {
  const struct {
    const char* fmt;
    char want;
  } cases[] = {
      {"%H:%M:%S", ':'}, {"%H.%M.%S", '.'}, {"%I:%M:%S %p", ':'}, {"%k.%M", '.'},
      {"%OH,%OM", ','},  {"%T", ':'},       {"%r", ':'},          {"", ':'},
      {"%H", ':'},       {"%H%M", ':'},     {"um %H h %M", ':'},
      // A separator of several bytes (UTF-8) has no place in the one
      // character between the numbers.
      {"%H\u6642%M\u5206%S\u79d2", ':'}, {"%H\u00b7%M", ':'},
  };
  for (const auto& c : cases) EXPECT_EQ(TIMESEPARATOROF(c.fmt), c.want) << c.fmt;
  EXPECT_EQ(TIMESEPARATOROF(nullptr), ':');
}

TEST(DateTimeText, PresentTextsUseTheLocaleSigns) {
  const std::string t = TIMETEXT(0);
  // The size is settled first because the fixed places below depend on it: in 16:30:57.89 the
  // separators are at 2 and 5, the decimal sign at 8.
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[2], TIMESEPARATOR());
  EXPECT_EQ(t[5], TIMESEPARATOR());
  EXPECT_EQ(t[8], DECIMALSIGN());
}

}  // namespace
