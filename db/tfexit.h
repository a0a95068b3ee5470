// The exit codes of korvelan, kvintake and kvcheck: one table for the
// three, so that a cron job or a board's event tells the same situation
// by the same number whichever program it ran. Each program's --help
// prints kExitTable as it stands and each manual page lists the same rows
// (tests/db/test_exit_codes.cpp holds them to it).
#pragma once

#include <string>

// Everything asked was done (kvcheck: the files are sound).
inline constexpr int kExitOk = 0;
// The run could not go on: a data file is damaged, or cannot be opened,
// read or written (named on standard error with the remedy; a database
// error is also logged in database.err). kvcheck: damage was found.
// korvelan: no terminal the screen can run on.
inline constexpr int kExitFailed = 1;
// Part of the work was not done and the rest was: kvintake refused or
// skipped news files; korvelan --export could not export a conference, or
// could not write a line to standard output.
inline constexpr int kExitPartial = 2;
// Another program held the data files past the five-second wait.
inline constexpr int kExitBusy = 3;
// A command line the program cannot take (EX_USAGE).
inline constexpr int kExitUsage = 64;
// The data directory (or kvintake's --from directory) cannot be used: it
// does not exist, is not a directory, cannot be entered or read, or the lock
// file cannot be made in it; korvelan --export also when it holds no
// conference table (EX_NOINPUT).
inline constexpr int kExitNoDir = 66;

struct ExitCodeRow {
  int code;
  const char* text;  // lines of at most 66 columns, each ending in '\n'
};

inline constexpr ExitCodeRow kExitTable[] = {
    {kExitOk, "everything asked was done (kvcheck: the files are sound)\n"},
    {kExitFailed,
     "a data file is damaged, or cannot be opened, read or written (the\n"
     "message names it and what to do); kvcheck: damage was found;\n"
     "korvelan: no terminal the screen can run on\n"},
    {kExitPartial,
     "part of the work was not done, the rest was: kvintake refused or\n"
     "skipped news files; korvelan --export could not export a\n"
     "conference or write a line to standard output\n"},
    {kExitBusy, "another program held the data files past the five-second wait\n"},
    {kExitUsage, "a command line the program cannot take\n"},
    {kExitNoDir,
     "the data directory (or --from) does not exist, cannot be entered\n"
     "or read, or is not writable; korvelan --export: it holds no\n"
     "conference table\n"},
};

// The table as --help prints it: a heading, then each code with its text,
// the text's further lines indented under its first.
inline std::string EXITCODEHELP() {
  std::string out = "Exit codes (the same in korvelan, kvintake and kvcheck):\n";
  for (const ExitCodeRow& row : kExitTable) {
    std::string code = std::to_string(row.code);
    bool first = true;
    for (const char* p = row.text; *p;) {
      const char* end = p;
      while (*end && *end != '\n') ++end;
      out += first ? "  " + code + std::string(6 - code.size(), ' ') : std::string(8, ' ');
      out.append(p, end);
      out += '\n';
      first = false;
      p = *end ? end + 1 : end;
    }
  }
  return out;
}
