// Running a real program of the build killed at one of its file changes
// (support/kill_after.cpp preloaded), and saving and restoring the files of
// a directory around each run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace kvtest {

struct CrashRun {
  bool killed = false;  // ended by SIGKILL
  int code = -1;        // exit code otherwise
};

// Runs argv[0] (a path) in the current directory with stdin from /dev/null
// and its output to files; killAt > 0 kills it before its killAt-th file
// change, killAt == 0 only counts them (into *count).
CrashRun runKilled(const std::vector<std::string>& argv, long killAt, long* count = nullptr);

// A run with one of its file I/O calls failed (support/io_fault.cpp).
struct FaultRun {
  int code = -1;       // exit code, -1 when it did not exit normally
  std::string output;  // what it wrote to standard output and error
  std::string fault;   // the call that failed and its file: "fsync /tmp/d"
  long peakKb = 0;     // the most memory it held (resident), in KiB
};

// Runs argv[0] in the current directory with stdin from /dev/null, making
// its faultAt-th file I/O call fail with errno err; faultAt == 0 fails none
// and counts the calls into *count.
FaultRun runFaulted(const std::vector<std::string>& argv, long faultAt, int err,
                    long* count = nullptr);

// Every regular file of the current directory, by name.
using DirFiles = std::map<std::string, Bytes>;
DirFiles saveDir();
// Makes the current directory hold exactly these files.
void restoreDir(const DirFiles& files);

// Kill points spread over 1..total: every one of the first and last `edge`
// calls, and `spread` more evenly between.
std::vector<long> killPoints(long total, long edge, long spread);

}  // namespace kvtest
