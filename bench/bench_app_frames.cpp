// Terminal output of the real program driven headless: the bytes the frame
// differ sends for the first frame, for opening the File menu and for one
// character typed into a form field, and the time from start to the first
// frame, and every byte the terminal is sent before that first frame waits
// for a key. Each figure is measured on a terminal that has been sent the frames
// before it, as the backend keeps it. Output should follow the number of
// cells that changed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/korvelan.h"
#include "screen/platform/cell_screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "screen/platform/term_output.h"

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

// The bytes in a readable form: escapes as \e, control bytes as \xNN.
std::string escaped(const std::string& bytes) {
  std::string s;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      s += "\\e";
    } else if (c < 0x20 || c >= 0x7f) {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

// What the terminal knows after it has been sent frames[0..last-1] one
// after the other, as the backend sends them: cursor, colour and cursor
// shape carry over from frame to frame.
scr::TermState stateBefore(const std::vector<scr::CellScreen>& frames, size_t last,
                           const scr::OutputStyle& style) {
  scr::TermState term;
  for (size_t i = 0; i < last; ++i)
    (void)scr::renderFrame(i ? &frames[i - 1] : nullptr, frames[i], term, style);
  return term;
}

// The cost of going from frames[at-1] to frames[at] on a terminal that shows
// frames[at-1]; frames[0] is the repaint after the clear.
void report(benchmark::State& state, const std::vector<scr::CellScreen>& frames, size_t at) {
  scr::OutputStyle style;
  const scr::CellScreen* prev = at ? &frames.at(at - 1) : nullptr;
  const scr::TermState warm = stateBefore(frames, at, style);
  std::string out;
  for (auto _ : state) {
    scr::TermState term = warm;
    out = scr::renderFrame(prev, frames.at(at), term, style);
    benchmark::DoNotOptimize(out.data());
  }
  int cells = prev ? changedCells(*prev, frames[at]) : frames[at].rows() * frames[at].cols();
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["cells"] = cells;
  state.counters["bytes_per_cell"] = cells ? static_cast<double>(out.size()) / cells : 0.0;
  if (out.size() < 64) state.SetLabel(escaped(out));
}

void BM_FirstFrame(benchmark::State& state) {
  ScratchDir dir;
  report(state, framesFor({}), 0);
}

void BM_OpenFileMenu(benchmark::State& state) {
  ScratchDir dir;
  report(state, framesFor({k::AltF}), 1);
}

void BM_TypeOneCharacter(benchmark::State& state) {
  ScratchDir dir;
  // File, BBS, then one letter into the BBS Name field.
  report(state, framesFor({k::AltF, k::Enter, k::forChar('x')}), 3);
}

void BM_TypeNextCharacter(benchmark::State& state) {
  ScratchDir dir;
  // The second letter: the field is already being edited.
  report(state, framesFor({k::AltF, k::Enter, k::forChar('x'), k::forChar('y')}), 4);
}

// Renders each frame presented as the terminal backend sends it: the first
// as the repaint after the clear, every later one as its changes.
class CountingBackend : public scr::HeadlessBackend {
 public:
  void present(const scr::CellScreen& screen) override {
    bytes += scr::renderFrame(presented ? &last_ : nullptr, screen, term_, style_).size();
    last_ = screen;
    ++presented;
    HeadlessBackend::present(screen);
  }
  std::size_t bytes = 0;
  int presented = 0;

 private:
  scr::OutputStyle style_;
  scr::TermState term_;
  scr::CellScreen last_;
};

// Everything sent from the start of the screen to the first wait for a
// key, at 80 x 25.
void BM_BytesToFirstFrame(benchmark::State& state) {
  ScratchDir dir;
  std::size_t bytes = 0;
  int presents = 0;
  for (auto _ : state) {
    CountingBackend backend;
    bool first = true;
    backend.setIdle([&](scr::HeadlessBackend& b) {
      if (first) {
        bytes = backend.bytes;
        presents = backend.presented;
        first = false;
      }
      b.addKey(k::Esc);
    });
    MenuActions actions = menuActions();
    RUNKORVELAN(backend, {}, &actions);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["presents"] = presents;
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
BENCHMARK(BM_TypeNextCharacter);
BENCHMARK(BM_BytesToFirstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
