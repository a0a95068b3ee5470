// The whole batch export process, `korvelan -d DIR --export 4`, run as a
// child: conference 4 holds 10,000 items (Simple layout, ANSI and plain
// files) in a news table of 10,000 items (conference 4 alone) and in one of
// 100,000 items (ten conferences, interleaved as items arrive). Beside each,
// the peer: the same bulletin bytes written by the safe replace, each file
// to a temporary name, synced, renamed over the bulletin and its directory
// synced. On one and two processors (cpus), repetitions interleaved,
// medians, our time over the peer's at the end, with the bytes the export
// read through system calls (read_bytes, read_calls: its /proc io), which
// should grow with the conference, not with the table.
//
// With KV_BENCH_KEEP set, the boards stay in /tmp for a profiler.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/peer_bench.h"
#include "bench/sample_board.h"
#include "db/tfile.h"
#include "news/news_table.h"
#include "settings/conf_table.h"
#include "settings/options.h"

namespace {

constexpr int kPerConference = 10000;
constexpr int kExported = 4;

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

peer::Child runExport(const std::string& dir) {
  return peer::runProgram({std::string(KV_BIN_DIR) + "/korvelan", "-d", dir, "--export",
                           std::to_string(kExported)});
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool syncDirOf(const std::string& file) {
  const std::string dir = file.substr(0, file.rfind('/'));
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Each bulletin by the safe replace: temporary file, sync, rename, directory sync.
bool safeReplace(const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) {
    const std::string temp = name + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    const bool written = n == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) return false;
    if (::rename(temp.c_str(), name.c_str()) != 0 || !syncDirOf(name)) return false;
  }
  return true;
}

struct Board {
  std::string dir;
  std::vector<std::pair<std::string, std::string>> bulletins;  // name, bytes
};

class Boards {
 public:
  Boards() {
    char dirTemplate[] = "/tmp/kvbench.XXXXXX";
    if (!::mkdtemp(dirTemplate)) std::abort();
    root_ = dirTemplate;
    char here[4096];
    if (!::getcwd(here, sizeof here)) std::abort();
    for (const int conferences : {1, 10}) {
      Board& b = boards_[conferences * kPerConference];
      b.dir = root_ + "/t" + std::to_string(conferences);
      ::mkdir(b.dir.c_str(), 0777);
      if (::chdir(b.dir.c_str()) != 0) std::abort();
      buildBoard(conferences);
      // The first export gives the bytes the peer writes, and leaves the
      // table as every later export finds it.
      if (!runExport(b.dir).ok) fatal("the first export");
      for (const char* stem : {"/out/ANSI", "/out/ASCII"}) {
        const std::string name = b.dir + stem + std::to_string(kExported);
        b.bulletins.emplace_back(name, slurp(name));
      }
    }
    if (::chdir(here) != 0) std::abort();
  }
  ~Boards() {
    if (std::getenv("KV_BENCH_KEEP")) {
      std::printf("boards kept in %s\n", root_.c_str());
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const Board& of(int64_t items) { return boards_.at(static_cast<int>(items)); }

 private:
  std::string root_;
  std::map<int, Board> boards_;
};

Boards& boards() {
  static Boards b;
  return b;
}

void BM_Export(benchmark::State& state) {
  const Board& b = boards().of(state.range(1));
  if (!peer::holdCpus(state)) return;
  for (auto _ : state) {
    const peer::Child run = runExport(b.dir);
    if (!run.ok) {
      state.SkipWithError("the export failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["read_bytes"] = static_cast<double>(run.readBytes);
    state.counters["read_calls"] = static_cast<double>(run.readCalls);
  }
}

void BM_SafeReplace(benchmark::State& state) {
  const Board& b = boards().of(state.range(1));
  if (!peer::holdCpus(state)) return;
  size_t bytes = 0;
  for (const auto& f : b.bulletins) bytes += f.second.size();
  for (auto _ : state) {
    const auto t0 = peer::Clock::now();
    if (!safeReplace(b.bulletins)) {
      state.SkipWithError("the safe replace failed");
      break;
    }
    state.SetIterationTime(peer::secondsSince(t0));
  }
  state.counters["bulletin_bytes"] = static_cast<double>(bytes);
}

void boardArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cpus", "table"});
  for (const int cpus : {1, 2})
    for (const int items : {kPerConference, 10 * kPerConference}) b->Args({cpus, items});
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Export)->Apply(boardArgs);
BENCHMARK(BM_SafeReplace)->Apply(boardArgs);

}  // namespace

int main(int argc, char** argv) {
  return peer::main(argc, argv, {{"BM_Export", "BM_SafeReplace", "read_bytes"}}, 9);
}
