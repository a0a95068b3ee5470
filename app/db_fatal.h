// Korvelan's fatal database error routine.
//
// Every database failure in Korvelan ends here: the program installs it as
// the routine of TFFATAL (db/tffatal.h), which the screens call. The routine first closes
// every open table, memo file and index (best effort): an unfinished session
// is rolled back, so what earlier operations stored stays as it was; then
// it shows the error box, writes the log line to
// database.err and ends the program with exit code 1.
//
// The error box: 5 rows by 40 columns, centred, error box type and colours;
// in the sample text colour "*** Error ***" at row 0, the message at row 1,
// " [TfErr = <code>]" at row 2, all at column 1. It stays for a key press or
// at most 15 clock ticks.
#pragma once

#include <cstdint>

// Ends the program after a database failure; message names what failed.
// TfErr is taken as it stands when called. Never returns.
[[noreturn]] void DBFATAL(const char* message);

// The box alone: draws it with the given code, waits for a key or 15 ticks,
// closes it. Needs a started screen; does nothing without one.
void DBFATALBOX(const char* message, int16_t err);
