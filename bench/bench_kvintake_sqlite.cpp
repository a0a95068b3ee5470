// KVINTAKE beside the same import into SQLite as it ships (rollback
// journal, synchronous FULL): 20,000 news files of 300 to 1,500 bytes read
// from one directory into a fresh table, by the kvintake program and by a
// child of this program that stores them into SQLite in one transaction (a
// table of the same fields, the text in a column, an index on conference
// and sequence). Both as processes, both with every sync they make, files in
// the page cache for both; on one and two processors (cpus:1, cpus:2),
// repetitions interleaved, medians, our time over SQLite's at the end.
// Beside them the floor of both: the same directory pass and reads alone.
//
// bench_kvintake_sqlite [Google Benchmark flags]   KV_BENCH_FILES=N for
// another number of files.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/news_files.h"
#include "bench/peer_bench.h"
#include "bench/scratch_dir.h"

#if KV_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace fs = std::filesystem;

namespace {

long fileCount() {
  const char* n = std::getenv("KV_BENCH_FILES");
  return n ? std::max(1L, std::atol(n)) : 20000;
}

// The news files, written once into a directory of their own for the
// program's life; every iteration imports them into a fresh table there.
class NewsDir {
 public:
  NewsDir() : bytes_(writeSizedNewsFiles(fileCount(), 300, 1500)) {}
  long bytes() const { return bytes_; }

 private:
  ScratchDir dir_{"kvsqlite"};
  long bytes_;
};

NewsDir& newsDir() {
  static NewsDir dir;
  return dir;
}

// The news files' names, as one pass over the directory finds them, in order.
std::vector<std::string> newsNames() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  while (dirent* e = ::readdir(dir)) {
    const size_t len = std::strlen(e->d_name);
    if (len > 4 && strcasecmp(e->d_name + len - 4, ".nws") == 0) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void removeTables() {
  for (const char* f : {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx", "KORVELAN.LCK",
                        "KORVELAN.JNL", "database.err", "news.sqlite", "news.sqlite-journal"})
    ::unlink(f);
}

void report(benchmark::State& state, const peer::Child& run) {
  state.SetIterationTime(run.seconds);
  state.counters["files"] = static_cast<double>(fileCount());
  state.counters["news_bytes"] = static_cast<double>(newsDir().bytes());
}

// Each iteration from a fresh table, the run timed as a whole process;
// `failed` ends the benchmark when a run does not end well.
void measure(benchmark::State& state, const char* failed, const std::function<peer::Child()>& run) {
  newsDir();
  if (!peer::holdCpus(state)) return;
  for (auto _ : state) {
    removeTables();
    const peer::Child c = run();
    if (!c.ok) {
      state.SkipWithError(failed);
      break;
    }
    report(state, c);
  }
}

void BM_Kvintake(benchmark::State& state) {
  const std::string bin = std::string(KV_BIN_DIR) + "/kvintake";
  measure(state, "kvintake failed", [&bin] { return peer::runProgram({bin}); });
}

#if KV_HAVE_SQLITE

bool check(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
  return false;
}

// One line of text at p, without its CR LF; p moves past it.
std::string_view line(const char*& p, const char* end) {
  const char* start = p;
  while (p < end && *p != '\n') ++p;
  const char* stop = p;
  if (stop > start && stop[-1] == '\r') --stop;
  if (p < end) ++p;
  return {start, static_cast<size_t>(stop - start)};
}

std::string_view cut(std::string_view s, size_t n) { return s.substr(0, std::min(s.size(), n)); }

// The same work as kvintake: one pass over the directory, the matching names
// in order, each file read and split into its fields and text, stored with
// its key in one transaction.
bool importIntoSqlite() {
  sqlite3* db = nullptr;
  if (!check(sqlite3_open("news.sqlite", &db), db, "open")) return false;
  if (!check(sqlite3_exec(db,
                          "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                          "BEGIN;"
                          "CREATE TABLE news(conf TEXT, seq TEXT, fmt_date TEXT,"
                          " title TEXT, time TEXT, include INTEGER, text TEXT);"
                          "CREATE INDEX news_key ON news(conf, seq);",
                          nullptr, nullptr, nullptr),
             db, "create"))
    return false;
  sqlite3_stmt* ins = nullptr;
  if (!check(sqlite3_prepare_v2(db, "INSERT INTO news VALUES(?1, ?2, ?3, ?4, ?5, 0, ?6)", -1,
                                &ins, nullptr),
             db, "prepare"))
    return false;

  const std::vector<std::string> names = newsNames();

  std::vector<char> buf(65536);
  std::string text;
  for (const std::string& name : names) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, buf.data(), buf.size());
    ::close(fd);
    if (got < 0) return false;
    const char* p = buf.data();
    const char* end = p + got;
    const std::string_view title = line(p, end), time = line(p, end), date = line(p, end);
    text.clear();
    while (p < end) {
      text += line(p, end);
      text += '\n';
    }
    const size_t dash = name.find('-');
    const size_t dot = name.find('.');
    sqlite3_bind_text(ins, 1, name.data(), static_cast<int>(dash), SQLITE_STATIC);
    sqlite3_bind_text(ins, 2, name.data() + dash + 1, static_cast<int>(dot - dash - 1),
                      SQLITE_STATIC);
    const std::string_view d = cut(date, 20), t = cut(title, 50), h = cut(time, 11);
    sqlite3_bind_text(ins, 3, d.data(), static_cast<int>(d.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 4, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 5, h.data(), static_cast<int>(h.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 6, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (!check(sqlite3_step(ins), db, "insert")) return false;
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  if (!check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit")) return false;
  return check(sqlite3_close(db), db, "close");
}

void BM_Sqlite(benchmark::State& state) {
  measure(state, "the SQLite import failed", [] { return peer::runForked(importIntoSqlite); });
}

BENCHMARK(BM_Sqlite)->ArgName("cpus")->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

// The floor of both: the same directory pass and reads, nothing stored.
bool readFilesOnly() {
  const std::vector<std::string> names = newsNames();
  std::vector<char> buf(65536);
  long bytes = 0;
  for (const std::string& name : names) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return false;
    bytes += ::read(fd, buf.data(), buf.size());
    ::close(fd);
  }
  return bytes == newsDir().bytes();
}

void BM_ReadFilesOnly(benchmark::State& state) {
  measure(state, "reading the news files failed", [] { return peer::runForked(readFilesOnly); });
}

BENCHMARK(BM_ReadFilesOnly)->ArgName("cpus")->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kvintake)->ArgName("cpus")->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int rc = peer::main(argc, argv, {{"BM_Kvintake", "BM_Sqlite", ""}, {"BM_ReadFilesOnly", "BM_Sqlite", ""}}, 9);
  removeTables();
  return rc;
}
