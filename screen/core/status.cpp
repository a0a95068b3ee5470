/*
 * Lays a short text over the bottom row and later takes it off again. tellStatus() keeps two
 * copies of each cell, before and after drawing; clearStatus() compares the screen with the second
 * to decide where the first may go back.
 */
#include "screen/core/status.h"

#include <string>
#include <vector>

#include "screen/core/screen.h"

namespace scr {
namespace {

struct Status {
  bool shown = false;
  int row = 0;
  std::vector<Cell> under;  // the cells the text covered, from column kCol
  std::vector<Cell> drawn;  // what the text put there
};

constexpr int kCol = 2;

Status& status() {
  static Status s;
  return s;
}

}  // namespace

void tellStatus(std::string_view text) {
  clearStatus();
  if (!started()) return;
  CellScreen& cs = screen();
  Status& s = status();
  std::string shown(1, ' ');
  // The cut leaves room for the two blanks and for kCol free columns at either end.
  shown.append(text.substr(0, kScreenCols - 2 * kCol - 2));
  shown.push_back(' ');
  s.row = cs.rows() - 1;
  const uint8_t attr = cs.at(s.row, 0).attr;
  s.under.clear();
  s.drawn.clear();
  for (size_t i = 0; i < shown.size(); ++i) {
    const int col = kCol + static_cast<int>(i);
    s.under.push_back(cs.at(s.row, col));
    cs.putRaw(s.row, col, Cell{static_cast<uint8_t>(shown[i]), attr});
    s.drawn.push_back(cs.at(s.row, col));
  }
  s.shown = true;
}

bool statusShown() { return status().shown; }

void resetStatus() { status().shown = false; }

void clearStatus() {
  Status& s = status();
  if (!s.shown) return;
  s.shown = false;
  if (!started()) return;
  CellScreen& cs = screen();
  // The screen has shrunk past the row, so there is nothing to put back.
  if (s.row >= cs.rows()) return;
  for (size_t i = 0; i < s.under.size(); ++i) {
    const int col = kCol + static_cast<int>(i);
    if (cs.at(s.row, col) == s.drawn[i]) cs.putRaw(s.row, col, s.under[i]);
  }
}

}  // namespace scr
