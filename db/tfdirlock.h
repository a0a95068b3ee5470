// Locks on directories themselves (flock on the directory), one owner for
// the process: the data lock (db/tflock.h) holds the data directory so, and
// kvintake holds its news directory so. A directory this process has locked
// already is not locked a second time (that would wait on itself): the lock
// is shared and released with its last holder.
#pragma once

#include <string>

// Locks `dir`, waiting for as long as another process holds it when `wait`,
// else trying once. Returns a handle (>= 0), or -1 with errno: EWOULDBLOCK
// when held elsewhere, another code when the directory cannot be opened or
// its file system cannot lock it.
int TFDIRLOCK(const std::string& dir, bool wait);

// Releases a handle TFDIRLOCK gave.
void TFDIRUNLOCK(int handle);
