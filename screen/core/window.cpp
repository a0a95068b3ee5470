/*
 * Keeps a stack of windows that are drawn straight into the one shared cell screen. Opening a
 * window saves the cells it will cover and closing puts them back, so windows have to close in
 * reverse order for the saved cells to be right. Text and painting calls work on the top window,
 * take coordinates relative to its interior (the border calls: to its frame) and return a code,
 * drawing nothing when a check fails. The display changes only at a later flush.
 */
#include "screen/core/window.h"

#include <utility>
#include <vector>

#include "screen/core/box.h"
#include "screen/core/errors.h"
#include "screen/core/look.h"
#include "screen/core/screen.h"

namespace scr {
namespace {

struct SavedCell {
  int row, col;
  Cell cell;
};

struct Window {
  WindowInfo info;
  std::vector<Cell> under;           // the rectangle, row by row
  // Each cell carries its position because a shadow is not a rectangle and may be cut off at the
  // screen's edge.
  std::vector<SavedCell> underShadow;
};

struct Stack {
  std::vector<Window> windows;
  // Not set back by resetWindows(), so a handle from before a reset does not match a new window.
  int nextHandle = 1;
  bool shadows = look::shadows;
};

Stack& stack() {
  static Stack s;
  return s;
}

Window* top() {
  auto& w = stack().windows;
  return w.empty() ? nullptr : &w.back();
}

void restore(const Window& w) {
  CellScreen& s = screen();
  for (const SavedCell& sc : w.underShadow) s.putRaw(sc.row, sc.col, sc.cell);
  const Rect& r = w.info.outer;
  std::size_t i = 0;
  // The same row-by-row order as the saving loop in openWindow(); the index i relies on it.
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) s.putRaw(row, col, w.under[i++]);
}

// Checks a span inside the current window's interior.
int checkSpan(const Window* w, int row, int col, int count) {
  if (!w) return kNoWindow;
  const WindowInfo& i = w->info;
  // A start outside the interior is kBadCoords, while a good start with too long a span is
  // kTooLong: with 59 columns, 10 cells from column 50 would need 60. A count of 0 passes, but its
  // start must still lie inside.
  if (row < 0 || row >= i.innerRows || col < 0 || col >= i.innerCols) return kBadCoords;
  if (count < 0) return kBadCoords;
  if (col + count > i.innerCols) return kTooLong;
  return kOk;
}

int write(int row, int col, std::string_view text, uint8_t attr, bool mapped) {
  Window* w = top();
  int rc = checkSpan(w, row, col, static_cast<int>(text.size()));
  if (rc != kOk) return rc;
  CellScreen& s = screen();
  const int r = w->info.innerTop + row;
  int c = w->info.innerLeft + col;
  for (char ch : text) {
    // Two ways to store a byte: put() for mapped text, putRaw() for a cell taken as given. One
    // byte fills one cell.
    if (mapped)
      s.put(r, c++, static_cast<uint8_t>(ch), attr);
    else
      s.putRaw(r, c++, Cell{static_cast<uint8_t>(ch), attr});
  }
  return kOk;
}

}  // namespace

int openWindow(const WindowLayout& layout, int* handle) {
  const BoxChars* box = boxChars(layout.box);
  if (!box) return kBadBox;
  Rect r = layout.rect;
  const int rows = screenRows();
  if (r.bottom < r.top || r.right < r.left) return kBadCoords;
  if (layout.centred) {
    // Height and width are taken first because top and left are overwritten below. Only the size
    // of the given rectangle counts: rows 1 to 4 on a screen of 25 give top (25 + 1 - 4 - 1) / 2 =
    // 10 and bottom 13.
    const int h = r.rows(), w = r.cols();
    r.top = (rows + r.top - r.bottom - 1) / 2;
    r.left = (kScreenCols + r.left - r.right - 1) / 2;
    r.bottom = r.top + h - 1;
    r.right = r.left + w - 1;
  }
  if (r.top < 0 || r.left < 0 || r.bottom >= rows || r.right >= kScreenCols) return kBadCoords;
  const bool framed = boxHasFrame(layout.box);
  // A framed window of exactly two rows or columns is allowed; its interior is then empty and
  // checkSpan() refuses every position in it.
  if (framed && (r.rows() < 2 || r.cols() < 2)) return kBadCoords;

  Window w;
  w.info.handle = stack().nextHandle++;
  w.info.outer = r;
  w.info.box = layout.box;
  w.info.border = layout.border;
  w.info.attr = layout.attr;
  const int f = framed ? 1 : 0;
  w.info.innerTop = r.top + f;
  w.info.innerLeft = r.left + f;
  w.info.innerRows = r.rows() - 2 * f;
  w.info.innerCols = r.cols() - 2 * f;

  CellScreen& s = screen();
  // The cells must be saved before the fill below, or closing would bring back blanks.
  w.under.reserve(static_cast<std::size_t>(r.rows()) * r.cols());
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) w.under.push_back(s.at(row, col));

  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) s.put(row, col, ' ', layout.attr);
  if (framed) {
    for (int col = r.left + 1; col < r.right; ++col) {
      s.put(r.top, col, box->top, layout.border);
      s.put(r.bottom, col, box->bottom, layout.border);
    }
    for (int row = r.top + 1; row < r.bottom; ++row) {
      s.put(row, r.left, box->left, layout.border);
      s.put(row, r.right, box->right, layout.border);
    }
    s.put(r.top, r.left, box->topLeft, layout.border);
    s.put(r.top, r.right, box->topRight, layout.border);
    s.put(r.bottom, r.left, box->bottomLeft, layout.border);
    s.put(r.bottom, r.right, box->bottomRight, layout.border);
  }
  // Pushed before the shadow is added, since addShadow() works on the top window.
  stack().windows.push_back(std::move(w));
  if (handle) *handle = stack().windows.back().info.handle;
  if (layout.shadow) return addShadow();
  return kOk;
}

