// The window stack. Opening a window saves the cells it covers (and its
// shadow's), draws the frame in the border colour and blanks the interior in
// the window colour; closing the current window puts every saved cell back.
// Windows close in stack order, last first. Coordinates are 0-based, row
// first; rectangles are absolute outer corners, inclusive. Positions "in the
// window" count from the first row/column inside the frame (inside the
// rectangle for box type 5). Every call reports a code of screen/core/errors.h.
#pragma once
#include <cstdint>
#include <string_view>

namespace scr {

struct Rect {
  int top = 0, left = 0, bottom = 0, right = 0;
  int rows() const { return bottom - top + 1; }
  int cols() const { return right - left + 1; }
};

struct WindowLayout {
  Rect rect;
  int box = 0;            // box type 0-5
  uint8_t border = 0x07;  // frame attribute
  uint8_t attr = 0x07;    // interior attribute
  bool centred = false;   // keep the size; top = (rows + top - bottom - 1) / 2, same for columns
  bool shadow = false;    // add the shadow right after opening
};

// What others need to place things in a window.
struct WindowInfo {
  int handle = 0;     // > 0, unique for the run
  Rect outer;         // after centring
  int innerTop = 0, innerLeft = 0, innerRows = 0, innerCols = 0;
  int box = 0;
  uint8_t border = 0x07, attr = 0x07;
  bool shadow = false;
};

enum class Edge { Top, Bottom };

// Opens a window over the current screen. Codes: 5 rectangle off the screen
// or too small for its frame, 9 box type outside 0-5.
int openWindow(const WindowLayout& layout, int* handle = nullptr);
// The screen grew or shrank to `rows` (never below the rows it started
// with): a frame over the whole screen under every other window follows,
// its bottom border (with its texts) moving to the new last row and the
// rows between it and the old ones blank inside the frame; false, and
// nothing changed, when another window would not fit.
bool resizeRows(int rows);

// Closes the current window. 4 when none is open.
int closeWindow();
// Closes windows until the one with this handle is closed too (3 if unknown).
int closeWindowsTo(int handle);
int windowCount();

// The current window, or nullptr when none is open.
const WindowInfo* currentWindow();

// Darkens the cells to the right of and below the current window: columns
// right+1 and right+2 from row top+1 to bottom, and row bottom+1 from column
// left+2 to right+2; characters stay, attribute becomes 8. Cells off the
// screen are left out. Does nothing while shadows are off. Removed on close.
int addShadow();
void setShadows(bool on);
bool shadowsOn();

// A text in the top or bottom frame, starting `offset` columns right of the
// window's left edge. 10 when the window has no frame, 8 when it does not
// fit inside the frame's width.
int borderText(Edge edge, int offset, std::string_view text, uint8_t attr);
// The same, centred in the window's outer width: offset (cols - length) / 2.
int borderTextCentred(Edge edge, std::string_view text, uint8_t attr);

// Text at a position inside the current window. 5 when the position is
// outside the interior, 8 when the text would pass its right edge (nothing
// is written then).
int writeAt(int row, int col, std::string_view text, uint8_t attr);
// The same with the attribute stored exactly as given (no mono mapping).
int writeAtUnmapped(int row, int col, std::string_view text, uint8_t attr);
// One character, repeated `count` times from the position.
int writeCharAt(int row, int col, uint8_t ch, uint8_t attr, int count = 1);
// Changes only the attributes of `count` cells from the position.
int paintAttr(int row, int col, int count, uint8_t attr);
// Text centred in the inner width: column (inner width / 2) - (length / 2).
int writeCentred(int row, std::string_view text, uint8_t attr);
// A horizontal line of a box type across the whole inner width, joined to
// the left and right frame with that type's left and right T pieces.
int horizontalLine(int row, int box, uint8_t attr);
// Blanks the interior in the window colour.
int clearWindow();
// Blanks `count` cells of a row from a column in an attribute.
int clearRow(int row, int col, int count, uint8_t attr);

// Puts the text cursor at a position inside the current window; the column
// may be the inner width (just after the last position, as editors need).
int setCursorIn(int row, int col);

// Drops every window without restoring (screen start and end).
void resetWindows();

}  // namespace scr
