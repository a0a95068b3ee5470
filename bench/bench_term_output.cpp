// Bytes and time the frame differ needs for: the first frame of the main
// screen, a menu window opening over it, and one typed character.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "look/scheme.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/cell_screen.h"
#include "screen/platform/charset.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/term_output.h"

namespace {

namespace sch = scheme;

struct Frames {
  scr::CellScreen main, menu, field, firstKey, secondKey;
};

const Frames& frames() {
  static const Frames f = [] {
    Frames out;
    scr::HeadlessBackend backend;
    scr::start(backend);
    scr::hideCursor();
    scr::WindowLayout w;
    w.rect = {0, 0, 24, 79};
    w.box = sch::menuBox;
    w.border = sch::menuBorder;
    w.attr = sch::menuWindow;
    scr::openWindow(w);
    scr::borderText(scr::Edge::Top, 65, " Version 1.09 ", sch::menuBorder);
    scr::borderText(scr::Edge::Bottom, 2, " F1 - Help ", sch::menuBorder);
    scr::writeAt(0, 1, "File", sch::menuItem);
    scr::writeAt(0, 11, "Create", sch::menuItem);
    scr::writeAt(0, 21, "Edit", sch::menuItem);
    scr::writeAt(0, 29, "Export", sch::menuItem);
    scr::writeAt(0, 73, "Quit", sch::menuItem);
    scr::writeAt(0, 1, "File", sch::menuBar);
    scr::writeAt(1, 1, "Define system parameters and conference information", sch::menuItem);
    scr::horizontalLine(2, sch::menuBox, sch::menuBorder);
    scr::writeCentred(21, "Korvelan Bulletin Board System News Manager", sch::menuItem);
    scr::writeCentred(22, "Written for the SysOps of bulletin boards", sch::menuItem);
    out.main = scr::screen();

    scr::WindowLayout m;
    m.rect = {3, 1, 7, 15};
    m.box = sch::menuBox;
    m.border = sch::menuBorder;
    m.attr = sch::menuWindow;
    m.shadow = true;
    scr::openWindow(m);
    scr::writeAt(0, 1, "BBS", sch::menuBar);
    scr::writeAt(1, 1, "Conference", sch::menuItem);
    scr::writeAt(2, 1, "Colors", sch::menuItem);
    out.menu = scr::screen();
    scr::closeWindow();

    scr::WindowLayout form;
    form.rect = {6, 10, 12, 69};
    form.box = sch::formBox;
    form.border = sch::formBorder;
    form.attr = sch::formWindow;
    scr::openWindow(form);
    scr::writeAt(1, 2, "BBS Name  :", sch::formLabel);
    scr::writeAt(1, 14, "Night Owl BBS                 ", sch::formActiveField);
    scr::showCursor();
    scr::setCursorIn(1, 27);
    out.field = scr::screen();
    scr::writeAt(1, 27, "X", sch::formActiveField);
    scr::setCursorIn(1, 28);
    out.firstKey = scr::screen();
    scr::writeAt(1, 28, "Y", sch::formActiveField);
    scr::setCursorIn(1, 29);
    out.secondKey = scr::screen();
    scr::end();
    return out;
  }();
  return f;
}

void BM_FirstFrame(benchmark::State& state) {
  scr::OutputStyle style;
  std::size_t bytes = 0;
  for (auto _ : state) {
    scr::TermState ts;
    std::string out = scr::renderFrame(nullptr, frames().main, ts, style);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The first frame in each character set: UTF-8 (0), CP437 bytes (1), ASCII
// with xterm's line drawing (2): the frames switch in and out of the
// line-drawing set at every label.
void BM_FirstFrameInCharset(benchmark::State& state) {
  scr::OutputStyle style;
  style.charset = static_cast<scr::Charset>(state.range(0));
  style.acsOn = "\x1b(0";
  style.acsOff = "\x1b(B";
  style.acs = scr::acsTable("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
  std::size_t bytes = 0;
  for (auto _ : state) {
    scr::TermState ts;
    std::string out = scr::renderFrame(nullptr, frames().menu, ts, style);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Only the last step is timed; the frames before it set the terminal state
// as a running program would have left it.
void BM_Diff(benchmark::State& state, std::initializer_list<const scr::CellScreen*> path) {
  scr::OutputStyle style;
  scr::TermState warm;
  const scr::CellScreen* prev = nullptr;
  std::vector<const scr::CellScreen*> frames(path);
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    (void)scr::renderFrame(prev, *frames[i], warm, style);
    prev = frames[i];
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    scr::TermState ts = warm;
    std::string out = scr::renderFrame(prev, *frames.back(), ts, style);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_MenuWindowOpens(benchmark::State& state) { BM_Diff(state, {&frames().main, &frames().menu}); }
// The first key after a repaint also pays for the field colour.
void BM_FirstTypedCharacter(benchmark::State& state) {
  BM_Diff(state, {&frames().field, &frames().firstKey});
}
void BM_NextTypedCharacter(benchmark::State& state) {
  BM_Diff(state, {&frames().field, &frames().firstKey, &frames().secondKey});
}

// The same key measured against a terminal whose state is unknown (a fresh
// TermState): a full cursor address, a full colour reset, the cursor shape
// and visibility all go out again. A running backend never starts from
// here; this is what a measurement without the earlier frames sees.
void BM_TypedCharacterFromUnknownState(benchmark::State& state) {
  scr::OutputStyle style;
  std::size_t bytes = 0;
  for (auto _ : state) {
    scr::TermState ts;
    std::string out = scr::renderFrame(&frames().field, frames().firstKey, ts, style);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_FirstFrame);
BENCHMARK(BM_FirstFrameInCharset)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_MenuWindowOpens);
BENCHMARK(BM_FirstTypedCharacter);
BENCHMARK(BM_NextTypedCharacter);
BENCHMARK(BM_TypedCharacterFromUnknownState);

}  // namespace

BENCHMARK_MAIN();
