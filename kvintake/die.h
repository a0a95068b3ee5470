// DIE: KVINTAKE's fatal database error routine.
#pragma once

class ReadAhead;

// Closes every open table, memo file and index (best effort) so that the
// run's session is rolled back, then prints "kvintake: <message> TFile
// Error <TfErr>" and under it the file, the system's reason and the remedy
// (TFWHYTEXT, for the table TFFATALTABLE named) on standard error, appends
// the line to database.err, and ends the program with exit code 1.
[[noreturn]] void DIE(const char* message);

// A news file that opened but could not be read: prints "kvintake: cannot
// read PATH: <reason>; nothing imported" on standard error, rolls the run
// back as DIE does, and ends the program with exit code 1.
[[noreturn]] void DIEREADING(const char* path, int err);

// While it lives, DIE and DIEREADING stop the run's read-ahead first: no
// file is read behind the program's back while it rolls the run back and
// ends. The fatal routine is called with no run at hand, so the run names
// what it must stop here, for as long as that runs.
class StoppedByDie {
 public:
  explicit StoppedByDie(ReadAhead* ahead);
  ~StoppedByDie();
  StoppedByDie(const StoppedByDie&) = delete;
  StoppedByDie& operator=(const StoppedByDie&) = delete;

 private:
  ReadAhead* outer_;
};
