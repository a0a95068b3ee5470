// DIE: KVINTAKE's fatal database error routine.
#pragma once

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
