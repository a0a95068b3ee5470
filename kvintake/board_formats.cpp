#include "kvintake/board_formats.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "db/tfile.h"
#include "settings/options.h"

BoardFormats BOARDFORMATS() {
  BoardFormats f;
  const std::string name = TFLFINDNAME(OptionsFileName);
  if (name.empty()) return f;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return f;
  BoardOptionsT o;
  std::memset(&o, 0, sizeof o);
  ssize_t n;
  do {
    n = ::read(fd, &o, sizeof o);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  // A file that cannot be read counts as missing, as Korvelan reads it.
  if (n >= static_cast<ssize_t>(offsetof(BoardOptionsT, Time_Fmt) + 2)) {
    f.date = o.Date_Fmt;
    f.time = o.Time_Fmt;
  }
  return f;
}
