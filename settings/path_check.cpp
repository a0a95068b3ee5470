/*
 * Tests a news path by really changing into it, which moves the whole process, so a HomeDir taken
 * beforehand leads back; missing directories are made level by level.
 */
#include "settings/path_check.h"

#include "os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

HomeDir::HomeDir() {
  fd_ = os::open(".", O_RDONLY | O_DIRECTORY);
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf)) path_ = buf;
}

bool HomeDir::restore() const {
  if (fd_ && ::fchdir(fd_.get()) == 0) return true;
  // Reached when the directory could not be opened or fchdir failed.
  return !path_.empty() && ::chdir(path_.c_str()) == 0;
}

bool NEWSPATHEXISTS(char* path, const HomeDir& home) {
  size_t n = std::strlen(path);
  while (n > 0 && path[n - 1] == ' ') path[--n] = '\0';
  if (n > 1 && path[n - 1] == '/') path[--n] = '\0';
  bool ok = n > 0 && ::chdir(path) == 0;
  home.restore();
  return ok;
}

std::string CREATENEWSPATH(const std::string& path) {
  // Each step from the top down; one that exists already is passed over.
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    // "/a/b" gives "/a", then "/a/b"; searching from 1 keeps the root from being a step.
    const std::string step = path.substr(0, at);
    if (!step.empty() && !os::mkdirAt(AT_FDCWD, step.c_str(), 0777) && errno != EEXIST)
      return std::strerror(errno);
    if (at == std::string::npos) break;
  }
  // EEXIST also comes from a plain file, so the final type is checked.
  struct stat st {};
  if (os::statAt(AT_FDCWD, path.c_str(), st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  return {};
}
