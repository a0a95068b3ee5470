// The lock of one news directory: two imports over the same directory run
// one after the other, the second finding what the first stored (and, with
// --done-dir, moved), so each file is stored once.
#pragma once

#include <string>

class NewsDirLock {
 public:
  // Takes an exclusive lock (flock) on the directory itself, waiting for
  // as long as another import holds it: an import never waits for a person,
  // so it ends. ok() false, with errno set, when the directory cannot be
  // opened or locked.
  //
  // The data directory is also locked so by every program for as long as it
  // works on the data files (db/tfdirlock.h), a person's screen among them:
  // for news files kept there, waitMs >= 0 bounds the wait, as the data
  // lock's own wait is bounded, and busy() then tells why ok() is false.
  NewsDirLock(const std::string& dir, int waitMs);
  ~NewsDirLock();
  NewsDirLock(const NewsDirLock&) = delete;
  NewsDirLock& operator=(const NewsDirLock&) = delete;

  bool ok() const { return fd_ >= 0; }
  bool busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};
