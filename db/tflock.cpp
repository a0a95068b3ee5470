// Taking and releasing the data directory's lock.
#include "db/tflock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "db/tfdirlock.h"
#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tflkind.h"
#include "os/file.h"

namespace {

int openLockFile(const std::string& path) {
  os::Fd fd = os::open(path.c_str(), O_RDWR | O_CREAT | TF_OPEN_NOWAIT, 0666);
  if (!fd) {
    TfErr = TFE_SESSION_LOCKFILE;
    return -1;
  }
  if (!TFLREGULAR(fd.get(), path.c_str())) return -1;
  return fd.release();
}

// True when the locked file is still the one at path. A lock file removed
// (or replaced) by hand while another program held it leaves that program
// locking a file no name leads to; the next program would create a fresh
// one and lock it too, both changing the data at once.
bool stillAtPath(int fd, const std::string& path) {
  struct stat held {}, named {};
  return os::stat(fd, held) == 0 && os::statAt(AT_FDCWD, path.c_str(), named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The directory lock taken with each lock file descriptor handed out.
std::map<int, int>& dirLocks() {
  static std::map<int, int> held;
  return held;
}

}  // namespace

int tfLockTake(const std::string& dir, int waitMs) {
  const std::string d = dir.empty() ? std::string(".") : dir;
  const std::string path = d + "/" + TF_LOCK_NAME;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // The directory is locked first: it cannot be removed by hand while the
  // data files are in it, so a lock file deleted under a running program
  // does not let a second one in. (A file system that cannot lock a
  // directory leaves the lock file alone doing the work.)
  int dirLock = -1;
  bool dirHeld = false;
  int fd = -1;
  const auto giveUp = [&](int16_t err) {
    if (fd >= 0) os::close(fd);
    TFDIRUNLOCK(dirLock);
    TfErr = err;
    return -1;
  };
  for (;;) {
    bool busy = false;
    if (!dirHeld) {
      dirLock = TFDIRLOCK(d, false);
      if (dirLock >= 0) {
        dirHeld = true;
      } else if (errno == EWOULDBLOCK) {
        busy = true;
      } else if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) {
        return giveUp(TFE_SESSION_LOCKFILE);
      } else {
        dirHeld = true;  // no directory locks on this file system
      }
    }
    if (!busy) {
      if (fd < 0) {
        fd = openLockFile(path);
        if (fd < 0) return giveUp(TfErr);
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (stillAtPath(fd, path)) {
          dirLocks()[fd] = dirLock;
          return fd;
        }
        // The file locked is gone from its name: lock the one there now.
        os::close(fd);
        fd = -1;
        continue;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return giveUp(TFE_SESSION_LOCKFILE);
    }
    if (std::chrono::steady_clock::now() >= until) return giveUp(TFE_SESSION_BUSY);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void tfLockRelease(int fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  os::close(fd);
  const auto it = dirLocks().find(fd);
  if (it == dirLocks().end()) return;
  TFDIRUNLOCK(it->second);
  dirLocks().erase(it);
}
