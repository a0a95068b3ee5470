// Date values: TFDATE2CHR, TFCHR2DATE.
//
// A date value is the Julian day number of the Gregorian date
// (1 January 2000 = 2451545); 0 means no date. Texts are month/day/year.
#include <cstdio>
#include <string>

#include "db/tfile.h"

std::string TFDATE2CHR(int32_t value) {
  if (value == 0) return "  /  /     ";
  // Inverse of the day count in TFCHR2DATE, in 64 bits so no value overflows.
  int64_t j = static_cast<int64_t>(value) - 1721119;
  int64_t y = (4 * j - 1) / 146097;
  j = 4 * j - 1 - 146097 * y;
  int64_t d = j / 4;
  j = (4 * d + 3) / 1461;
  d = 4 * d + 3 - 1461 * j;
  d = (d + 4) / 4;
  int64_t m = (5 * d - 3) / 153;
  d = 5 * d - 3 - 153 * m;
  d = (d + 5) / 5;
  y = 100 * y + j;
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    ++y;
  }
  char text[48];
  snprintf(text, sizeof text, "%02ld/%02ld/%04ld", static_cast<long>(m), static_cast<long>(d),
           static_cast<long>(y));
  return text;
}

int32_t TFCHR2DATE(const char* text) {
  int month = 0, day = 0, year = 0;
  // Blank dates ("  /  /  ", "  /  /    ") give no three numbers: no date.
  if (!text || sscanf(text, "%d/%d/%d", &month, &day, &year) != 3) return 0;
  int64_t m, y;
  if (month > 2) {
    m = month - 3;
    y = year;
  } else {
    m = month + 9;
    y = static_cast<int64_t>(year) - 1;
  }
  int64_t c = y / 100;
  int64_t a = y - 100 * c;
  int64_t v = 146097 * c / 4 + 1461 * a / 4 + (153 * m + 2) / 5 + day + 1721119;
  return static_cast<int32_t>(v);
}
