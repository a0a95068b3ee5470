// Pick lists: a window showing an ordered list of texts, laid out in
// (inner width - 2) / (longest text + 2) columns (at least one), entries
// running left to right and then down, scrolled by whole rows.
//
// Keys: Up/Down a row, Left/Right an entry, Home/End the first/last entry,
// PgUp/PgDn a window of rows; a typed character moves to the next entry
// after the highlighted one (wrapping) whose first character matches it in
// either case; Enter chooses, Esc leaves (code 1, index -1).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen/core/look.h"
#include "screen/core/window.h"

namespace scr {

struct PickListLayout {
  Rect rect;  // absolute outer corners
  int box = look::menuBox;
  uint8_t border = look::menuBorder;
  uint8_t entry = look::menuWindow;  // window and entries
  uint8_t bar = look::menuBar;       // the highlighted entry
  bool shadow = true;
  int start = 0;  // entry highlighted first (clamped into the list)
};

// Where the entries go: columns, the width of one column slot, and the
// inner rows available. Entry i is in slot row i / columns, column
// i % columns; its text starts at inner column slot * slotWidth + 1, the
// highlight covers slotWidth cells from slot * slotWidth.
struct PickLayout {
  int columns = 1;
  int slotWidth = 0;   // longest text + 2
  int textWidth = 0;   // cells of text shown per entry: cut only when the window is narrower
  int rows = 0;        // rows of entries in all
  int visibleRows = 0;
};
PickLayout pickLayout(const std::vector<std::string>& entries, int innerRows, int innerCols);

// Runs the list; on Enter returns 0 with *chosen the entry's index (0 for
// the first), on Esc 1 with *chosen -1. 14 for an empty list, window codes
// when it cannot open. The window is closed on every way out.
int runPickList(const PickListLayout& layout, const std::vector<std::string>& entries, int* chosen);

// The attribute of the highlighted entry: the bar colour, or under mono
// mapping the reverse of the mapped entry colour.
uint8_t pickHighlight(uint8_t entry, uint8_t bar);

}  // namespace scr
