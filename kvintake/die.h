// DIE: KVINTAKE's fatal database error routine.
#pragma once

// Closes every open table, memo file and index (best effort) so that the
// items already imported stay, then prints "<message> TFile Error <TfErr>"
// and a line end on standard output, appends the same line to
// database.err, and ends the program with exit code 1.
[[noreturn]] void DIE(const char* message);
