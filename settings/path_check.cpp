#include "settings/path_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

HomeDir::HomeDir() {
  fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf)) path_ = buf;
}

HomeDir::~HomeDir() {
  if (fd_ >= 0) ::close(fd_);
}

bool HomeDir::restore() const {
  if (fd_ >= 0 && ::fchdir(fd_) == 0) return true;
  return !path_.empty() && ::chdir(path_.c_str()) == 0;
}

bool NEWSPATHEXISTS(char* path, const HomeDir& home) {
  size_t n = std::strlen(path);
  while (n > 0 && path[n - 1] == ' ') path[--n] = '\0';
  if (n > 1 && path[n - 1] == '/') path[--n] = '\0';
  bool ok = n > 0 && ::chdir(path) == 0;
  home.restore();
  return ok;
}
