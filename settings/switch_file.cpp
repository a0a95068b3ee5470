#include "settings/switch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "db/tffatal.h"
#include "db/tfile.h"
#include "db/tflkind.h"
#include "os/file.h"

bool SWITCHON(const char* fileName) {
  const std::string name = TFLFINDNAME(fileName);
  if (name.empty()) return false;
  os::Fd fd = os::open(name.c_str(), O_RDONLY | TF_OPEN_NOWAIT);
  if (!fd) return false;
  // A fifo or a device under the name: the program ends, naming it.
  if (!TFLREGULAR(fd.get(), name.c_str())) {
    fd.close();
    TFFATAL("Switch file open failure");
  }
  char first = 0;
  const ssize_t n = os::readAll(fd.get(), &first, 1);
  fd.close();
  return n == 1 && (first == 'Y' || first == 'y');
}

bool WRITESWITCH(const char* fileName, bool on) {
  std::string name = TFLFINDNAME(fileName);
  if (name.empty()) name = fileName;
  // A fresh file takes the old one's place, so a write that fails half-way
  // leaves the stored switch as it was.
  std::string temp = "." + name + ".XXXXXX";
  os::Fd fd(::mkstemp(temp.data()));
  if (!fd) return false;
  ::fchmod(fd.get(), 0644);
  const char* line = on ? "Y\r\n" : "N\r\n";
  bool ok = os::writeAll(fd.get(), line, 3) == 3;
  ok = os::fullSync(fd.get()) && ok;
  ok = fd.close() == 0 && ok;
  if (!ok || !os::rename(temp.c_str(), name.c_str())) {
    os::unlink(temp.c_str());
    return false;
  }
  return true;
}
