// KVINTAKE over N news files (N = 1,000, 10,000, 100,000 by default, or the
// numbers given as arguments): microseconds per file and the program's peak
// memory, beside the time to merely read the same files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/news_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// For each size, main makes a temporary directory, moves into it, writes the news files, reads
// them once untimed, then times one more readFiles pass and one kvintake run. All steps share the
// current directory: the forked child inherits it, so the move must come before the files are
// written and the child is started. Both times include the whole pass and are divided by the
// number of files.
double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The same directory walk and reads without any import: the floor.
long readFiles() {
  long bytes = 0;
  char buf[4096];
  DIR* dir = ::opendir(".");
  while (dirent* e = ::readdir(dir)) {
    const std::size_t len = std::strlen(e->d_name);
    // The length test must come first: len is unsigned, so for "." the offset len - 4 would wrap
    // round and point far outside the name.
    if (len < 4 || strcasecmp(e->d_name + len - 4, ".nws") != 0) continue;
    std::FILE* f = std::fopen(e->d_name, "rb");
    if (f == nullptr) continue;
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes += static_cast<long>(got);
    std::fclose(f);
  }
  ::closedir(dir);
  return bytes;
}

struct Run {
  int code;
  long maxRssKb;
};

Run runKvintake() {
  const std::string bin = std::string(KV_BIN_DIR) + "/kvintake";
  // If execl fails, the child leaves through _exit, which does not flush the table lines it
  // inherited in stdout's buffer; the parent then sees code 127.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(bin.c_str(), "kvintake", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  // A child ended by a signal has no exit status and is given -1, so main marks it as failed too.
  return Run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ru.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000};

  const std::filesystem::path home = std::filesystem::current_path();
  std::printf("%9s %14s %16s %14s %12s\n", "files", "read us/file", "import us/file",
              "peak RSS KiB", "table KiB");
  for (long n : sizes) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvbench.XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    std::filesystem::current_path(tmpl);
    writeNewsFiles(n);

    readFiles();  // warm the cache alike for both
    auto start = Clock::now();
    const long bytes = readFiles();
    const double readUs = microsSince(start) / static_cast<double>(n);

    start = Clock::now();
    const Run run = runKvintake();
    const double importUs = microsSince(start) / static_cast<double>(n);
    const auto tableBytes = std::filesystem::file_size("NEWSTEXT.dbf") +
                            std::filesystem::file_size("NEWSTEXT.dbt") +
                            std::filesystem::file_size("NEWSTEXT.ndx");

    std::printf("%9ld %14.2f %16.2f %14ld %12ld%s\n", n, readUs, importUs, run.maxRssKb,
                static_cast<long>(tableBytes / 1024), run.code == 0 ? "" : "  (kvintake failed)");
    (void)bytes;
    // Step out of the directory before it is deleted, so that the next size starts from a current
    // directory that still exists.
    std::filesystem::current_path(home);
    std::filesystem::remove_all(tmpl);
  }
  return 0;
}
