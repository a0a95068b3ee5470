// Taking and releasing the data directory's lock.
#include "db/tflock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "db/tferr.h"
#include "db/tfile.h"

int tfLockTake(const std::string& dir, int waitMs) {
  const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + TF_LOCK_NAME;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    TfErr = TFE_SESSION_LOCKFILE;
    return -1;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= until) {
      ::close(fd);
      TfErr = TFE_SESSION_BUSY;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
  TfErr = TFE_SESSION_LOCKFILE;
  return -1;
}

void tfLockRelease(int fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  ::close(fd);
}