bool resizeRows(int rows) {
  CellScreen& s = screen();
  const int old = s.rows();
  if (rows == old) return true;
  auto& ws = stack().windows;
  // The first window is left out because it may be stretched below. The others keep their place,
  // so a shrink that would reach them is refused before anything changes: going to 25 rows, a
  // window ending on row 24 stops it and one ending on row 23 does not.
  for (std::size_t i = 1; i < ws.size(); ++i) {
    const Window& w = ws[i];
    if (w.info.outer.bottom >= rows - 1 && rows < old) return false;
    for (const SavedCell& sc : w.underShadow)
      if (sc.row >= rows - 1 && rows < old) return false;
  }
  Window* base = ws.empty() ? nullptr : &ws.front();
  // Only a framed first window that fills the whole screen follows the new size; otherwise just
  // the screen is resized.
  const bool follows = base && base->info.outer.top == 0 && base->info.outer.bottom == old - 1 &&
                       base->info.outer.left == 0 && base->info.outer.right == kScreenCols - 1 &&
                       boxHasFrame(base->info.box);
  // The bottom row is copied whole, so text written on the border moves along. A status text still
  // showing would move too, which is why followSize() clears it first.
  std::vector<Cell> bottom;
  if (follows)
    for (int col = 0; col < kScreenCols; ++col) bottom.push_back(s.at(old - 1, col));
  s.resize(rows);
  if (!follows) return true;
  const BoxChars* box = boxChars(base->info.box);
  // From 25 to 30 rows, rows 24 to 28 become frame sides and blank interior, and the old bottom
  // row goes to row 29. When shrinking, this loop does not run.
  for (int row = old - 1; row < rows - 1; ++row) {
    s.putRaw(row, 0, Cell{box->left, base->info.border});
    for (int col = 1; col < kScreenCols - 1; ++col) s.putRaw(row, col, Cell{' ', base->info.attr});
    s.putRaw(row, kScreenCols - 1, Cell{box->right, base->info.border});
  }
  for (int col = 0; col < kScreenCols; ++col) s.putRaw(rows - 1, col, bottom[static_cast<std::size_t>(col)]);
  base->info.outer.bottom = rows - 1;
  base->info.innerRows = rows - 2;
  // The window spans full rows, so the saved cells stay aligned when the height changes; added
  // rows get default cells.
  base->under.resize(static_cast<std::size_t>(rows) * kScreenCols, Cell{});
  return true;
}

int closeWindow() {
  Window* w = top();
  if (!w) return kNoWindow;
  restore(*w);
  stack().windows.pop_back();
  return kOk;
}

int closeWindowsTo(int handle) {
  auto& ws = stack().windows;
  bool known = false;
  // Looked up first, so an unknown handle closes nothing. The named window itself is closed as
  // well.
  for (const Window& w : ws) known = known || w.info.handle == handle;
  if (!known) return kNotFound;
  while (!ws.empty()) {
    // Read before closeWindow(), which removes the entry.
    const bool last = ws.back().info.handle == handle;
    closeWindow();
    if (last) break;
  }
  return kOk;
}

int windowCount() { return static_cast<int>(stack().windows.size()); }

const WindowInfo* currentWindow() {
  Window* w = top();
  // Points into the stack's vector: it must not be kept across opening or closing a window.
  return w ? &w->info : nullptr;
}

int addShadow() {
  Window* w = top();
  if (!w) return kNoWindow;
  // The flag keeps a second call from saving cells that are already shaded, which closing would
  // then put back. With shadows switched off it stays clear, so a later call can still add one.
  if (!stack().shadows || w->info.shadow) return kOk;
  w->info.shadow = true;
  CellScreen& s = screen();
  const Rect& r = w->info.outer;
  auto shade = [&](int row, int col) {
    if (!s.inside(row, col)) return;
    w->underShadow.push_back({row, col, s.at(row, col)});
    s.setAttr(row, col, look::shadowAttr);
  };
  // Two columns on the right from the second row down, then one row below from the third column
  // on. A window on rows 1 to 4 and columns 10 to 70 shades columns 71 and 72 of rows 2 to 4, and
  // columns 12 to 72 of row 5, so no cell is saved twice.
  for (int row = r.top + 1; row <= r.bottom; ++row) {
    shade(row, r.right + 1);
    shade(row, r.right + 2);
  }
  for (int col = r.left + 2; col <= r.right + 2; ++col) shade(r.bottom + 1, col);
  return kOk;
}

