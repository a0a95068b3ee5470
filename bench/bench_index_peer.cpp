// The index beside SQLite, the embedded database a SysOp would pick instead,
// on the same 8-byte news keys, 100,000 and 1,000,000 of them (keys): a
// build by insertion in ascending and in random order, finds of every key in
// random order, an ordered walk and removal of half the keys at random. Each
// phase is one session on our side and one transaction on SQLite's (a
// WITHOUT ROWID table of (key, record number)), both without syncs and
// SQLite without a journal, and both given the same cache: SQLite's
// cache_size is set to the bytes of our index cache (TfIndexCacheBlocks
// blocks of 512 bytes; KV_INDEX_CACHE_BLOCKS sets another). The phases after
// the build start from a copy of an index built at random, opened afresh.
// On one and two processors (cpus), repetitions interleaved, medians, our
// time over SQLite's at the end; our node reads and writes per operation as
// counters.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/peer_bench.h"
#include "bench/scratch_dir.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfsession.h"

#if KV_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace fs = std::filesystem;

namespace {

void die(const char* what) {
  std::fprintf(stderr, "bench_index_peer: %s failed, TfErr %d\n", what, TfErr);
  std::exit(1);
}

struct Key {
  char text[24];
};

// The keys and orders of one size, made before any clock starts.
struct Keys {
  std::vector<Key> keys;
  std::vector<int> up, shuffled, finds, removals;
  explicit Keys(int n) {
    keys.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      std::snprintf(keys[size_t(i)].text, sizeof keys[0].text, "%4d%4d", i / 10000 + 1,
                    i % 10000);
    up.resize(static_cast<size_t>(n));
    std::iota(up.begin(), up.end(), 0);
    shuffled = finds = removals = up;
    std::mt19937 rng(12345);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::shuffle(finds.begin(), finds.end(), rng);
    std::shuffle(removals.begin(), removals.end(), rng);
    removals.resize(size_t(n / 2));
  }
  const char* key(int i) const { return keys[size_t(i)].text; }
};

const Keys& keysOf(int n) {
  static std::map<int, Keys> made;
  return made.try_emplace(n, n).first->second;
}

// The scratch directory, current for the program's life, and the layer set
// up as both sides run.
void scratch() {
  static const ScratchDir dir("benchindexpeer");
  static const bool set = [] {
    if (const char* blocks = std::getenv("KV_INDEX_CACHE_BLOCKS"))
      TfIndexCacheBlocks = std::atoi(blocks);
    TfSyncOff = true;  // SQLite runs without syncs too
    return true;
  }();
  (void)set;
}

enum Phase : int64_t { kAscending, kRandom, kFind, kWalk, kRemove };

// A benchmark's phase and keys, the index the later phases start from built
// first by `build`.
struct PhaseOf {
  PhaseOf(const benchmark::State& state, void (*build)(int))
      : n(static_cast<int>(state.range(2))), phase(static_cast<Phase>(state.range(1))), k(keysOf(n)) {
    scratch();
    if (phase >= kFind) build(n);
  }
  const int n;
  const Phase phase;
  const Keys& k;
};

// ---- ours -------------------------------------------------------------------

// One phase inside a session, timed; node reads and writes per operation.
void oursTimed(benchmark::State& state, long ops, const std::function<void()>& f) {
  const uint64_t r0 = TfNodeReads, w0 = TfNodeWrites;
  const auto t0 = peer::Clock::now();
  if (TFSBEGIN(".") != 0) die("TFSBEGIN");
  f();
  if (TFSCOMMIT() != 0) die("TFSCOMMIT");
  state.SetIterationTime(peer::secondsSince(t0));
  state.counters["node_reads_per_op"] = double(TfNodeReads - r0) / double(ops);
  state.counters["node_writes_per_op"] = double(TfNodeWrites - w0) / double(ops);
}

void insertOurs(const Keys& k, const std::vector<int>& order, int16_t h) {
  for (int i : order)
    if (TFIPUTKEY(h, k.key(i), i + 1) != 0) die("TFIPUTKEY");
}

// An index of every key, inserted at random, kept as the phases' start.
const std::string& builtOurs(int n) {
  static std::map<int, std::string> built;
  auto [at, fresh] = built.try_emplace(n, "BUILT" + std::to_string(n) + ".ndx");
  if (!fresh) return at->second;
  if (TFICREATE("BENCH", 8, 'C', 0, "Conf_Seq") != 0) die("TFICREATE");
  const int16_t h = TFIOPEN("BENCH");
  if (h < 0 || TFSBEGIN(".") != 0) die("TFIOPEN");
  insertOurs(keysOf(n), keysOf(n).shuffled, h);
  if (TFICLOSE(h) != 0 || TFSCOMMIT() != 0) die("TFICLOSE");
  fs::rename("BENCH.ndx", at->second);
  return at->second;
}

void BM_Ours(benchmark::State& state) {
  const PhaseOf of(state, [](int size) { builtOurs(size); });
  const int n = of.n;  // plain names: clang captures no structured binding
  const Phase phase = of.phase;
  const Keys& k = of.k;
  if (!peer::holdCpus(state)) return;
  char key[16];
  for (auto _ : state) {
    int16_t h = -1;
    if (phase <= kRandom) {
      TFLERASE("BENCH.ndx");
      if (TFICREATE("BENCH", 8, 'C', 0, "Conf_Seq") != 0) die("TFICREATE");
    } else {
      fs::copy_file(builtOurs(n), "BENCH.ndx", fs::copy_options::overwrite_existing);
    }
    h = TFIOPEN("BENCH");
    if (h < 0) die("TFIOPEN");
    switch (phase) {
      case kAscending:
      case kRandom:
        oursTimed(state, n, [&] {
          insertOurs(k, phase == kAscending ? k.up : k.shuffled, h);
          if (TFICLOSE(h) != 0) die("TFICLOSE");
        });
        h = -1;
        break;
      case kFind:
        oursTimed(state, n, [&] {
          for (int i : k.finds) {
            std::memcpy(key, k.key(i), 9);
            if (TFIFINDKEY(h, key) != i + 1) die("TFIFINDKEY");
          }
        });
        break;
      case kWalk:
        oursTimed(state, n, [&] {
          long seen = 0;
          for (int32_t r = TFIFIRST(h, key); r > 0; r = TFINEXT(h, key)) ++seen;
          if (seen != n) die("walk");
        });
        break;
      case kRemove:
        oursTimed(state, n / 2, [&] {
          for (int i : k.removals)
            if (TFIDELKEY(h, k.key(i), i + 1) != 0) die("TFIDELKEY");
          if (TFICLOSE(h) != 0) die("TFICLOSE");
        });
        h = -1;
        break;
    }
    if (h >= 0 && TFICLOSE(h) != 0) die("TFICLOSE");
  }
}

// ---- SQLite -----------------------------------------------------------------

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
  // Our cache's bytes, as SQLite counts them (negative: KiB).
  void open(const char* file) {
    if (sqlite3_open(file, &db) != SQLITE_OK) die("sqlite3_open");
    const long kib = static_cast<long>(TfIndexCacheBlocks) * TF_BLOCK / 1024;
    exec(("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-" +
          std::to_string(kib) + ";")
             .c_str());
  }
  void create(const char* file) {
    std::remove(file);
    open(file);
    exec("CREATE TABLE news(k BLOB, r INTEGER, PRIMARY KEY(k, r)) WITHOUT ROWID");
  }
  void close() {
    sqlite3_close(db);
    db = nullptr;
  }
  void bindKey(sqlite3_stmt* st, const Keys& k, int i) {
    sqlite3_bind_blob(st, 1, k.key(i), 8, SQLITE_TRANSIENT);
  }
  // Steps st once for each key of order (and its record number, when st
  // takes one), the result handed to check.
  void eachKey(sqlite3_stmt* st, const Keys& k, const std::vector<int>& order, bool recno,
               const std::function<void(int i, int rc)>& check) {
    for (int i : order) {
      bindKey(st, k, i);
      if (recno) sqlite3_bind_int(st, 2, i + 1);
      check(i, sqlite3_step(st));
      sqlite3_reset(st);
    }
  }
  void done(int rc) {
    if (rc != SQLITE_DONE) die(sqlite3_errmsg(db));
  }
  void insert(const Keys& k, const std::vector<int>& order) {
    sqlite3_stmt* st = prepare("INSERT INTO news VALUES(?, ?)");
    eachKey(st, k, order, true, [this](int, int rc) { done(rc); });
    sqlite3_finalize(st);
  }
  void timed(benchmark::State& state, const std::function<void()>& f) {
    const auto t0 = peer::Clock::now();
    exec("BEGIN");
    f();
    exec("COMMIT");
    state.SetIterationTime(peer::secondsSince(t0));
  }
};

