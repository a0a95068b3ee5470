#include "app/help_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/help_viewer.h"
#include "os/file.h"
#include "screen/core/input.h"
#include "screen/platform/keys.h"

namespace {

std::string foundHelp;
std::string installedDir;

bool isFile(const std::string& path) {
  struct stat st;
  return os::statAt(AT_FDCWD, path.c_str(), st) == 0 && S_ISREG(st.st_mode);
}

std::string joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The name with the directory it was found in: the program may be in
// another directory when help is asked for, and the messages give the
// full name.
std::string fullName(const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return name;
  std::string rel = name.rfind("./", 0) == 0 ? name.substr(2) : name;
  return joined(cwd, rel);
}

}  // namespace

std::string FINDHELPFILE(const std::string& name, const char* path, const std::string& dataDir) {
  if (name.find('/') != std::string::npos) return isFile(name) ? name : std::string();
  if (isFile(name)) return name;
  if (path) {
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      std::string dir = all.substr(start, end - start);
      // An empty PATH entry means the current directory, tried already.
      if (!dir.empty() && isFile(joined(dir, name))) return joined(dir, name);
      start = end + 1;
    }
  }
  if (!dataDir.empty() && isFile(joined(dataDir, name))) return joined(dataDir, name);
  return std::string();
}

const std::string& helpFilePath() { return foundHelp; }

void SETHELPDATADIR(const std::string& dir) { installedDir = dir; }

void DEFINEHELP() {
  foundHelp = fullName(FINDHELPFILE(kHelpFileName, std::getenv("PATH"), installedDir));
  if (foundHelp.empty()) {
    scr::setHelpHook({});
    return;
  }
  scr::setHelpKey(scr::key::F1);
  scr::setHelpHook([] { SHOWHELP(foundHelp); });
}
