// The data directory's lock, KORVELAN.LCK. Internal to db/.
//
// An exclusive flock on the lock file: the kernel drops it when the holder
// dies, so a lock is never left behind by a crash. The file itself stays
// (empty) and means nothing by existing.
#pragma once

#include <string>

inline constexpr const char* TF_LOCK_NAME = "KORVELAN.LCK";

// Takes the lock of dir, trying again for up to waitMs. Returns the lock's
// descriptor, or -1 with TfErr TFE_SESSION_BUSY (held elsewhere all along)
// or TFE_SESSION_LOCKFILE (the lock file cannot be opened).
int tfLockTake(const std::string& dir, int waitMs);

// Releases a lock taken by tfLockTake.
void tfLockRelease(int fd);
