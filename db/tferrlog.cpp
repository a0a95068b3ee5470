#include "db/tferrlog.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "db/tfile.h"
#include "os/file.h"

namespace {

// The whole line, whatever the message length: a long message is never cut
// into a half line nor written past a buffer.
std::string logLine(const char* message, int16_t err) {
  std::string line = message ? message : "";
  char tail[32];
  std::snprintf(tail, sizeof tail, " TFile Error %d\r\n", static_cast<int>(err));
  line += tail;
  return line;
}

constexpr const char* kLogName = "database.err";

// The log's name in the current directory: the exact name, else a file
// whose name matches without regard to letter case (DATABASE.ERR brought
// over from DOS), else the exact name, to be created.
std::string logName() {
  const std::string found = TFLFINDNAME(kLogName);
  return found.empty() ? kLogName : found;
}

}  // namespace

int TFERRLINE(char* out, int size, const char* message, int16_t err) {
  if (!out || size <= 0) return 0;
  std::string line = logLine(message, err);
  int n = static_cast<int>(line.size());
  if (n > size - 1) n = size - 1;
  line.copy(out, static_cast<size_t>(n));
  out[n] = '\0';
  return n;
}

void TFLOGERROR(const char* message, int16_t err) {
  std::string line = logLine(message, err);
  const std::string name = logName();
  // A log that is no regular file (a fifo nobody reads) is passed over.
  const os::Fd fd = os::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK, 0666);
  if (!fd) return;
  struct stat st {};
  if (os::stat(fd.get(), st) != 0 || !S_ISREG(st.st_mode)) return;
  os::writeAll(fd.get(), line.data(), line.size());  // nothing more can be done for a log
}
