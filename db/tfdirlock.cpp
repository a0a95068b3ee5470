// TFDIRLOCK, TFDIRUNLOCK: directory locks shared within the process.
#include "db/tfdirlock.h"
#include "os/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace {

struct Held {
  // Device and inode together identify the directory, so "." and its absolute path find the same
  // entry.
  dev_t dev;
  ino_t ino;
  int fd;    // the locked descriptor, also the handle
  int uses;
};

std::mutex mu;
std::vector<Held>& held() {
  static std::vector<Held> h;
  return h;
}

}  // namespace

int TFDIRLOCK(const std::string& dir, bool wait) {
  os::Fd fd = os::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (!fd) return -1;
  struct stat st {};
  if (os::stat(fd.get(), st) != 0) {
    // Closing may change errno, which the caller reads for the reason, so it is kept across the
    // close.
    const int e = errno;
    fd.close();
    errno = e;
    return -1;
  }
  {
    const std::lock_guard<std::mutex> lock(mu);
    for (Held& h : held())
      if (h.dev == st.st_dev && h.ino == st.st_ino) {
        ++h.uses;
        return h.fd;
      }
  }
  // The mutex is not held here, so a long wait does not keep other threads from releasing their
  // handles.
  int rc;
  do rc = ::flock(fd.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int e = errno;
    fd.close();
    errno = e;
    return -1;
  }
  const std::lock_guard<std::mutex> lock(mu);
  held().push_back({st.st_dev, st.st_ino, fd.get(), 1});
  return fd.release();
}

void TFDIRUNLOCK(int handle) {
  if (handle < 0) return;
  const std::lock_guard<std::mutex> lock(mu);
  auto& h = held();
  for (auto it = h.begin(); it != h.end(); ++it) {
    if (it->fd != handle) continue;
    // Two locks of one directory share a handle with uses 2: the first unlock leaves 1 and the
    // flock stays, the second closes the descriptor.
    if (--it->uses == 0) {
      os::close(it->fd);  // releases the flock
      h.erase(it);
    }
    return;
  }
}
