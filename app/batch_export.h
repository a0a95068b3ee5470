// korvelan --export: the export of conferences without a terminal or screen,
// for a board's nightly event or cron.
//
// Each conference goes through the same export as the Export menu, with
// every item included (F10 on the first page). One line per conference on
// standard output, errors on standard error:
//   conference 7: 12 items -> /srv/bbs/news/NEWS.ANS, NEWS.ASC
//   conference 9: no items, bulletins left as they are
#pragma once

#include <string>
#include <vector>

#include "db/tfexit.h"

inline constexpr int kBatchOk = kExitOk;
inline constexpr int kBatchFailed = kExitPartial;  // a conference asked for was not exported
inline constexpr int kBatchBusy = kExitBusy;       // another program held the news files
inline constexpr int kBatchNoBoard = kExitNoDir;   // the directory holds no conference table

// targets: conference numbers as text, or "all" (every conference of the
// table in number order). Returns the exit code; a database failure ends
// the program with code 1 through the fatal database error routine.
int BATCHEXPORT(const std::vector<std::string>& targets);
