// The moment of a feed entry, from the two forms feeds write:
//
//   RFC 822 (RSS pubDate)   [Mon, ]4 Jan 2027 03:00[:00] +0100|GMT|UT|EST..
//                           two-digit years are 19xx from 50, else 20xx
//   RFC 3339 (Atom)         2027-01-04T03:00:00[.frac](Z|+01:00)
//                           a blank or "t" for "T", "z" for "Z"
//
// Seconds since 1970 UTC, or nothing when the text is neither.
#pragma once

#include <ctime>
#include <optional>
#include <string_view>

std::optional<std::time_t> FEEDTIME(std::string_view text);
