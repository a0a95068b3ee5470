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

// Every regular file of the current directory, by name.
using DirFiles = std::map<std::string, Bytes>;
DirFiles saveDir();
// Makes the current directory hold exactly these files.
void restoreDir(const DirFiles& files);

// Kill points spread over 1..total: every one of the first and last `edge`
// calls, and `spread` more evenly between.
std::vector<long> killPoints(long total, long edge, long spread);

}  // namespace kvtest
