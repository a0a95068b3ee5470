#include "screen/widgets/errorbox.h"

#include <string>
#include <string_view>

#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"

namespace scr {

bool errorBoxRect(int cursorRow, int cursorCol, int length, int screenRows, Rect* out) {
  const int width = length + 4;  // cursor column to column + length + 3
  if (length < 0 || width > kScreenCols) return false;
  Rect r;
  r.top = cursorRow >= 21 ? cursorRow - 4 : cursorRow + 2;
  r.bottom = r.top + 2;
  r.left = cursorCol;
  r.right = cursorCol + length + 3;
  if (r.right > kScreenCols - 1) {
    r.right = kScreenCols - 1;
    r.left = r.right - length - 3;
  }
  if (r.left < 0) r.left = 0, r.right = length + 3;
  // Keep the box on the screen whatever row the cursor reports.
  if (r.top < 0) r.top = 0, r.bottom = 2;
  if (r.bottom > screenRows - 1) r.bottom = screenRows - 1, r.top = r.bottom - 2;
  *out = r;
  return true;
}

int showError(std::string_view message) {
  const CellScreen& cs = screen();
  const int row = cs.cursorRow(), col = cs.cursorCol();
  Rect r;
  if (!errorBoxRect(row, col, static_cast<int>(message.size()), screenRows(), &r)) return kTooLong;
  WindowLayout ws;
  ws.rect = r;
  ws.box = kErrorBoxType;
  ws.border = kErrorBoxAttr;
  ws.attr = kErrorBoxAttr;
  if (const int rc = openWindow(ws); rc != kOk) return rc;
  // The title goes between the corners; a box too short for it keeps its
  // frame without a title.
  constexpr std::string_view title = "[ Error ]";
  if (r.cols() - 2 >= static_cast<int>(title.size())) borderTextCentred(Edge::Top, title, kErrorBoxAttr);
  std::string text = " ";
  text += message;
  writeAt(0, 0, text, kErrorBoxText);
  beep();
  getKey();
  closeWindow();
  setCursor(row, col);
  return kOk;
}

}  // namespace scr
