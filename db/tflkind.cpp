// TFLREGULAR, TFERRDETAIL: refusing data files that are not regular files.
#include "db/tflkind.h"

#include <sys/stat.h>
#include <unistd.h>

#include "db/tferr.h"
#include "db/tfile.h"
#include "os/file.h"

namespace {

// Each refusal overwrites this and a later success does not clear it, so it means something only
// while TfErr is TFE_LKIND.
std::string detail;  // for the last TFE_LKIND

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

bool TFLREGULAR(int fd, const char* name) {
  struct stat st {};
  // A failed stat is refused just like a wrong kind of file.
  if (os::stat(fd, st) == 0 && S_ISREG(st.st_mode)) {
    const int flags = ::fcntl(fd, F_GETFL);
    // Masks out O_NONBLOCK alone, so the other status flags stay as opened; a failing fcntl does
    // not refuse the file.
    if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
  }
  TFLREFUSE(name, st.st_mode);
  return false;
}

void TFLREFUSE(const char* name, unsigned mode) {
  // A null name becomes empty text; a fifo named X gives "X: a fifo, not the board's file; ...".
  detail = std::string(name ? name : "") + ": " + kindOf(static_cast<mode_t>(mode)) +
           ", not the board's file; nothing was read or written. Remove it and put the "
           "board's file back (or restore it from a backup)";
  TfErr = TFE_LKIND;
}

std::string TFERRDETAIL() { return detail; }
