// The data directory's lock, KORVELAN.LCK. Internal to db/.
//
// An exclusive flock on the data directory and on the lock file: the kernel
// drops them when the holder dies, so a lock is never left behind by a
// crash. The file itself stays (empty), means nothing by existing, and is
// never removed by the programs; one removed by hand while a program holds
// it lets no second program in (the directory stays locked), and a lock
// taken on a file that lost its name meanwhile is taken again on the file
// there now.
#pragma once

#include <string>

inline constexpr const char* TF_LOCK_NAME = "KORVELAN.LCK";

// Takes the lock of dir, trying again for up to waitMs. Returns the lock's
// descriptor, or -1 with TfErr TFE_SESSION_BUSY (held elsewhere all along)
// or TFE_SESSION_LOCKFILE (the lock file cannot be opened), or TFE_LKIND
// (something not a regular file has its name).
int tfLockTake(const std::string& dir, int waitMs);

// Releases a lock taken by tfLockTake.
void tfLockRelease(int fd);
