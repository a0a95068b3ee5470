/*
 * Shows a list of texts in a window and lets the user pick one by key or mouse. pickLayout turns
 * the window's inner size into a grid, and drawing, scrolling and click lookup all use that same
 * grid. The loop redraws, reads one key and changes only the selected index; draw() then scrolls
 * so that the index is visible. Enter and Esc both leave through the common clean-up at the end.
 */
#include "screen/widgets/picklist.h"

#include <algorithm>

#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/platform/keys.h"
#include "screen/platform/mono.h"

namespace scr {

namespace {

uint8_t foldCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

PickLayout pickLayout(const std::vector<std::string>& entries, int innerRows, int innerCols) {
  PickLayout l;
  int longest = 0;
  for (const std::string& e : entries) longest = std::max(longest, static_cast<int>(e.size()));
  // Each slot is the longest text plus two blanks. With a longest text of 10 and 40 inner columns,
  // 38 / 12 gives 3 columns of 12 cells.
  l.columns = std::max(1, (innerCols - 2) / (longest + 2));
  l.slotWidth = std::min(longest + 2, std::max(innerCols, 0));
  // A slot narrowed to the window loses its trailing blank before any of
  // the text: "0 - December 3, 1988" shows whole in 21 inner columns.
  l.textWidth = std::clamp(l.slotWidth - 1, 0, longest);
  const int n = static_cast<int>(entries.size());
  // Rounds up so that a partly filled last row counts: 7 entries in 3 columns take 9 / 3 = 3 rows.
  l.rows = (n + l.columns - 1) / l.columns;
  l.visibleRows = std::max(0, innerRows);
  return l;
}

uint8_t pickHighlight(uint8_t entry, uint8_t bar) {
  return mono() ? monoReverse(monoMap(entry)) : bar;
}

int runPickList(const PickListLayout& layout, const std::vector<std::string>& entries,
                int* chosen) {
  // Set before anything can fail, so every return other than Enter leaves -1.
  if (chosen) *chosen = -1;
  const int n = static_cast<int>(entries.size());
  if (n == 0) return kNoMenuItems;
  WindowLayout ws;
  ws.rect = layout.rect;
  ws.box = layout.box;
  ws.border = layout.border;
  ws.attr = layout.entry;
  ws.shadow = layout.shadow;
  if (const int rc = openWindow(ws); rc != kOk) return rc;
  const WindowInfo* win = currentWindow();
  const PickLayout l = pickLayout(entries, win->innerRows, win->innerCols);
  // The window is already open here and must be closed again. A slot width of 0 must not get past
  // this point, as entryAt() divides by it.
  if (l.visibleRows == 0 || l.slotWidth == 0) {
    closeWindow();
    return kBadCoords;
  }
  const uint8_t high = pickHighlight(layout.entry, layout.bar);

  CellScreen& cs = screen();
  // The cursor is hidden only after the checks above, so their early returns have nothing to
  // restore.
  const bool wasVisible = cs.cursorVisible();
  hideCursor();

  int sel = std::clamp(layout.start, 0, n - 1);
  int top = 0;
  auto draw = [&] {
    const int selRow = sel / l.columns;
    // Scrolls no further than needed: with 5 visible rows, top 0 and the selection in row 7, top
    // becomes 3 and rows 3 to 7 show.
    if (selRow < top) top = selRow;
    if (selRow >= top + l.visibleRows) top = selRow - l.visibleRows + 1;
    for (int r = 0; r < l.visibleRows; ++r) {
      for (int c = 0; c < l.columns; ++c) {
        const int idx = (top + r) * l.columns + c;
        // Every slot is written at full width, even past the last entry, so blanks erase what was
        // there before scrolling.
        std::string slot(static_cast<std::size_t>(l.slotWidth), ' ');
        uint8_t attr = layout.entry;
        if (idx < n) {
          const std::string& e = entries[static_cast<std::size_t>(idx)];
          // Replaces as many cells as it inserts, which keeps the slot exactly slotWidth long.
          slot.replace(1, std::min(e.size(), static_cast<std::size_t>(l.textWidth)),
                       e.substr(0, static_cast<std::size_t>(l.textWidth)));
          if (idx == sel) attr = high;
        }
        // Under mono mapping the highlight is already the reverse of the
        // mapped entry colour and is stored as it is.
        if (idx == sel && mono()) writeAtUnmapped(r, c * l.slotWidth, slot, attr);
        else writeAt(r, c * l.slotWidth, slot, attr);
      }
    }
  };

  // The entry shown at a screen cell, or -1.
  const int innerTop = win->innerTop, innerLeft = win->innerLeft;
  auto entryAt = [&](MouseAt at) {
    const int r = at.row - innerTop, c = (at.col - innerLeft) / l.slotWidth;
    // The left edge needs its own test: division truncates towards zero, so a click one cell left
    // of the window would otherwise count as column 0.
    if (r < 0 || r >= l.visibleRows || at.col < innerLeft || c >= l.columns) return -1;
    const int idx = (top + r) * l.columns + c;
    return idx < n ? idx : -1;
  };

  int result = kOk;
  const int page = l.visibleRows * l.columns;
  for (;;) {
    draw();
    uint16_t k = getKey();
    // A click on an entry picks it; the wheel moves a row.
    if (k == key::Click) {
      const int idx = entryAt(mouseAt());
      if (idx < 0) continue;
      sel = idx;
      // Turning the click into Enter shares the code that stores the choice.
      k = key::Enter;
    }
    if (k == key::WheelUp) k = key::Up;
    if (k == key::WheelDown) k = key::Down;
    if (k == key::Enter) {
      if (chosen) *chosen = sel;
      break;
    }
    if (k == key::Esc) {
      result = kEscape;
      break;
    }
    switch (k) {
      case key::Up: if (sel - l.columns >= 0) sel -= l.columns; break;
      // Moves only if an entry lies straight below. With 7 entries in 3 columns, Down on entry 5
      // would need 8 and stays put.
      case key::Down: if (sel + l.columns < n) sel += l.columns; break;
      case key::Left: if (sel > 0) --sel; break;
      case key::Right: if (sel + 1 < n) ++sel; break;
      case key::Home: sel = 0; break;
      case key::End: sel = n - 1; break;
      case key::PgUp: sel = std::max(sel - page, 0); break;
      case key::PgDn: sel = std::min(sel + page, n - 1); break;
      default: {
        const uint8_t c = key::charOf(k);
        if (c < 32 || c == 127) break;
        // The last step comes back to the highlighted entry, so a character matching nothing else
        // leaves the selection alone.
        for (int step = 1; step <= n; ++step) {
          const int idx = (sel + step) % n;
          const std::string& e = entries[static_cast<std::size_t>(idx)];
          if (!e.empty() && foldCase(static_cast<uint8_t>(e[0])) == foldCase(c)) {
            sel = idx;
            break;
          }
        }
      }
    }
  }
  closeWindow();
  if (wasVisible) showCursor();
  return result;
}

}  // namespace scr
