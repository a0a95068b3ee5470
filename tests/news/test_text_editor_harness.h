// Runs the news editor on a headless screen with scripted keys and keeps
// what a test looks at: the text handed out, the saved flag, and the
// window's text rows and cursor when the script runs out.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "news/text_editor.h"
#include "screen/platform/keys.h"
#include "tests/screen/widgets/widget_harness.h"

namespace edtest {

inline constexpr uint16_t CtrlK = 0x250B;
inline constexpr uint16_t CtrlQ = 0x1011;
inline constexpr int kTextTop = kEditTop + 1, kTextLeft = kEditLeft + 1;
inline constexpr int kRows = kEditBottom - kEditTop - 1;   // 18 text rows
inline constexpr int kCols = kEditRight - kEditLeft - 1;   // 61 inner columns
inline constexpr int kWidth = kCols - 1;                   // 60 text columns

// Typed text or a key pressed a number of times.
struct Step {
  std::string text;
  uint16_t code = 0;
  int times = 1;
  Step(const char* s) : text(s) {}
  Step(std::string s) : text(std::move(s)) {}
  Step(uint16_t c, int n = 1) : code(c), times(n) {}
};

inline std::vector<uint16_t> keysOf(const std::vector<Step>& steps) {
  std::vector<uint16_t> out;
  for (const Step& s : steps) {
    for (unsigned char c : s.text) out.push_back(scr::key::forChar(c));
    if (s.text.empty())
      for (int i = 0; i < s.times; ++i) out.push_back(s.code);
  }
  return out;
}

struct Snapshot {
  std::vector<std::string> rows;  // the text rows, inner width each
  int cursorRow = -1, cursorCol = -1;  // in text rows and columns
  std::string top, bottom;             // border texts at the indicator places
  uint8_t frameAttr = 0, textAttr = 0;  // top-left corner, first text cell
  bool cursorVisible = false;
};

inline Snapshot snap() {
  Snapshot s;
  for (int r = 0; r < kRows; ++r) s.rows.push_back(kvtest::textAt(kTextTop + r, kTextLeft, kCols));
  s.cursorRow = scr::screen().cursorRow() - kTextTop;
  s.cursorCol = scr::screen().cursorCol() - kTextLeft;
  s.top = kvtest::textAt(kEditTop, kEditLeft + 2, 10);
  s.bottom = kvtest::textAt(kEditBottom, kEditLeft + 5, 3);
  s.frameAttr = kvtest::attrAt(kEditTop, kEditLeft);
  s.textAttr = kvtest::attrAt(kTextTop, kTextLeft);
  s.cursorVisible = scr::screen().cursorVisible();
  return s;
}

// The rows a window showing these lines from its first row must hold.
inline std::vector<std::string> rowsOf(const std::vector<std::string>& lines, size_t from = 0) {
  std::vector<std::string> rows;
  for (int r = 0; r < kRows; ++r) {
    std::string row = from + r < lines.size() ? lines[from + r] : "";
    row.resize(kCols, ' ');
    rows.push_back(row);
  }
  return rows;
}

struct Outcome {
  int saved = -1;
  int size = -1;
  std::vector<std::string> lines;
  Snapshot idle;
};

// Closes the editor even when a test fails half way.
struct EditorGuard {
  ~EditorGuard() { EDITCLOSE(); }
};

inline std::vector<std::string> handOut() {
  std::vector<std::string> lines;
  char buf[kWidth + 10];
  int more = 1;
  while (more) {
    more = EDITNEXT(buf);
    lines.emplace_back(buf);
  }
  return lines;
}

// Loads the lines, performs the keys, takes a snapshot when they run out,
// then performs `ending` (which must end editing).
inline Outcome runEditor(const std::vector<std::string>& load, const std::vector<Step>& steps,
                         std::initializer_list<uint16_t> ending = {CtrlK, CtrlQ}) {
  kvtest::HeadlessScreen hs;
  EditorGuard guard;
  Outcome out;
  EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
  for (const std::string& l : load) EDITLOAD(l.c_str());
  for (uint16_t k : keysOf(steps)) hs.backend.addKey(k);
  hs.whenIdle([&] { out.idle = snap(); }, ending);
  out.saved = EDITRUN();
  out.size = EDITSIZE();
  out.lines = handOut();
  return out;
}

}  // namespace edtest