// Applies to shadows added from now on; those already drawn stay until their window closes.
void setShadows(bool on) { stack().shadows = on; }
bool shadowsOn() { return stack().shadows; }

int borderText(Edge edge, int offset, std::string_view text, uint8_t attr) {
  Window* w = top();
  if (!w) return kNoWindow;
  if (!boxHasFrame(w->info.box)) return kNoBorder;
  const Rect& r = w->info.outer;
  // The offset counts from the outer left edge, so 0 lands on the corner.
  if (offset < 0 || offset >= r.cols()) return kBadCoords;
  if (offset + static_cast<int>(text.size()) > r.cols()) return kTooLong;
  const int row = edge == Edge::Top ? r.top : r.bottom;
  screen().putText(row, r.left + offset, text, attr);
  return kOk;
}

int borderTextCentred(Edge edge, std::string_view text, uint8_t attr) {
  Window* w = top();
  if (!w) return kNoWindow;
  const int len = static_cast<int>(text.size());
  if (len > w->info.outer.cols()) return kTooLong;
  return borderText(edge, (w->info.outer.cols() - len) / 2, text, attr);
}

int writeAt(int row, int col, std::string_view text, uint8_t attr) {
  return write(row, col, text, attr, true);
}

int writeAtUnmapped(int row, int col, std::string_view text, uint8_t attr) {
  return write(row, col, text, attr, false);
}

int writeCharAt(int row, int col, uint8_t ch, uint8_t attr, int count) {
  Window* w = top();
  int rc = checkSpan(w, row, col, count);
  if (rc != kOk) return rc;
  for (int i = 0; i < count; ++i)
    screen().put(w->info.innerTop + row, w->info.innerLeft + col + i, ch, attr);
  return kOk;
}

int paintAttr(int row, int col, int count, uint8_t attr) {
  Window* w = top();
  int rc = checkSpan(w, row, col, count);
  if (rc != kOk) return rc;
  for (int i = 0; i < count; ++i)
    screen().setAttr(w->info.innerTop + row, w->info.innerLeft + col + i, attr);
  return kOk;
}

int writeCentred(int row, std::string_view text, uint8_t attr) {
  Window* w = top();
  if (!w) return kNoWindow;
  const int len = static_cast<int>(text.size());
  if (len > w->info.innerCols) return kTooLong;
  // Each half is rounded down by itself: 7 characters in 60 columns start at 30 - 3 = 27, where
  // borderTextCentred() would give 26.
  return writeAt(row, w->info.innerCols / 2 - len / 2, text, attr);
}

int horizontalLine(int row, int box, uint8_t attr) {
  Window* w = top();
  if (!w) return kNoWindow;
  const BoxChars* b = boxChars(box);
  if (!b) return kBadBox;
  int rc = checkSpan(w, row, 0, w->info.innerCols);
  if (rc != kOk) return rc;
  CellScreen& s = screen();
  const int r = w->info.innerTop + row;
  for (int c = 0; c < w->info.innerCols; ++c) s.put(r, w->info.innerLeft + c, b->top, attr);
  // The line and its junctions come from the box type passed in; the window's own type only
  // decides whether there is a frame to join.
  if (boxHasFrame(w->info.box)) {
    s.put(r, w->info.outer.left, b->leftT, attr);
    s.put(r, w->info.outer.right, b->rightT, attr);
  }
  return kOk;
}

int clearWindow() {
  Window* w = top();
  if (!w) return kNoWindow;
  for (int r = 0; r < w->info.innerRows; ++r)
    for (int c = 0; c < w->info.innerCols; ++c)
      screen().put(w->info.innerTop + r, w->info.innerLeft + c, ' ', w->info.attr);
  return kOk;
}

int clearRow(int row, int col, int count, uint8_t attr) {
  return writeCharAt(row, col, ' ', attr, count);
}

int setCursorIn(int row, int col) {
  Window* w = top();
  if (!w) return kNoWindow;
  // The column may equal innerCols, one past the last cell, so the cursor can stand behind a full
  // line; the row may not.
  if (row < 0 || row >= w->info.innerRows || col < 0 || col > w->info.innerCols) return kBadCoords;
  setCursor(w->info.innerTop + row, w->info.innerLeft + col);
  return kOk;
}

// Drops the windows without restoring any cells; start() and end() fill the whole screen
// afterwards.
void resetWindows() { stack().windows.clear(); }

}  // namespace scr
