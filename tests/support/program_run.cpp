/*
 * Runs a shell command line to its end and hands back its exit code and both output streams, and
 * reads a directory tree into a map from relative names to bytes, so that two snapshots can be
 * compared as plain maps.
 */
#include "tests/support/program_run.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/tmux_session.h"

namespace kvtest {

namespace {

std::string slurp(const std::string& path) {
  const Bytes b = readFile(path);
  return std::string(b.begin(), b.end());
}

void walk(const std::string& root, const std::string& rel, std::map<std::string, Bytes>& out) {
  DIR* d = ::opendir((root + "/" + rel).c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string name = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    // lstat does not follow links, so a link to a directory is not descended into and a cycle of
    // links cannot recurse for ever.
    if (::lstat((root + "/" + name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // A directory has an entry of its own, so an empty one shows too.
      out[name + "/"] = {};
      walk(root, name, out);
    } else {
      out[name] = readFile(root + "/" + name);
    }
  }
  ::closedir(d);
}

}  // namespace

RunResult runCommand(const std::string& command) {
  char scratch[] = "/tmp/kvrun.XXXXXX";
  RunResult r;
  if (!::mkdtemp(scratch)) return r;
  const std::string dir = scratch;
  // The -w makes setsid wait and pass on the command's exit status.
  const std::string full = "setsid -w sh -c " + shellQuote(command) + " </dev/null >" + dir +
                           "/out 2>" + dir + "/err";
  const int status = std::system(full.c_str());
  if (status != -1 && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  r.out = slurp(dir + "/out");
  r.err = slurp(dir + "/err");
  ::unlink((dir + "/out").c_str());
  ::unlink((dir + "/err").c_str());
  ::rmdir(dir.c_str());
  return r;
}

std::map<std::string, Bytes> treeSnapshot(const std::string& dir) {
  std::map<std::string, Bytes> out;
  walk(dir, "", out);
  return out;
}

}  // namespace kvtest
