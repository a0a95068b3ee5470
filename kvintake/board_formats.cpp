#include "kvintake/board_formats.h"

#include <fcntl.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "db/tfile.h"
#include "os/file.h"
#include "settings/options.h"

BoardFormats BOARDFORMATS() {
  BoardFormats f;
  const std::string name = TFLFINDNAME(OptionsFileName);
  if (name.empty()) return f;
  const os::Fd fd = os::open(name.c_str(), O_RDONLY);
  if (!fd) return f;
  BoardOptionsT o;
  std::memset(&o, 0, sizeof o);
  const ssize_t n = os::readAll(fd.get(), &o, sizeof o);
  // A file that cannot be read counts as missing, as Korvelan reads it.
  if (n >= static_cast<ssize_t>(offsetof(BoardOptionsT, Time_Fmt) + 2)) {
    f.date = o.Date_Fmt;
    f.time = o.Time_Fmt;
  }
  return f;
}
