#include "settings/switch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "db/tffatal.h"
#include "db/tfile.h"
#include "db/tflkind.h"

namespace {

bool writeAll(int fd, const char* p, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool SWITCHON(const char* fileName) {
  const std::string name = TFLFINDNAME(fileName);
  if (name.empty()) return false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | TF_OPEN_NOWAIT);
  if (fd < 0) return false;
  // A fifo or a device under the name: the program ends, naming it.
  if (!TFLREGULAR(fd, name.c_str())) {
    ::close(fd);
    TFFATAL("Switch file open failure");
  }
  char first = 0;
  ssize_t n;
  do {
    n = ::read(fd, &first, 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  return n == 1 && (first == 'Y' || first == 'y');
}

bool WRITESWITCH(const char* fileName, bool on) {
  std::string name = TFLFINDNAME(fileName);
  if (name.empty()) name = fileName;
  // A fresh file takes the old one's place, so a write that fails half-way
  // leaves the stored switch as it was.
  std::string temp = "." + name + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  ::fchmod(fd, 0644);
  const char* line = on ? "Y\r\n" : "N\r\n";
  bool ok = writeAll(fd, line, 3);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), name.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}
