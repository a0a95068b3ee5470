#include "kvcheck/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "db/tfile.h"
#include "os/file.h"

namespace kvc {

namespace {

// Reads up to want bytes from the start; false with f.error on a failure.
bool readFrom(int fd, DataFile& f, std::size_t want) {
  f.bytes.resize(want);
  // Short when the file was cut while we read: what is there is checked.
  const ssize_t n = os::readAt(fd, 0, f.bytes.data(), f.bytes.size());
  if (n < 0) {
    f.error = std::strerror(errno);
    return false;
  }
  f.bytes.resize(static_cast<std::size_t>(n));
  return true;
}

}  // namespace

DataFile READDATAFILE(const char* base, const char* ext, const DataExtent& extent) {
  DataFile f;
  f.name = std::string(base) + "." + ext;
  // Without waiting: a fifo planted under the name is found and named below.
  os::Fd fd = os::open(f.name.c_str(), O_RDONLY | O_NONBLOCK);
  if (!fd && errno == ENOENT) {
    const std::string other = TFLFINDNAME(f.name.c_str());
    if (other.empty() || other == f.name) return f;
    f.name = other;
    fd = os::open(f.name.c_str(), O_RDONLY | O_NONBLOCK);
  }
  f.present = true;
  if (!fd) {
    f.error = std::strerror(errno);
    return f;
  }
  struct stat st {};
  if (os::stat(fd.get(), st) != 0 || !S_ISREG(st.st_mode)) {
    f.error = S_ISDIR(st.st_mode) ? "is a directory" : "not a plain file";
    return f;
  }
  f.size = static_cast<uint64_t>(st.st_size);
  uint64_t want = f.size;
  if (extent) {
    if (!readFrom(fd.get(), f, std::min<std::size_t>(kDataHead, static_cast<std::size_t>(f.size))))
      return f;
    const uint64_t said = extent(f.bytes);
    if (said < UINT64_MAX) want = std::min(want, said + 1);
  }
  if (want > SIZE_MAX / 2 || !readFrom(fd.get(), f, static_cast<std::size_t>(want))) {
    if (f.error.empty()) f.error = std::strerror(EFBIG);
    return f;
  }
  f.readable = true;
  return f;
}

std::string QUOTED(const char* bytes, std::size_t len) {
  std::string out = "\"";
  for (std::size_t i = 0; i < len && bytes[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace kvc
