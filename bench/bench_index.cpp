// Index throughput on news-style keys (8 bytes, 29 entries a node): time,
// node reads and node writes per operation for insertion in ascending,
// descending and random order, finds of every key, full walks both ways and
// removal of half the keys; then checks that cached paths cost no I/O.
//
// bench_index [N ...]   (default: 100000 1000000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "db/tfnode.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Key {
  char text[24];
};

// Conference i / 10000 and sequence i % 10000, each in 4 characters.
Key newsKey(int i) {
  Key k;
  std::snprintf(k.text, sizeof k.text, "%4d%4d", i / 10000 + 1, i % 10000);
  return k;
}

struct Meter {
  const char* what;
  long ops;
  Clock::time_point t0 = Clock::now();
  uint64_t r0 = TfNodeReads, w0 = TfNodeWrites;
  void report() const {
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    const double n = static_cast<double>(ops);
    std::printf("  %-28s %9ld ops %9.0f ns/op %7.3f reads/op %7.3f writes/op\n", what, ops,
                ns / n, double(TfNodeReads - r0) / n, double(TfNodeWrites - w0) / n);
  }
};

void die(const char* what) {
  std::fprintf(stderr, "bench_index: %s failed, TfErr %d\n", what, TfErr);
  std::exit(1);
}

int16_t fresh(const char* name) {
  if (TFICREATE(name, 8, 'C', 0, "Conf_Seq") != 0) die("TFICREATE");
  const int16_t h = TFIOPEN(name);
  if (h < 0) die("TFIOPEN");
  return h;
}

void closeIndex(int16_t h, const char* what) {
  Meter m{what, 1};
  if (TFICLOSE(h) != 0) die("TFICLOSE");
  m.report();
}

void insertAll(const char* label, const std::vector<int>& order) {
  const int16_t h = fresh("BENCH");
  {
    Meter m{label, long(order.size())};
    for (int i : order)
      if (TFIPUTKEY(h, newsKey(i).text, i + 1) != 0) die("TFIPUTKEY");
    m.report();
  }
  closeIndex(h, "  close (flush)");
}

void run(int n) {
  std::printf("%d keys\n", n);
  std::vector<int> up(n);
  std::iota(up.begin(), up.end(), 0);
  std::vector<int> down(up.rbegin(), up.rend());
  std::vector<int> shuffled = up;
  std::mt19937 rng(12345);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);

  insertAll("insert ascending", up);
  insertAll("insert descending", down);
  insertAll("insert random", shuffled);  // BENCH.ndx keeps this one

  int16_t h = TFIOPEN("BENCH");
  char key[16];
  {
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    Meter m{"find every key, random", long(n)};
    for (int i : shuffled) {
      std::memcpy(key, newsKey(i).text, 9);
      if (TFIFINDKEY(h, key) != i + 1) die("TFIFINDKEY");
    }
    m.report();
  }
  {
    Meter m{"walk forward", long(n)};
    long seen = 0;
    for (int32_t r = TFIFIRST(h, key); r > 0; r = TFINEXT(h, key)) ++seen;
    if (seen != n) die("forward walk");
    m.report();
  }
  {
    Meter m{"walk backward", long(n)};
    long seen = 0;
    for (int32_t r = TFILAST(h, key); r > 0; r = TFIPREV(h, key)) ++seen;
    if (seen != n) die("backward walk");
    m.report();
  }
  {
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    Meter m{"remove half, random", long(n / 2)};
    for (int k = 0; k < n / 2; ++k) {
      const int i = shuffled[k];
      if (TFIDELKEY(h, newsKey(i).text, i + 1) != 0) die("TFIDELKEY");
    }
    m.report();
  }
  closeIndex(h, "  close (flush)");

  // Cached paths: the same find again, walk steps inside one leaf, and an
  // insertion into a leaf with room, must not touch the file.
  h = TFIOPEN("BENCH");
  const int probe = shuffled[n / 2 + 1];  // still present
  std::memcpy(key, newsKey(probe).text, 9);
  if (TFIFINDKEY(h, key) <= 0) die("TFIFINDKEY");
  uint64_t r0 = TfNodeReads, w0 = TfNodeWrites;
  for (int k = 0; k < 1000; ++k) {
    std::memcpy(key, newsKey(probe).text, 9);
    TFIFINDKEY(h, key);
  }
  std::printf("  repeated find, cached path:  %llu reads, %llu writes in 1000 finds\n",
              (unsigned long long)(TfNodeReads - r0), (unsigned long long)(TfNodeWrites - w0));
  r0 = TfNodeReads;
  w0 = TfNodeWrites;
  TFINEXT(h, key);
  TFIPREV(h, key);
  std::printf("  next + previous in one leaf: %llu reads, %llu writes\n",
              (unsigned long long)(TfNodeReads - r0), (unsigned long long)(TfNodeWrites - w0));
  // The removed key beside the probe goes back in: its leaf has room.
  const int gone = shuffled[0];
  std::memcpy(key, newsKey(gone).text, 9);
  TFIFINDKEY(h, key);  // load its path first
  r0 = TfNodeReads;
  w0 = TfNodeWrites;
  if (TFIPUTKEY(h, newsKey(gone).text, gone + 1) != 0) die("TFIPUTKEY");
  std::printf("  insertion without split:     %llu reads, %llu writes\n",
              (unsigned long long)(TfNodeReads - r0), (unsigned long long)(TfNodeWrites - w0));
  if (TFICLOSE(h) != 0) die("TFICLOSE");
  TFLERASE("BENCH.ndx");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const int n = std::atoi(argv[i]);
    if (n < 2) die("a size of at least 2 keys");  // the cached-path probes need two
    sizes.push_back(n);
  }
  if (sizes.empty()) sizes = {100000, 1000000};
  char tmpl[] = "/tmp/benchindexXXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) die("scratch directory");
  for (int n : sizes) run(n);
  if (chdir("/") == 0) rmdir(tmpl);
  return 0;
}
