/*
 * Finds the executable's directory and, from it, the installed data directory. PROGRAMDIR tries
 * the /proc link first, then argv0 as a path or through PATH, and INSTALLEDDATADIR works from its
 * result. An empty string means not known and passes through both.
 */
#include "app/program_dir.h"

#include <fcntl.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file.h"

namespace {

std::string realDir(const std::string& file) {
  char* real = ::realpath(file.c_str(), nullptr);
  if (!real) return {};
  std::string path(real);
  std::free(real);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/korvelan" has its slash at 0 and gives "/"; substr would give an empty string, which means
  // not known.
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool executable(const std::string& file) {
  struct stat st;
  return os::statAt(AT_FDCWD, file.c_str(), st) == 0 && S_ISREG(st.st_mode) &&
         ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::string PROGRAMDIR(const char* argv0) {
  char link[PATH_MAX];
  // readlink adds no terminating null, so one byte is kept back for it.
  const ssize_t n = ::readlink("/proc/self/exe", link, sizeof link - 1);
  if (n > 0) {
    link[n] = '\0';
    std::string dir = realDir(link);
    if (!dir.empty()) return dir;
  }
  if (!argv0 || !*argv0) return {};
  if (std::strchr(argv0, '/')) return realDir(argv0);
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string all(path);
  size_t start = 0;
  // The <= lets an empty last entry count: for "/bin:" the second pass starts at 5, the size, and
  // tries ".".
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    // An empty entry is the current directory.
    std::string file = end > start ? all.substr(start, end - start) : std::string(".");
    file.append("/").append(argv0);
    if (executable(file)) return realDir(file);
    start = end + 1;
  }
  return {};
}

std::string INSTALLEDDATADIR(const std::string& programDir) {
  if (programDir.empty()) return {};
  std::string dir = programDir;
  if (dir == "/") dir.clear();
  dir.append("/../share/korvelan");
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    std::string simple(real);
    std::free(real);
    return simple;
  }
  return dir;
}
