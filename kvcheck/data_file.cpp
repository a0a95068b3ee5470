#include "kvcheck/data_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kvc {

namespace {

// The name of the directory entry that matches without regard to case, the
// first in byte order (the choice the layer makes); empty when none does.
std::string anyCase(const std::string& name) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return {};
  std::string best;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) != 0) continue;
    if (best.empty() || best > e->d_name) best = e->d_name;
  }
  ::closedir(dir);
  return best;
}

}  // namespace

DataFile READDATAFILE(const char* base, const char* ext) {
  DataFile f;
  f.name = std::string(base) + "." + ext;
  int fd = ::open(f.name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    const std::string other = anyCase(f.name);
    if (other.empty()) return f;
    f.name = other;
    fd = ::open(f.name.c_str(), O_RDONLY | O_CLOEXEC);
  }
  f.present = true;
  if (fd < 0) {
    f.error = std::strerror(errno);
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    f.error = S_ISDIR(st.st_mode) ? "is a directory" : "not a plain file";
    ::close(fd);
    return f;
  }
  f.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < f.bytes.size()) {
    const ssize_t n = ::pread(fd, f.bytes.data() + done, f.bytes.size() - done,
                              static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f.error = std::strerror(errno);
      ::close(fd);
      return f;
    }
    if (n == 0) break;  // cut short while we read: what is there is checked
    done += static_cast<std::size_t>(n);
  }
  f.bytes.resize(done);
  ::close(fd);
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
