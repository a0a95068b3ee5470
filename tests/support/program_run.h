// Running a built program from a shell command line without a terminal, and
// taking a snapshot of a directory tree to show what a run changed.
#pragma once

#include <map>
#include <string>

#include "tests/support/file_bytes.h"

namespace kvtest {

struct RunResult {
  int code = -1;  // exit code; -1 when the command did not exit normally
  std::string out, err;
};

// Runs `command` with sh in a new session (no controlling terminal), standard
// input from /dev/null, capturing standard output and error.
RunResult runCommand(const std::string& command);

// Every file under dir (relative names, "/" for subdirectories) with its bytes.
std::map<std::string, Bytes> treeSnapshot(const std::string& dir);

}  // namespace kvtest
