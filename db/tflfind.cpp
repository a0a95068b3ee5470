// TFLFINDNAME: the name under which a file exists, letter case aside.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "db/tfile.h"

std::string TFLFINDNAME(const char* name) {
  if (!name || !*name) return {};
  struct stat st {};
  if (::lstat(name, &st) == 0) return name;
  const std::string path(name);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return {};
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  // The first in byte order, so that every program picks the same one.
  std::string best;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, base.c_str()) != 0) continue;
    if (best.empty() || best > e->d_name) best = e->d_name;
  }
  ::closedir(d);
  if (best.empty()) return {};
  return slash == std::string::npos ? best : dir + best;
}
