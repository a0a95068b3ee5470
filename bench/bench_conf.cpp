// Conference table: building the picker's list and finding one conference
// over tables of growing size, and adding conferences through the screen
// (each add saves: record, header by reopening, index nodes).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "settings/conf_pick.h"
#include "settings/conf_screen.h"
#include "settings/conf_table.h"

namespace {

// A scratch directory holding a table of n conferences, current while alive.
class Scratch {
 public:
  // Moves into the new directory before the table is created, since OPENCONFCREATE is given no
  // path.
  explicit Scratch(int n) {
    char tmpl[] = "/tmp/kvbench_conf.XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ConfFiles f = OPENCONFCREATE();
    // Numbers run from 1 to n without gaps, which BM_FindConference relies on; n = 0 leaves the
    // table without records.
    for (int i = 1; i <= n; ++i) {
      ConfRec r {};
      CONFKEY(i, r.Conf_Nr);
      std::snprintf(r.Conf_Nm, sizeof r.Conf_Nm, "Conference %d", i);
      std::strcpy(r.Seqnc, "   1");
      std::strcpy(r.Format, "1");
      // The record number has to come first, because both the index entry and the write need it.
      int32_t recno = TFDNEWREC(f.dbf);
      TFIPUTKEY(f.ndx, r.Conf_Nr, recno);
      TFDWRITE(f.dbf, recno, &r, TF_LIVE);
    }
    CLOSECONF(f);
  }
  // The old directory becomes current again first, so the one being removed is no longer in use as
  // the current one.
  ~Scratch() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::string dir_;
  std::filesystem::path old_;
};

void BM_PickerList(benchmark::State& state) {
  // Filled before the loop, so only building the list is timed.
  Scratch s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto list = CONFENTRIES();
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PickerList)->Arg(20)->Arg(254)->Arg(2000);

void BM_FindConference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scratch s(n);
  ConfFiles f;
  if (!OPENCONF(f)) {
    state.SkipWithError("table does not open");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    char k[5];
    // Keys go from 1 to n and round again: with n = 20, i = 19 gives 20 and i = 20 gives 1, so
    // each lookup is for a conference that was added.
    CONFKEY(i++ % n + 1, k);
    ConfRec r {};
    benchmark::DoNotOptimize(FINDCONF(f, k, r));
  }
  CLOSECONF(f);
}
BENCHMARK(BM_FindConference)->Arg(20)->Arg(2000);

void BM_ScreenAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Setting up the table, screen and keys is kept out of the measured time.
    state.PauseTiming();
    Scratch s(0);
    scr::HeadlessBackend be;
    scr::start(be);
    // Keys are queued ahead because nothing else supplies them while CONFCONFIG runs: each number
    // followed by F2, then one Esc at the end.
    for (int i = 1; i <= n; ++i) {
      be.type(std::to_string(i));
      be.addKey(scr::key::F2);
    }
    be.addKey(scr::key::Esc);
    state.ResumeTiming();
    CONFCONFIG();
    state.PauseTiming();
    // The screen uses this pass's backend, so it is ended before the backend goes out of scope.
    scr::end();
    state.ResumeTiming();
  }
  // Counted in conferences, so the reported rate is adds per second.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScreenAdd)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