const std::string& builtPeer(int n) {
  static std::map<int, std::string> built;
  auto [at, fresh] = built.try_emplace(n, "built" + std::to_string(n) + ".sqlite");
  if (!fresh) return at->second;
  Peer p;
  p.create(at->second.c_str());
  p.exec("BEGIN");
  p.insert(keysOf(n), keysOf(n).shuffled);
  p.exec("COMMIT");
  p.close();
  return at->second;
}

void BM_Sqlite(benchmark::State& state) {
  const PhaseOf of(state, [](int size) { builtPeer(size); });
  const int n = of.n;
  const Phase phase = of.phase;
  const Keys& k = of.k;
  if (!peer::holdCpus(state)) return;
  for (auto _ : state) {
    Peer p;
    if (phase <= kRandom) {
      p.create("bench.sqlite");
    } else {
      fs::copy_file(builtPeer(n), "bench.sqlite", fs::copy_options::overwrite_existing);
      p.open("bench.sqlite");
    }
    sqlite3_stmt* st = nullptr;
    switch (phase) {
      case kAscending:
      case kRandom:
        p.timed(state, [&] { p.insert(k, phase == kAscending ? k.up : k.shuffled); });
        break;
      case kFind:
        st = p.prepare("SELECT r FROM news WHERE k = ? LIMIT 1");
        p.timed(state, [&] {
          p.eachKey(st, k, k.finds, false, [st](int i, int rc) {
            if (rc != SQLITE_ROW || sqlite3_column_int(st, 0) != i + 1) die("find");
          });
        });
        break;
      case kWalk:
        st = p.prepare("SELECT k, r FROM news ORDER BY k, r");
        p.timed(state, [&] {
          long seen = 0;
          while (sqlite3_step(st) == SQLITE_ROW) ++seen;
          if (seen != n) die("walk");
        });
        break;
      case kRemove:
        st = p.prepare("DELETE FROM news WHERE k = ? AND r = ?");
        p.timed(state, [&] { p.eachKey(st, k, k.removals, true, [&p](int, int rc) { p.done(rc); }); });
        break;
    }
    if (st) sqlite3_finalize(st);
    p.close();
  }
}

#endif

void phaseArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cpus", "phase", "keys"});
  for (const int cpus : {1, 2})
    for (const int n : {100000, 1000000})
      for (int64_t phase = kAscending; phase <= kRemove; ++phase) b->Args({cpus, phase, n});
  b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Ours)->Apply(phaseArgs);
#if KV_HAVE_SQLITE
BENCHMARK(BM_Sqlite)->Apply(phaseArgs);
#endif

}  // namespace

// phase: 0 ascending build, 1 random build, 2 find every key at random,
// 3 ordered walk, 4 removal of half the keys at random.
int main(int argc, char** argv) {
  return peer::main(argc, argv, {{"BM_Ours", "BM_Sqlite", ""}}, 5);
}
