// KVINTAKE beside the same import into SQLite: 20,000 news files (or the
// number given as the first argument) read from one directory into a
// table, once by the kvintake program (its session's syncs included) and
// once into SQLite in one transaction: a table of the same fields, the text
// in a column, an index on (conference, sequence). SQLite is measured in its
// default durable mode (rollback journal, synchronous FULL) and with its
// journal and syncs off. Medians of 5 runs (or the second argument), files
// in the page cache for all.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/news_files.h"

#if KV_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void removeTables() {
  for (const char* f : {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx", "KORVELAN.LCK",
                        "database.err", "news.sqlite", "news.sqlite-journal"})
    ::unlink(f);
}

double runKvintake() {
  const std::string bin = std::string(KV_BIN_DIR) + "/kvintake";
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(bin.c_str(), "kvintake", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = millisSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "kvintake failed\n");
    std::exit(1);
  }
  return ms;
}

#if KV_HAVE_SQLITE

void check(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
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
// in order, each file read and split into its fields and text.
double runSqlite(bool durable) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  check(sqlite3_open("news.sqlite", &db), db, "open");
  check(sqlite3_exec(db,
                     durable ? "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                             : "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;",
                     nullptr, nullptr, nullptr),
        db, "pragma");
  check(sqlite3_exec(db,
                     "BEGIN;"
                     "CREATE TABLE IF NOT EXISTS news(conf TEXT, seq TEXT, fmt_date TEXT,"
                     " title TEXT, time TEXT, include INTEGER, text TEXT);"
                     "CREATE INDEX IF NOT EXISTS news_key ON news(conf, seq);",
                     nullptr, nullptr, nullptr),
        db, "create");
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO news VALUES(?1, ?2, ?3, ?4, ?5, 0, ?6)", -1, &ins,
                           nullptr),
        db, "prepare");

  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  while (dirent* e = ::readdir(dir)) {
    const size_t len = std::strlen(e->d_name);
    if (len > 4 && strcasecmp(e->d_name + len - 4, ".nws") == 0) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());

  static char buf[65536];
  std::string text;
  for (const std::string& name : names) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) continue;
    const ssize_t got = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (got < 0) continue;
    const char* p = buf;
    const char* end = buf + got;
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
    check(sqlite3_step(ins), db, "insert");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
  check(sqlite3_close(db), db, "close");
  return millisSince(start);
}

#endif

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 20000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path home = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "kvsqlite.XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  fs::current_path(tmpl);
  writeNewsFiles(n);

  std::vector<double> kv, durable, off;
  for (int r = 0; r < runs; ++r) {
    removeTables();
    kv.push_back(runKvintake());
#if KV_HAVE_SQLITE
    removeTables();
    durable.push_back(runSqlite(true));
    removeTables();
    off.push_back(runSqlite(false));
#endif
  }
  removeTables();

  const double k = median(kv);
  std::printf("%ld files, median of %d runs\n", n, runs);
  std::printf("%-36s %10.1f ms %8.2f us/file\n", "kvintake (session syncs included)", k,
              k * 1000 / static_cast<double>(n));
#if KV_HAVE_SQLITE
  const double d = median(durable), o = median(off);
  std::printf("%-36s %10.1f ms %8.2f us/file   kvintake/SQLite %.2f\n",
              "SQLite, rollback journal, sync FULL", d, d * 1000 / static_cast<double>(n), k / d);
  std::printf("%-36s %10.1f ms %8.2f us/file   kvintake/SQLite %.2f\n",
              "SQLite, journal and sync off", o, o * 1000 / static_cast<double>(n), k / o);
#else
  std::printf("SQLite not found at build time: no figures beside it\n");
#endif
  fs::current_path(home);
  fs::remove_all(tmpl);
  return 0;
}
