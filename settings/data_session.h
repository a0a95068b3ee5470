// Korvelan's sessions on the data files: every stored change of a screen
// runs inside one (db/tfsession.h), so that it reaches the files whole and
// never while another program is changing them.
#pragma once

#include <functional>

// Shown when another program (kvintake, a second Korvelan) holds the files.
inline constexpr const char* MSG_FILES_IN_USE = "The news files are in use by another program";

// Shown when the lock file cannot be made: the data directory is read-only
// for this user (or on a read-only file system).
inline constexpr const char* MSG_DIR_NOT_WRITABLE =
    "Cannot store: the data directory is not writable (KORVELAN.LCK)";

// Begins a session in the current directory. When another program holds the
// files past the wait, shows MSG_FILES_IN_USE in an error box and returns
// false, nothing touched: the caller goes back to where the operator was;
// the same with MSG_DIR_NOT_WRITABLE when the lock file cannot be made. Any
// other failure (a damaged journal left behind) is fatal.
bool BEGINSTORE();

// BEGINSTORE without the error box, for callers that report the busy files
// their own way (the batch export).
bool TRYSTORE();

// Commits the session begun by BEGINSTORE; a failure is fatal (the session's
// changes are rolled back on the way out). whileLocked as TFSCOMMIT's.
void ENDSTORE(const std::function<void()>& whileLocked = {});
