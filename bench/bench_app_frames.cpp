// Terminal output of the real program driven headless: the bytes the frame
// differ sends for the first frame, for opening the File menu and for one
// character typed into a form field, and the time from start to the first
// frame. Output should follow the number of cells that changed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/korvelan.h"
#include "screen/cell_screen.h"
#include "screen/headless_backend.h"
#include "screen/keys.h"
#include "screen/term_output.h"

namespace k = scr::key;

namespace {

// Runs Korvelan in a scratch directory; before each key of `keys` (and once
// more at the end) the frame shown is kept. Ends with Esc until it quits.
std::vector<scr::CellScreen> framesFor(const std::vector<uint16_t>& keys) {
  std::vector<scr::CellScreen> frames;
  scr::HeadlessBackend backend;
  size_t next = 0;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (next <= keys.size()) frames.push_back(b.shown());
    if (next < keys.size())
      b.addKey(keys[next]);
    else
      b.addKeys({k::Esc, k::Esc, k::Esc, k::Esc});
    ++next;
  });
  MenuActions actions = menuActions();
  RUNKORVELAN(backend, {}, &actions);
  return frames;
}

int changedCells(const scr::CellScreen& a, const scr::CellScreen& b) {
  int n = 0;
  for (size_t i = 0; i < a.cells().size(); ++i) n += !(a.cells()[i] == b.cells()[i]);
  return n;
}

struct ScratchDir {
  std::string path, previous;
  ScratchDir() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) previous = cwd;
    char tmpl[] = "/tmp/kvbench.XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
    if (!path.empty() && chdir(path.c_str()) != 0) path.clear();
  }
  ~ScratchDir() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) return;
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

void report(benchmark::State& state, const scr::CellScreen* prev, const scr::CellScreen& next) {
  scr::OutputStyle style;
  size_t bytes = 0;
  for (auto _ : state) {
    scr::TermState term;
    std::string out = scr::renderFrame(prev, next, term, style);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  int cells = prev ? changedCells(*prev, next) : next.rows() * next.cols();
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["cells"] = cells;
  state.counters["bytes_per_cell"] = cells ? static_cast<double>(bytes) / cells : 0.0;
}

void BM_FirstFrame(benchmark::State& state) {
  ScratchDir dir;
  auto frames = framesFor({});
  report(state, nullptr, frames.at(0));
}

void BM_OpenFileMenu(benchmark::State& state) {
  ScratchDir dir;
  auto frames = framesFor({k::AltF});
  report(state, &frames.at(0), frames.at(1));
}

void BM_TypeOneCharacter(benchmark::State& state) {
  ScratchDir dir;
  // File, BBS, then one letter into the BBS Name field.
  auto frames = framesFor({k::AltF, k::Enter, k::forChar('x')});
  report(state, &frames.at(2), frames.at(3));
}

void BM_StartToFirstFrame(benchmark::State& state) {
  ScratchDir dir;
  for (auto _ : state) {
    scr::HeadlessBackend backend;
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point first{};
    backend.setIdle([&](scr::HeadlessBackend& b) {
      if (first == std::chrono::steady_clock::time_point{}) first = std::chrono::steady_clock::now();
      b.addKey(k::Esc);
    });
    MenuActions actions = menuActions();
    RUNKORVELAN(backend, {}, &actions);
    state.SetIterationTime(std::chrono::duration<double>(first - start).count());
  }
}

}  // namespace

BENCHMARK(BM_FirstFrame);
BENCHMARK(BM_OpenFileMenu);
BENCHMARK(BM_TypeOneCharacter);
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
