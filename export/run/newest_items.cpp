/*
 * Decides record by record whether a news item falls within a limit by count or by age. The
 * constructor turns a limit in days into the oldest day number let in, and keep() compares each
 * record's date with it. For a count, keep() tallies what it has let in, so the order and number
 * of calls matter.
 */
#include "export/run/newest_items.h"

#include <string_view>

#include "export/web/feed_time.h"
#include "text/slot_text.h"

long DAYNUMBER(int year, int month, int day) {
  // The civil calendar counted in eras of 400 years from March.
  const long y = year - (month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // March counts as month 0, which puts the leap day last: 1 March gives 0, 1 January 306.
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The last number makes 1970-01-01 day 0: era 4 and doe 135080 give 584388 + 135080 - 719468 =
  // 0.
  return era * 146097 + doe - 719468;
}

NewestItems::NewestItems(const NewsLimit& limit, const NewsMoment& today, int dateFmt)
    : limit_(limit), dateFmt_(dateFmt) {
  if (limit_.kind == NewsLimit::Days)
    firstDay_ = DAYNUMBER(today.year, today.month, today.day) - (limit_.count - 1);
}

bool NewestItems::keep(const NewsRecT& rec) {
  switch (limit_.kind) {
    case NewsLimit::All:
      return true;
    case NewsLimit::Newest:
      if (kept_ >= limit_.count) return false;
      ++kept_;
      return true;
    case NewsLimit::Days: {
      const std::string_view date = TRIMBLANKS(SLOTTEXT(rec.FmtDate, sizeof rec.FmtDate));
      const std::string_view time = TRIMBLANKS(SLOTTEXT(rec.Time, sizeof rec.Time));
      const auto at = FEEDMOMENT(date, time, dateFmt_);
      return !at || DAYNUMBER(at->year, at->month, at->day) >= firstDay_;
    }
  }
  return true;
}
