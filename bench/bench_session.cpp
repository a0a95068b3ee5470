// What the atomic sessions cost: an import of 20,000 news files and one
// Create (the store of a new item, Seqnc included), each with the journal
// and its syncs (syncs:1) and with the syncs turned into no-ops (syncs:0),
// which is what the layer cost before sessions plus the journal's writes.
// Counters: syncs and plain-file system calls per operation.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/scratch_dir.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "db/tfsys.h"
#include "kvintake/intake.h"
#include "news/create_news.h"
#include "news/news_table.h"
#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "settings/conf_pick.h"
#include "settings/conf_table.h"
#include "settings/options.h"

namespace fs = std::filesystem;

namespace {

// Both benchmarks set the global TfSyncOff from their syncs argument, work on relative file names
// in the current directory, and report the growth of the running counters TfSyncs and TfSysCalls
// as averages per iteration. They put TfSyncOff back to false at the end, since it would otherwise
// carry over into whatever runs next in the process. BM_Create needs more setup, in order: a
// started screen, a conference record, an imported table, and then a script of keys before each
// timed call.
void writeNewsFiles(long n) {
  char name[32], body[256];
  for (long i = 0; i < n; ++i) {
    // Remainder and quotient together give each i its own name: 0 becomes 1-1.nws, 49 becomes
    // 50-1.nws and 50 becomes 1-2.nws. With 20,000 files, each conference gets 400.
    std::snprintf(name, sizeof name, "%ld-%ld.nws", i % 50 + 1, i / 50 + 1);
    const int len = std::snprintf(body, sizeof body,
                                  "News item %ld\r\n4:30 PM\r\nDecember 3, 1988\r\n"
                                  "First line of item %ld.\r\nThe last line.\r\n",
                                  i, i);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, body, static_cast<size_t>(len)) != len) std::abort();
    ::close(fd);
  }
}

void removeTable() {
  // Results of unlink are ignored, so the first iteration, which has no table yet, passes through
  // here as well.
  for (const char* f : {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx"}) ::unlink(f);
}

void BM_Import(benchmark::State& state) {
  ScratchDir dir("kvsession");
  const long files = state.range(0);
  TfSyncOff = state.range(1) == 0;
  writeNewsFiles(files);
  const uint64_t syncs = TfSyncs, calls = TfSysCalls;
  for (auto _ : state) {
    state.PauseTiming();
    removeTable();
    state.ResumeTiming();
    if (KVINTAKE() != 0) state.SkipWithError("kvintake failed");
  }
  state.counters["syncs/run"] =
      benchmark::Counter(static_cast<double>(TfSyncs - syncs), benchmark::Counter::kAvgIterations);
  // Divided by the files here and by the iterations in the library: 120,000 calls over 3 runs of
  // 20,000 files would show as 2.
  state.counters["calls/file"] = benchmark::Counter(
      static_cast<double>(TfSysCalls - calls) / static_cast<double>(files),
      benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * files);
  TfSyncOff = false;
}
BENCHMARK(BM_Import)
    ->ArgsProduct({{20000}, {1, 0}})
    ->ArgNames({"files", "syncs"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Create(benchmark::State& state) {
  ScratchDir dir("kvsession");
  TfSyncOff = state.range(0) == 0;
  scr::HeadlessBackend backend(25);
  scr::start(backend);
  DEFAULTOPTIONS();
  {
    ConfFiles conf = OPENCONFCREATE();
    // Zeroed first, so the fields not set below are written as zeros and not as whatever was on
    // the stack.
    ConfRec rec{};
    CONFKEY(1, rec.Conf_Nr);
    std::strcpy(rec.Conf_Nm, "Bench");
    std::strcpy(rec.Path, ".");
    std::strcpy(rec.ANSI_Nm, "NEWSA");
    std::strcpy(rec.ASCII_Nm, "NEWS");
    std::strcpy(rec.Seqnc, "   1");
    rec.Format[0] = '1';
    // The record number has to exist before the next two lines, because the index entry and the
    // record written must agree on it.
    const int32_t r = TFDNEWREC(conf.dbf);
    TFIPUTKEY(conf.ndx, rec.Conf_Nr, r);
    TFDWRITE(conf.dbf, r, &rec, TF_LIVE);
    CLOSECONF(conf);
  }
  // A table of a board that has run a while: 2,000 items.
  writeNewsFiles(2000);
  KVINTAKE();
  char key[CONF_KEYLEN + 1];
  CONFKEY(1, key);
  // Read only after the import above, so that the syncs of the setup stay out of syncs/create.
  const uint64_t syncs = TfSyncs;
  for (auto _ : state) {
    state.PauseTiming();
    // Seqnc wraps before the conference is full.
    if (state.iterations() % 9000 == 0) {
      ConfFiles conf;
      OPENCONF(conf);
      ConfRec rec{};
      const int32_t r = FINDCONF(conf, key, rec);
      std::strcpy(rec.Seqnc, "   1");
      TFDWRITE(conf.dbf, r, &rec, TF_LIVE);
      CLOSECONF(conf);
    }
    // The whole dialogue is queued while the clock is stopped: the title and Enter, the text, then
    // Ctrl-K Ctrl-Q. It must be complete before CREATENEWS starts, as nothing adds keys while it
    // runs.
    for (char c : std::string("Title")) backend.addKey(scr::key::forChar(static_cast<uint8_t>(c)));
    backend.addKey(scr::key::Enter);
    for (char c : std::string("One line of text")) backend.addKey(scr::key::forChar(static_cast<uint8_t>(c)));
    backend.addKey(scr::key::ctrl('k'));
    backend.addKey(scr::key::ctrl('q'));
    state.ResumeTiming();
    CREATENEWS(1);
  }
  state.counters["syncs/create"] =
      benchmark::Counter(static_cast<double>(TfSyncs - syncs), benchmark::Counter::kAvgIterations);
  scr::end();
  TfSyncOff = false;
}
BENCHMARK(BM_Create)->Arg(1)->Arg(0)->ArgName("syncs")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
