// DIE: KVINTAKE's fatal database error routine.
#pragma once

// Prints "<message> TFile Error <TfErr>" and a line end on standard output,
// appends the same line to database.err, closes every open table, memo
// file and index so that the items already imported stay, and ends the
// program with exit code 1.
[[noreturn]] void DIE(const char* message);
