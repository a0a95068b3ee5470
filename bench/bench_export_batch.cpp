// The whole batch export process, `korvelan -d DIR --export 4`, run as a
// child: conference 4 holds 10,000 items (Simple layout, ANSI and plain
// files) in a news table of 10,000 items (conference 4 alone) and in one of
// 100,000 items (ten conferences, interleaved as items arrive). Beside each,
// the floor: the same bulletin bytes written at once under the same names,
// one write and one fsync per file. Medians of the runs (default 7, or the
// first argument).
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
  WRITEOPTIONS();
  ::mkdir("out", 0777);
  const int first = conferences == 1 ? kExported : 1;
  ConfFiles conf = OPENCONFCREATE();
  for (int c = first; c < first + conferences; ++c) {
    ConfRec rec{};
    CONFKEY(c, rec.Conf_Nr);
    std::strcpy(rec.Path, "out");
    std::strcpy(rec.ANSI_Nm, ("ANSI" + std::to_string(c)).c_str());
    std::strcpy(rec.ASCII_Nm, ("ASCII" + std::to_string(c)).c_str());
    std::strcpy(rec.Seqnc, "   1");
    rec.Format[0] = '1';
    const int32_t r = TFDNEWREC(conf.dbf);
    TFIPUTKEY(conf.ndx, rec.Conf_Nr, r);
    TFDWRITE(conf.dbf, r, &rec);
  }
  CLOSECONF(conf);

  if (OPENNEWSTEXT(fatal) != 0) fatal("open");
  const std::string memo = MEMOTEXTOF({"A line of news text, of a usual length for a bulletin.",
                                       "A second line, and a third after it.", "The end."});
  for (int s = 1; s <= kPerConference; ++s) {
    for (int c = first; c < first + conferences; ++c) {
      std::memset(&NewsRec, 0, sizeof NewsRec);
      NUMTEXT4(c, NewsRec.ConfNr);
      NUMTEXT4(s, NewsRec.SeqNr);
      std::strcpy(NewsRec.FmtDate, "December 3, 1988");
      std::snprintf(NewsRec.Title, sizeof NewsRec.Title, "News item %d of conference %d", s, c);
      std::strcpy(NewsRec.Time, "16:30:57");
      NewsRec.Incl = 1;
      const int32_t r = TFDNEWREC(ntdf);
      int32_t block = 0;
      if (TFDMEMOWRITE(ntdf, &block, memo.c_str()) < 0) fatal("memo");
      NewsRec.Memo = block;
      char key[9];
      NEWSKEY(NewsRec.ConfNr, NewsRec.SeqNr, key);
      if (TFIPUTKEY(ntnf, key, r) < 0) fatal("key");
      if (TFDWRITE(ntdf, r, &NewsRec) < 0) fatal("write");
    }
  }
  CLOSENEWSTEXT();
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

struct Figures {
  double exportMs, floorMs;
  size_t bytes;
};

bool measure(const std::string& dir, int runs, Figures& f) {
  std::vector<double> exp, floor;
  const std::string colour = dir + "/out/ANSI" + std::to_string(kExported);
  const std::string plain = dir + "/out/ASCII" + std::to_string(kExported);
  if (!runExport(dir)) return false;  // warms the caches, as every later run finds them
  const std::vector<std::pair<std::string, std::string>> files = {{colour, slurp(colour)},
                                                                  {plain, slurp(plain)}};
  for (int i = 0; i < runs; ++i) {
    Clock::time_point t = Clock::now();
    if (!runExport(dir)) return false;
    exp.push_back(millisSince(t));
    t = Clock::now();
    if (!writeAtOnce(files)) return false;
    floor.push_back(millisSince(t));
  }
  f.exportMs = median(exp);
  f.floorMs = median(floor);
  f.bytes = files[0].second.size() + files[1].second.size();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  char dirTemplate[] = "/tmp/kvbench.XXXXXX";
  if (!::mkdtemp(dirTemplate)) return 1;
  const std::string root = dirTemplate;
  bool ok = true;
  for (const int conferences : {1, 10}) {
    const std::string dir = root + "/t" + std::to_string(conferences);
    ::mkdir(dir.c_str(), 0777);
    if (::chdir(dir.c_str()) != 0) return 1;
    buildBoard(conferences);
    Figures f{};
    if (!measure(dir, runs, f)) {
      std::fprintf(stderr, "export of the %d-item table failed\n", conferences * kPerConference);
      ok = false;
      break;
    }
    std::printf(
        "table %6d items: export %8.2f ms (%6.2f us/item), write at once %7.2f ms, "
        "ratio %5.2f, %zu bulletin bytes\n",
        conferences * kPerConference, f.exportMs, f.exportMs * 1e3 / kPerConference, f.floorMs,
        f.exportMs / f.floorMs, f.bytes);
    std::fflush(stdout);
  }
  if (::chdir("/") != 0) return 1;
  if (std::getenv("KV_BENCH_KEEP")) { std::printf("kept %s\n", root.c_str()); return ok ? 0 : 1; }
  const std::string cleanup = "rm -rf " + root;
  return std::system(cleanup.c_str()) == 0 && ok ? 0 : 1;
}
