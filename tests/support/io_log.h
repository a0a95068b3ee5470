// The file changes a run made, as support/io_fault.cpp records them
// (KV_IO_LOG, KV_IO_DIR), and the states a power cut during the run can
// leave its directory in.
//
// The model, as the kernel promises and no more: a file's bytes are on the
// disk up to its last fsync or fdatasync; a name (created, removed,
// renamed) up to the last fsync of the directory. Anything later may have
// reached the disk or not, in any order, a write in whole 512-byte sectors
// or some of them. At each sync the run made (and at its end), the states
// taken are: nothing unsynced kept; everything kept; prefixes of the
// unsynced changes (up to a bound); and random subsets: each name or length
// change kept or lost, each 512-byte sector the unsynced writes touch as
// after none, some or all of the writes to it in their order (a sector is
// written whole: it never holds a later write's bytes without an earlier
// one's). A fixed seed, so that a failure repeats.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/crash_run.h"

namespace kvtest {

struct IoOp {
  char kind = 0;  // C T W S D U R, as io_fault.cpp writes them
  std::string name, name2;
  int64_t at = 0;
  std::string data;
};

// The records of a log file.
std::vector<IoOp> readIoLog(const std::string& path);

struct CrashStates {
  std::vector<DirFiles> states;  // distinct states, each a whole directory
  long syncPoints = 0;           // the moments cut at
  long built = 0;                // states built before duplicates were dropped
};

// The states a power cut may leave `start` in while `ops` were being made:
// `prefixes` prefixes and `subsets` random subsets at each sync point.
CrashStates crashStates(const DirFiles& start, const std::vector<IoOp>& ops, int prefixes,
                        int subsets);

}  // namespace kvtest
