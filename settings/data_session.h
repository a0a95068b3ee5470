// Korvelan's sessions on the data files: every stored change of a screen
// runs inside one (db/tfsession.h), so that it reaches the files whole and
// never while another program is changing them.
#pragma once

// Shown when another program (kvintake, a second Korvelan) holds the files.
inline constexpr const char* MSG_FILES_IN_USE = "The news files are in use by another program";

// Begins a session in the current directory. When another program holds the
// files past the wait, shows MSG_FILES_IN_USE in an error box and returns
// false, nothing touched: the caller goes back to where the operator was. Any
// other failure (a damaged journal left behind) is fatal.
bool BEGINSTORE();

// BEGINSTORE without the error box, for callers that report the busy files
// their own way (the batch export).
bool TRYSTORE();

// Commits the session begun by BEGINSTORE; a failure is fatal (the session's
// changes are rolled back on the way out).
void ENDSTORE();
