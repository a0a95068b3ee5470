// TFLOPEN, TFLCLOSE: open an existing plain file, close one.
//
// Files brought over from DOS carry names in any letter case: when the exact
// name does not exist, a name of the same directory that matches without
// regard to case is used (the first such name in byte order, so that the
// choice is repeatable). A name that is not a regular file is refused
// (db/tflkind.h).
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>

#include <cerrno>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tflkind.h"
#include "db/tfpager.h"
#include "db/tfsys.h"
#include "os/file.h"

namespace {

int openExact(const char* name) { return os::open(name, O_RDWR | TF_OPEN_NOWAIT).release(); }

}  // namespace

int TFLOPEN(const char* name) {
  if (!name || !*name) {
    TfErr = TFE_LOPEN;
    return -1;
  }
  std::string opened = name;
  int fd = openExact(name);
  if (fd < 0 && errno == ENOENT) {
    const std::string other = TFLFINDNAME(name);
    if (!other.empty() && other != name) {
      fd = openExact(other.c_str());
      opened = other;
    }
  }
  if (fd < 0) {
    TfErr = TFE_LOPEN;
    return -1;
  }
  if (!TFLREGULAR(fd, opened.c_str())) {
    os::close(fd);
    return -1;
  }
  TFLPOSSET(fd, 0);
  TFLNAMESET(fd, opened.c_str());
  return fd;
}

int16_t TFLCLOSE(int fd) {
  // What the session holds back for the file reaches it first; the handle
  // is released either way.
  const bool flushed = tfPager().release(fd);
  TFLPOSFORGET(fd);
  TFLNAMESET(fd, "");
  // A close interrupted by a signal has still released the handle on Linux.
  if (fd < 0 || (os::close(fd) != 0 && errno != EINTR) || !flushed) {
    tfPager().fail(TFE_LCLOSE);
    TfErr = TFE_LCLOSE;
    return -1;
  }
  return 0;
}
