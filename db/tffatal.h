// The end of a program after a database failure. Each program's main
// installs how it ends (Korvelan shows its error box), so that the layers
// above the database can end it without knowing the program they are in.
#pragma once

// The installed routine: shows or prints the message with TfErr, closes
// what is open and ends the program.
using TfFatalRoutine = void (*)(const char* message);

// Installs the routine TFFATAL calls; nullptr puts the plain one back.
void TFSETFATAL(TfFatalRoutine routine);

// Ends the program after a database failure; message names what failed,
// TfErr is taken as it stands. Calls the installed routine; without one
// (or should it return) every open file is closed, which rolls back an
// unfinished session, the log line goes to database.err and to standard
// error, and the exit code is 1.
[[noreturn]] void TFFATAL(const char* message);
