// What a whole read of the news table found out, kept so that the next
// export and the next open need not read the whole table again while it is
// the same: that every live record's numbers are right-justified, which live
// records have Include false, and how many live records each Conf_Nbr has.
//
// Kept as the extended attribute user.korvelan.summary of NEWSTEXT.ndx
// (never in a data file's bytes), for the table file as it was when it was
// kept: its device, inode, size, modification and change times. Any write to
// NEWSTEXT.dbf, ours or another program's, changes its change time, and the
// summary no longer applies; so does a copy of the file. A file system that
// keeps no such attributes keeps no summary, and every open reads the table.
//
// Attribute bytes, little-endian:
//    0   8  "KVNSUM01"
//    8  56  table file: st_dev, st_ino, st_size, st_mtim sec, nsec,
//           st_ctim sec, nsec (8 bytes each)
//   64   4  R, runs of records with Include false; R times the first record
//           number of the run and its length, 4 bytes each, ascending
//    .   4  C, conference texts; C times 4 bytes of Conf_Nbr and a count of 4
//    .   4  FNV-1a of every byte before it
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

struct NewsSummary {
  std::vector<int32_t> excluded;                   // live records with Include false, ascending
  std::map<std::array<char, 4>, int32_t> perConf;  // live records by Conf_Nbr bytes

  // Live records whose Conf_Nbr is the 4 bytes at conf.
  int32_t liveOf(const char* conf) const;
  void countLive(const char* conf);
};

// The attribute's longest form: summaries that would be longer are not kept.
inline constexpr size_t kNewsSummaryMax = 3500;

// The summary kept for NEWSTEXT.dbf as it is now in the current directory:
// true with it in `out` when there is one that applies.
bool NEWSSUMMARYFOR(NewsSummary& out);

// Keeps `s` as the summary of NEWSTEXT.dbf as it is now, when it fits;
// false when it was not kept (nothing else depends on it).
bool NEWSSUMMARYKEEP(const NewsSummary& s);
