// The whole batch export process, `korvelan -d DIR --export 4`, run as a
// child: conference 4 holds 10,000 items (Simple layout, ANSI and plain
// files) in a news table of 10,000 items (conference 4 alone) and in one of
// 100,000 items (ten conferences, interleaved as items arrive). Beside each,
// the floor: the same bulletin bytes written at once under the same names,
// one write and one fsync per file. Medians of the runs (default 7, or the
// first argument), the two tables taking turns.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "news/memo_text.h"
#include "news/news_table.h"
#include "settings/conf_table.h"
#include "settings/options.h"

#include "bench/sample_board.h"

namespace {

constexpr int kPerConference = 10000;
constexpr int kExported = 4;

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void fatal(const char* message) {
  std::fprintf(stderr, "database failure: %s (%d)\n", message, TfErr);
  std::exit(1);
}

// A board in the current directory whose news table holds kPerConference
// items in each of `conferences` conferences; conference 4 is among them.
void buildBoard(int conferences) {
  DEFAULTOPTIONS();
  std::strcpy(BoardOptions.Bbs_Name, "Bench BBS");
  std::strcpy(BoardOptions.Sysop_Name, "Bench SysOp");
  BoardOptions.Codes = 'A';
  (void)WRITEOPTIONS();  // the benchmark board is in a temporary directory
  ::mkdir("out", 0777);
  const int first = conferences == 1 ? kExported : 1;
  storeBenchConferences(first, first + conferences - 1, false);
  storeBenchItems(first, first + conferences - 1, kPerConference, fatal);
}

// One batch export of conference 4 of the board in `dir`, its output kept
// from the timing; false when it did not end well.
bool runExport(const std::string& dir) {
  const std::string bin = std::string(KV_BIN_DIR) + "/korvelan";
  const std::string conf = std::to_string(kExported);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::execl(bin.c_str(), "korvelan", "-d", dir.c_str(), "--export", conf.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The floor: each bulletin's bytes written at once and synced, same names.
bool writeAtOnce(const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    const bool ok = n == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return false;
  }
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Board {
  std::string dir;
  int items;  // in the whole news table
  std::vector<std::pair<std::string, std::string>> bulletins;  // name, bytes
  std::vector<double> exportMs, floorMs;
};

// The first export warms the caches, as every later run finds them, and
// gives the bytes the floor writes.
bool prepare(Board& b) {
  if (!runExport(b.dir)) return false;
  for (const char* stem : {"/out/ANSI", "/out/ASCII"}) {
    const std::string name = b.dir + stem + std::to_string(kExported);
    b.bulletins.emplace_back(name, slurp(name));
  }
  return true;
}

bool measureOnce(Board& b) {
  Clock::time_point t = Clock::now();
  if (!runExport(b.dir)) return false;
  b.exportMs.push_back(millisSince(t));
  t = Clock::now();
  if (!writeAtOnce(b.bulletins)) return false;
  b.floorMs.push_back(millisSince(t));
  return true;
}

}  // namespace

// With KV_BENCH_KEEP set, the boards stay in /tmp for a profiler.
int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  char dirTemplate[] = "/tmp/kvbench.XXXXXX";
  if (!::mkdtemp(dirTemplate)) return 1;
  const std::string root = dirTemplate;
  std::vector<Board> boards;
  for (const int conferences : {1, 10}) {
    Board b;
    b.dir = root + "/t" + std::to_string(conferences);
    b.items = conferences * kPerConference;
    ::mkdir(b.dir.c_str(), 0777);
    if (::chdir(b.dir.c_str()) != 0) return 1;
    buildBoard(conferences);
    if (!prepare(b)) {
      std::fprintf(stderr, "export of the %d-item table failed\n", b.items);
      return 1;
    }
    boards.push_back(std::move(b));
  }
  // The boards take turns, so that both meet the same load of the machine.
  bool ok = true;
  for (int i = 0; i < runs && ok; ++i)
    for (Board& b : boards) ok = ok && measureOnce(b);
  for (const Board& b : boards) {
    if (!ok) break;
    size_t bytes = 0;
    for (const auto& f : b.bulletins) bytes += f.second.size();
    const double exp = median(b.exportMs), floor = median(b.floorMs);
    std::printf(
        "table %6d items: export %8.2f ms (%6.2f us/item), write at once %7.2f ms, "
        "ratio %5.2f, %zu bulletin bytes\n",
        b.items, exp, exp * 1e3 / kPerConference, floor, exp / floor, bytes);
  }
  if (::chdir("/") != 0) return 1;
  if (std::getenv("KV_BENCH_KEEP")) {
    std::printf("boards kept in %s\n", root.c_str());
    return ok ? 0 : 1;
  }
  const std::string cleanup = "rm -rf " + root;
  return std::system(cleanup.c_str()) == 0 && ok ? 0 : 1;
}
