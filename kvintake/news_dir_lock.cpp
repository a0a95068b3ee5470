#include "kvintake/news_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

NewsDirLock::NewsDirLock(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int rc;
  do rc = ::flock(fd, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return;
  }
  fd_ = fd;
}

NewsDirLock::~NewsDirLock() {
  if (fd_ >= 0) ::close(fd_);
}
