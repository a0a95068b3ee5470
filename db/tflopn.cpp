// TFLOPEN, TFLCLOSE: open an existing plain file, close one.
//
// Files brought over from DOS carry names in any letter case: when the exact
// name does not exist, a name of the same directory that matches without
// regard to case is used (the first such name in byte order, so that the
// choice is repeatable).
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfsys.h"

namespace {

int openExact(const char* name) {
  int fd;
  do {
    ++TfSysCalls;
    fd = open(name, O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The name in the same directory that matches `name` without regard to case.
bool findAnyCase(const char* name, std::string& found) {
  std::string path(name);
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return false;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  std::string best;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, base.c_str()) != 0) continue;
    if (!any || best > e->d_name) best = e->d_name;
    any = true;
  }
  closedir(d);
  if (!any) return false;
  found = slash == std::string::npos ? best : dir + best;
  return true;
}

}  // namespace

int TFLOPEN(const char* name) {
  if (!name || !*name) {
    TfErr = TFE_LOPEN;
    return -1;
  }
  std::string opened = name;
  int fd = openExact(name);
  if (fd < 0 && errno == ENOENT) {
    std::string other;
    if (findAnyCase(name, other)) {
      fd = openExact(other.c_str());
      opened = other;
    }
  }
  if (fd < 0) {
    TfErr = TFE_LOPEN;
    return -1;
  }
  TFLPOSSET(fd, 0);
  TFLNAMESET(fd, opened.c_str());
  return fd;
}

int16_t TFLCLOSE(int fd) {
  // What the session holds back for the file reaches it first; the handle
  // is released either way.
  const bool flushed = !TfSessionOpen || tfSessionFlush(fd);
  if (TfSessionOpen) tfSessionForget(fd);
  TFLPOSFORGET(fd);
  TFLNAMESET(fd, "");
  ++TfSysCalls;
  // A close interrupted by a signal has still released the handle on Linux.
  if (fd < 0 || (close(fd) != 0 && errno != EINTR) || !flushed) {
    TfErr = TFE_LCLOSE;
    return -1;
  }
  return 0;
}
