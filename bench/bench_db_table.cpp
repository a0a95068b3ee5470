// Table and memo operations over tables of 10,000 and 100,000 records.
// Besides the time, each benchmark reports "syscalls/op": the system calls
// the layer made per operation, counted by the plain-file layer (TfSysCalls).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "db/tfile.h"
#include "db/tfsys.h"

namespace {

// The news table's layout: five texts, a flag and a memo number.
constexpr size_t kRecSize = 5 + 5 + 21 + 51 + 12 + 1 + 4;

// The descriptor starts zeroed, so whatever isn't set here stays zero; at most ten characters of
// the name are copied.
TvarT field(const char* name, char type, uint8_t width) {
  TvarT f{};
  strncpy(f.fnam, name, 10);
  f.ftyp = type;
  f.flen = width;
  return f;
}

// The offsets follow from kRecSize's terms: each text takes its declared width plus a terminator,
// so the texts start at 0, 5, 10, 31 and 82, the flag is byte 94 and the memo number, left zero,
// starts at 95. Record 10007 gets "   7" in both of the first two texts. Changing a width means
// changing kRecSize, these offsets and the field list in Scratch together.
void fillRecord(char* rec, int32_t i) {
  memset(rec, 0, kRecSize);
  snprintf(rec, 5, "%4d", i % 100);
  snprintf(rec + 5, 5, "%4d", i % 10000);
  strcpy(rec + 10, "December 3, 1988");
  snprintf(rec + 31, 51, "News item number %d", i);
  strcpy(rec + 82, "16:30:57.89");
  rec[94] = 1;
}

// A scratch directory holding NEWSTEXT with `records` records, made current.
class Scratch {
 public:
  explicit Scratch(int32_t records) {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/kvbenchXXXXXX";
    if (!mkdtemp(tmpl)) abort();
    dir_ = tmpl;
    // The table is named without a path, so the directory must be current before it is created.
    if (chdir(dir_.c_str()) != 0) abort();
    const TvarT fields[] = {field("Conf_Nbr", 'C', 4), field("Seq_Nbr", 'C', 4),
                            field("Fmt_Date", 'C', 20), field("Title", 'C', 50),
                            field("Time", 'C', 11),     field("Include", 'L', 1),
                            field("Text", 'M', 8)};
    if (TFDCREATE("NEWSTEXT", 7, fields) != 0) abort();
    hdl = TFDOPEN("NEWSTEXT");
    if (hdl < 0) abort();
    char rec[kRecSize];
    for (int32_t i = 1; i <= records; ++i) {
      fillRecord(rec, i);
      // A record number is obtained first, then its contents are written as live. The read
      // benchmarks ask for numbers 1 to `records`.
      int32_t no = TFDNEWREC(hdl);
      if (no < 0 || TFDWRITE(hdl, no, rec, TF_LIVE) != 0) abort();
    }
  }
  ~Scratch() {
    TFDCLOSE(hdl);
    // Leaves the directory before it is deleted; a failure here is ignored.
    if (chdir("/") != 0) {
    }
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int16_t hdl = -1;

 private:
  std::string dir_;
};

// Take `before` after all setup, or filling the table counts too. kAvgIterations divides the
// difference by the iterations: 3000 calls over 1000 iterations report 3.
void reportCalls(benchmark::State& state, uint64_t before) {
  state.counters["syscalls/op"] =
      benchmark::Counter(double(TfSysCalls - before), benchmark::Counter::kAvgIterations);
}

// The argument is only the starting size: each iteration adds a record.
void BM_AppendAndWrite(benchmark::State& state) {
  Scratch s(int32_t(state.range(0)));
  char rec[kRecSize];
  fillRecord(rec, 7);
  uint64_t before = TfSysCalls;
  for (auto _ : state) {
    int32_t no = TFDNEWREC(s.hdl);
    if (no < 0 || TFDWRITE(s.hdl, no, rec, TF_LIVE) != 0) state.SkipWithError("append failed");
  }
  reportCalls(state, before);
}

void BM_ReadInOrder(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Scratch s(n);
  char rec[kRecSize];
  int32_t no = 0;
  uint64_t before = TfSysCalls;
  for (auto _ : state) {
    // Cycles through 1 to n: with n = 10000, 0 gives 1 and 10000 wraps to 1.
    no = no % n + 1;
    if (TFDREAD(s.hdl, no, rec) < 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(rec[0]);
  }
  reportCalls(state, before);
}

void BM_ReadAtRandom(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  Scratch s(n);
  char rec[kRecSize];
  // The fixed seed repeats the same sequence on every run; drawing a number is part of the timed
  // loop.
  std::mt19937 rng(42);
  std::uniform_int_distribution<int32_t> pick(1, n);
  uint64_t before = TfSysCalls;
  for (auto _ : state) {
    if (TFDREAD(s.hdl, pick(rng), rec) < 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(rec[0]);
  }
  reportCalls(state, before);
}

// Whole lines are added until `len` is reached, then cut. For 200, ten lines of 21 characters make
// 210, cut to 200, and the two closing bytes bring it to 202.
std::string textOf(size_t len) {
  std::string t;
  while (t.size() < len) t += "A line of news text.\n";
  t.resize(len);
  return t + "\n\x1a";
}

void BM_MemoWrite(benchmark::State& state) {
  Scratch s(int32_t(state.range(0)));
  const std::string text = textOf(size_t(state.range(1)));
  // Declared outside the loop, so what one write leaves in it is passed to the next.
  int32_t block = 0;
  uint64_t before = TfSysCalls;
  for (auto _ : state) {
    if (TFDMEMOWRITE(s.hdl, &block, text.c_str()) != 0) state.SkipWithError("memo write failed");
  }
  reportCalls(state, before);
}

void BM_MemoRead(benchmark::State& state) {
  Scratch s(int32_t(state.range(0)));
  const std::string text = textOf(size_t(state.range(1)));
  std::vector<int32_t> blocks(64);
  for (int32_t& b : blocks)
    if (TFDMEMOWRITE(s.hdl, &b, text.c_str()) != 0) abort();
  // The read is given no buffer size, so this must hold the longest memo; the largest here is 5002
  // bytes.
  std::vector<char> out(30001);
  size_t i = 0;
  uint64_t before = TfSysCalls;
  for (auto _ : state) {
    // Visits the 64 memos in turn, starting over after the last.
    if (TFDMEMOREAD(s.hdl, blocks[i++ % blocks.size()], out.data()) != 0)
      state.SkipWithError("memo read failed");
    benchmark::DoNotOptimize(out[0]);
  }
  reportCalls(state, before);
}

}  // namespace

BENCHMARK(BM_AppendAndWrite)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ReadInOrder)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ReadAtRandom)->Arg(10000)->Arg(100000);
// Four runs, each table size with each text length: range(0) is the record count, range(1) the
// length given to textOf.
BENCHMARK(BM_MemoWrite)->ArgsProduct({{10000, 100000}, {200, 5000}});
BENCHMARK(BM_MemoRead)->ArgsProduct({{10000, 100000}, {200, 5000}});

BENCHMARK_MAIN();
