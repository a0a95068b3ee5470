// TFLFINDNAME: the name under which a file exists, letter case aside.
#include "db/tflfind.h"

#include <fcntl.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "db/tfile.h"
#include "os/file.h"

void TfNameMatch::see(const char* entry) {
  // Folding the case keeps a name's length: most entries are passed over
  // on that alone.
  if (std::strlen(entry) != base_.size() || ::strcasecmp(entry, base_.c_str()) != 0) return;
  if (found_.empty() || found_ > entry) found_ = entry;
}

std::string TFLFINDNAME(const char* name) {
  if (!name || !*name) return {};
  struct stat st {};
  if (os::statAt(AT_FDCWD, name, st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  const std::string path(name);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return {};
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  TfNameMatch match(base);
  while (dirent* e = ::readdir(d)) match.see(e->d_name);
  ::closedir(d);
  if (match.found().empty()) return {};
  return slash == std::string::npos ? match.found() : dir + match.found();
}
