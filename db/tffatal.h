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

// The table ("NEWSTEXT", "KORVELAN") the failure about to be reported
// concerns, so that the routine can name its file, the system's reason and
// the remedy (TFWHYTEXT, db/tfwhy.h); nullptr when not known. Set just
// before the routine is called; it stays until set again.
void TFFATALTABLE(const char* table);
const char* TFFATALTABLENOW();

// Called by TFFATAL before the routine: what must be saved before the
// program ends (the text the operator typed). nullptr: nothing.
void TFFATALBEFORE(void (*save)());
// A line the fatal routines print after the explanation ("Your text is kept
// in ..."); nullptr: none. The text is copied.
void TFFATALNOTE(const char* note);
const char* TFFATALNOTENOW();

// TFFATALTABLE(table), then TFFATAL(message).
[[noreturn]] void TFFATALIN(const char* table, const char* message);
