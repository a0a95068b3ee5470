// A news item's date and time texts (news/date_time_text.h) read back into
// a moment, and that moment as an RFC 3339 time stamp for the feed.
//
// The date is read in the board's date format first, then in the other five
// (a format changed since, or an item imported with its own texts); the
// first that gives a real calendar date wins. Two-digit years are 1980 to
// 2079, as DOS dates are. The time is read in any of the six forms: hours,
// minutes, seconds and hundredths with any separator, an AM/PM or a/p
// suffix switching to the 12-hour clock; a time without a suffix is on the
// 24-hour clock. A time that cannot be read is midnight.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "news/date_time_text.h"

// The moment of the texts; nothing when the date cannot be read.
std::optional<NewsMoment> FEEDMOMENT(std::string_view date, std::string_view time, int dateFmt);

// The item's stamp for the feed: its moment, or, when its date cannot be
// read, the first moment of DOS dates (1980-01-01T00:00:00 local), the
// same at every export, so that a feed reader does not see it change.
std::string FEEDSTAMP(std::string_view date, std::string_view time, int dateFmt);

// "1988-12-03T16:30:57+01:00": the local time with the machine's offset
// from UTC at that moment (summer time included); hundredths, when the
// time has any, as a fraction of the second.
std::string RFC3339(const NewsMoment& t);
