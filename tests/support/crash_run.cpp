/*
 * Runs a program in a forked child with a library preloaded that kills it or fails one of its
 * calls, and reports how it ended. Instructions go to the library through environment variables,
 * and its answers come back in files under /tmp that are read once the child is gone. A counting
 * run gives the total from which killPoints picks where to strike. saveDir and restoreDir put the
 * directory back between such runs.
 */
#include "support/crash_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace kvtest {

CrashRun runKilled(const std::vector<std::string>& argv, long killAt, long* count) {
  const std::string lib = std::string(KV_TEST_BIN_DIR) + "/libkv_killafter.so";
  // Named before the fork, so parent and child agree on it; the process id keeps test programs
  // running side by side apart.
  const std::string countFile = "/tmp/kv_kill_count." + std::to_string(::getpid());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv("LD_PRELOAD", lib.c_str(), 1);
    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    if (killAt > 0) ::setenv("KV_KILL_AFTER", std::to_string(killAt).c_str(), 1);
    else ::setenv("KV_KILL_COUNT", countFile.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  CrashRun r;
  r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  // A code of 127 can also mean that execv failed and the program never started.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (killAt == 0 && count) {
    std::ifstream in(countFile);
    in >> *count;
    ::unlink(countFile.c_str());
  }
  return r;
}

FaultRun runFaulted(const std::vector<std::string>& argv, long faultAt, int err, long* count) {
  const std::string lib = std::string(KV_TEST_BIN_DIR) + "/libkv_iofault.so";
  const std::string tag = std::to_string(::getpid());
  const std::string countFile = "/tmp/kv_fault_count." + tag;
  const std::string outFile = "/tmp/kv_fault_out." + tag;
  // Removed before the run, because a run that never reaches its fault writes no note and an older
  // one would be read instead.
  const std::string noteFile = "/tmp/kv_fault_note." + tag;
  ::unlink(noteFile.c_str());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    // A file, not a pipe: the parent reads only after the child has ended, and a full pipe would
    // block both for good.
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv("LD_PRELOAD", lib.c_str(), 1);
    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    if (faultAt > 0) {
      ::setenv("KV_FAULT_AT", std::to_string(faultAt).c_str(), 1);
      ::setenv("KV_FAULT_ERRNO", std::to_string(err).c_str(), 1);
      ::setenv("KV_FAULT_NOTE", noteFile.c_str(), 1);
    } else {
      ::setenv("KV_FAULT_COUNT", countFile.c_str(), 1);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would give the largest of all
  // children so far.
  struct rusage use {};
  ::wait4(pid, &status, 0, &use);
  FaultRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peakKb = use.ru_maxrss;
  const Bytes out = readFile(outFile);
  r.output.assign(out.begin(), out.end());
  ::unlink(outFile.c_str());
  const Bytes note = readFile(noteFile);
  r.fault.assign(note.begin(), note.end());
  ::unlink(noteFile.c_str());
  // The library writes the count as the program exits, so it can be read only after the wait.
  if (faultAt == 0 && count) {
    std::ifstream in(countFile);
    in >> *count;
    ::unlink(countFile.c_str());
  }
  return r;
}

DirFiles saveDir() {
  DirFiles files;
  DIR* d = ::opendir(".");
  while (dirent* e = d ? ::readdir(d) : nullptr) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is saved as that file's bytes;
    // subdirectories are left out.
    if (::stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) files[e->d_name] = readFile(e->d_name);
  }
  if (d) ::closedir(d);
  return files;
}

void restoreDir(const DirFiles& files) {
  for (const auto& [name, bytes] : saveDir())
    if (!files.count(name)) ::unlink(name.c_str());
  for (const auto& [name, bytes] : files) writeFile(name, bytes);
}

std::vector<long> killPoints(long total, long edge, long spread) {
  std::set<long> points;
  for (long i = 1; i <= edge && i <= total; ++i) points.insert(i);
  for (long i = total; i > total - edge && i >= 1; --i) points.insert(i);
  // Integer division keeps these between the ends. With total 100, edge 2 and spread 3 they are
  // 25, 50 and 75, and the result is 1, 2, 25, 50, 75, 99, 100. The set sorts the points and drops
  // repeats when the ranges overlap.
  for (long k = 1; k <= spread; ++k) points.insert(1 + (total - 1) * k / (spread + 1));
  return {points.begin(), points.end()};
}

}  // namespace kvtest
