// The index beside SQLite, the embedded database a SysOp would pick instead,
// on the same 8-byte news keys: insertion in ascending and random order,
// finds of every key in random order, an ordered walk and removal of half
// the keys at random. Each phase is one session on our side and one
// transaction on SQLite's (a WITHOUT ROWID table of (key, record number)),
// both without syncs and SQLite without a journal, default cache. Prints
// milliseconds per phase, our time over SQLite's, and our node reads and
// writes per operation.
//
// bench_index_peer [N ...]   (default: 100000 1000000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfsession.h"

#if KV_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

void die(const char* what) {
  std::fprintf(stderr, "bench_index_peer: %s failed, TfErr %d\n", what, TfErr);
  std::exit(1);
}

struct Key {
  char text[24];
};

// Made before the clocks start, so that neither side pays for formatting.
std::vector<Key> keys;

void makeKeys(int n) {
  keys.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    std::snprintf(keys[size_t(i)].text, sizeof keys[0].text, "%4d%4d", i / 10000 + 1, i % 10000);
}

const Key& newsKey(int i) { return keys[size_t(i)]; }

struct Phase {
  const char* name;
  double oursMs = 0, peerMs = 0;
  double reads = 0, writes = 0;
};

double timeMs(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One phase of ours inside a session; node reads and writes per operation.
void ours(Phase& p, long ops, const std::function<void()>& f) {
  const uint64_t r0 = TfNodeReads, w0 = TfNodeWrites;
  p.oursMs = timeMs([&] {
    if (TFSBEGIN(".") != 0) die("TFSBEGIN");
    f();
    if (TFSCOMMIT() != 0) die("TFSCOMMIT");
  });
  p.reads = double(TfNodeReads - r0) / double(ops);
  p.writes = double(TfNodeWrites - w0) / double(ops);
}

int16_t freshIndex() {
  if (TFICREATE("BENCH", 8, 'C', 0, "Conf_Seq") != 0) die("TFICREATE");
  const int16_t h = TFIOPEN("BENCH");
  if (h < 0) die("TFIOPEN");
  return h;
}

void insertOurs(Phase& p, const std::vector<int>& order, bool keep) {
  const int16_t h = freshIndex();
  ours(p, long(order.size()), [&] {
    for (int i : order)
      if (TFIPUTKEY(h, newsKey(i).text, i + 1) != 0) die("TFIPUTKEY");
    if (TFICLOSE(h) != 0) die("TFICLOSE");
  });
  if (!keep) TFLERASE("BENCH.ndx");
}

#if KV_HAVE_SQLITE
struct Peer {
  sqlite3* db = nullptr;
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "bench_index_peer: %s: %s\n", sql, err ? err : "?");
      std::exit(1);
    }
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) die(sql);
    return st;
  }
  void open() {
    std::remove("bench.sqlite");
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) die("sqlite3_open");
    exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    exec("CREATE TABLE news(k BLOB, r INTEGER, PRIMARY KEY(k, r)) WITHOUT ROWID");
  }
  void close() {
    sqlite3_close(db);
    db = nullptr;
  }
  double phase(const std::function<void()>& f) {
    return timeMs([&] {
      exec("BEGIN");
      f();
      exec("COMMIT");
    });
  }
  void bindKey(sqlite3_stmt* st, int i) {
    sqlite3_bind_blob(st, 1, newsKey(i).text, 8, SQLITE_TRANSIENT);
  }
  void step(sqlite3_stmt* st, int want) {
    if (sqlite3_step(st) != want) die(sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  void insert(const std::vector<int>& order) {
    sqlite3_stmt* st = prepare("INSERT INTO news VALUES(?, ?)");
    for (int i : order) {
      bindKey(st, i);
      sqlite3_bind_int(st, 2, i + 1);
      step(st, SQLITE_DONE);
    }
    sqlite3_finalize(st);
  }
};
#endif

void run(int n) {
  makeKeys(n);
  std::vector<int> up(static_cast<size_t>(n));
  std::iota(up.begin(), up.end(), 0);
  std::vector<int> shuffled = up, finds = up, removals = up;
  std::mt19937 rng(12345);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  std::shuffle(finds.begin(), finds.end(), rng);
  std::shuffle(removals.begin(), removals.end(), rng);
  removals.resize(size_t(n / 2));

  Phase asc{"ascending insert"}, rnd{"random insert"}, find{"find every key, random"},
      walk{"ordered walk"}, del{"delete half, random"};

  insertOurs(asc, up, false);
  insertOurs(rnd, shuffled, true);
  int16_t h = TFIOPEN("BENCH");
  if (h < 0) die("TFIOPEN");
  char key[16];
  ours(find, n, [&] {
    for (int i : finds) {
      std::memcpy(key, newsKey(i).text, 9);
      if (TFIFINDKEY(h, key) != i + 1) die("TFIFINDKEY");
    }
  });
  ours(walk, n, [&] {
    long seen = 0;
    for (int32_t r = TFIFIRST(h, key); r > 0; r = TFINEXT(h, key)) ++seen;
    if (seen != n) die("walk");
  });
  ours(del, n / 2, [&] {
    for (int i : removals)
      if (TFIDELKEY(h, newsKey(i).text, i + 1) != 0) die("TFIDELKEY");
    if (TFICLOSE(h) != 0) die("TFICLOSE");
  });
  TFLERASE("BENCH.ndx");

#if KV_HAVE_SQLITE
  Peer peer;
  peer.open();
  asc.peerMs = peer.phase([&] { peer.insert(up); });
  peer.close();
  peer.open();
  rnd.peerMs = peer.phase([&] { peer.insert(shuffled); });
  sqlite3_stmt* st = peer.prepare("SELECT r FROM news WHERE k = ? LIMIT 1");
  find.peerMs = peer.phase([&] {
    for (int i : finds) {
      peer.bindKey(st, i);
      if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != i + 1) die("find");
      sqlite3_reset(st);
    }
  });
  sqlite3_finalize(st);
  st = peer.prepare("SELECT k, r FROM news ORDER BY k, r");
  walk.peerMs = peer.phase([&] {
    long seen = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++seen;
    if (seen != n) die("walk");
  });
  sqlite3_finalize(st);
  st = peer.prepare("DELETE FROM news WHERE k = ? AND r = ?");
  del.peerMs = peer.phase([&] {
    for (int i : removals) {
      peer.bindKey(st, i);
      sqlite3_bind_int(st, 2, i + 1);
      peer.step(st, SQLITE_DONE);
    }
  });
  sqlite3_finalize(st);
  peer.close();
  std::remove("bench.sqlite");
#endif

  std::printf("%d keys (index cache %d blocks)\n", n, TfIndexCacheBlocks);
  std::printf("  %-24s %10s %10s %7s %9s %9s\n", "phase", "ours ms", "SQLite ms", "ratio",
              "reads/op", "writes/op");
  for (const Phase* p : {&asc, &rnd, &find, &walk, &del})
    std::printf("  %-24s %10.1f %10.1f %7.2f %9.3f %9.3f\n", p->name, p->oursMs, p->peerMs,
                p->peerMs > 0 ? p->oursMs / p->peerMs : 0.0, p->reads, p->writes);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const int n = std::atoi(argv[i]);
    if (n < 2) die("a size of at least 2 keys");
    sizes.push_back(n);
  }
  if (sizes.empty()) sizes = {100000, 1000000};
  if (const char* blocks = std::getenv("KV_INDEX_CACHE_BLOCKS")) TfIndexCacheBlocks = std::atoi(blocks);
  char tmpl[] = "/tmp/benchindexpeerXXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) die("scratch directory");
  TfSyncOff = true;  // SQLite runs without syncs too
  for (int n : sizes) run(n);
  std::remove("KORVELAN.LCK");
  if (chdir("/") == 0) rmdir(tmpl);
  return 0;
}
