// How many items a conference's bulletins hold, kept in a file of its own
// beside KORVELAN.OPT (as the web switch is) so that the options file and
// the tables keep their bytes. Older items stay stored and included; they
// are only left out of the bulletins, the page and the feed.
//
// KORVELAN.LIM in the data directory, text, lines ended by LF or CR LF:
//   all N 20     the board: at most the newest 20 items (by sequence number)
//   all D 30     the board: the items dated within the last 30 days
//   7 N 5        conference 7: its own limit, over the board's
//   9 off        conference 9: every item, whatever the board's limit
// Words are separated by blanks or tabs, letters in any case; an empty line
// or one that starts with "#" says nothing. A later line for the same
// conference (or "all") replaces an earlier one. A missing file is no
// limit anywhere: boards that never made one export as they always did. The
// name is found without regard to letter case, as KORVELAN.OPT is.
#pragma once

#include <string>

inline constexpr const char* NewsLimitFileName = "KORVELAN.LIM";

struct NewsLimit {
  enum Kind { All, Newest, Days };
  Kind kind = All;
  int count = 0;  // items (Newest) or days (Days), at least 1
  bool operator==(const NewsLimit&) const = default;
};

// The limit of conference conf: its own line, else the board's, else All.
// Read from the current directory each time, so the batch export and a
// running Korvelan agree. False, with error naming the file, the line and
// the remedy, when the file cannot be read or a line is not understood.
bool NEWSLIMITFOR(int conf, NewsLimit& limit, std::string& error);
