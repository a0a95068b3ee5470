// The line editor on a long text: cost per key while typing words that wrap
// at the window's edge (every key redraws the window), per Down and PgDn
// over a loaded text, and loading plus handing out a whole memo's worth.
#include <benchmark/benchmark.h>

#include <string>

#include "news/text_editor.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"

namespace k = scr::key;

namespace {

constexpr uint16_t kCtrlK = 0x250B, kCtrlQ = 0x1011;

// About 30000 characters: the most a memo keeps.
std::string memoWords() {
  std::string s;
  while (s.size() < 30000) s += "lorem ipsum dolor sit amet ";
  return s;
}

void openWith(int lines) {
  EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
  const std::string line(60, 'w');
  for (int i = 0; i < lines; ++i) EDITLOAD(line.c_str());
}

void BM_TypeWrappingText(benchmark::State& state) {
  const std::string text = memoWords().substr(0, state.range(0));
  for (auto _ : state) {
    scr::HeadlessBackend backend;
    scr::start(backend);
    EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
    for (unsigned char c : text) backend.addKey(k::forChar(c));
    backend.addKeys({kCtrlK, kCtrlQ});
    benchmark::DoNotOptimize(EDITRUN());
    EDITCLOSE();
    scr::end();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TypeWrappingText)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_MoveThroughLoadedText(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const uint16_t key = state.range(1) ? k::PgDn : k::Down;
  for (auto _ : state) {
    scr::HeadlessBackend backend;
    scr::start(backend);
    openWith(lines);
    for (int i = 0; i < lines; ++i) backend.addKey(key);
    backend.addKeys({kCtrlK, kCtrlQ});
    benchmark::DoNotOptimize(EDITRUN());
    EDITCLOSE();
    scr::end();
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_MoveThroughLoadedText)->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMillisecond);

void BM_LoadAndHandOut(benchmark::State& state) {
  scr::HeadlessBackend backend;
  scr::start(backend);
  char buf[70];
  for (auto _ : state) {
    openWith(500);
    benchmark::DoNotOptimize(EDITSIZE());
    while (EDITNEXT(buf)) benchmark::DoNotOptimize(buf);
    scr::closeWindow();
    EDITCLOSE();
  }
  scr::end();
}
BENCHMARK(BM_LoadAndHandOut)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
