// The database error log, database.err in the current directory.
//
// One line per fatal database error: the caller's message, " TFile Error ",
// the code in decimal, CR LF. Lines are appended; the file is never
// truncated. Both programs' fatal routines write through here.
#pragma once

#include <cstdint>

// Appends "<message> TFile Error <err>" CR LF to database.err, creating it
// when missing. A log that cannot be opened or written is ignored.
void TFLOGERROR(const char* message, int16_t err);

// The log line itself, without writing it (also printed by KVINTAKE).
// Returns the number of characters placed, at most size - 1; NUL-terminated.
int TFERRLINE(char* out, int size, const char* message, int16_t err);
