/*
 * Asks a yes/no question in a window sized to the text, waits for a deciding key, then closes the
 * window and puts the text cursor back. The width is settled before anything is opened, so a
 * question that is too long leaves the screen untouched.
 */
#include "screen/widgets/yesno.h"


#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/look.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"

namespace scr {

namespace {
constexpr int kRows = 3;
constexpr int kCols = 36;
constexpr int kInner = kCols - 2;
}  // namespace

int askYesNo(std::string_view question, bool defaultYes, bool* yes) {
  // Column 1, the question, a blank and the answer letter.
  const int answerCol = 1 + static_cast<int>(question.size()) + 1;
  // A 31-character question puts the answer at column 33, the last one inside; 32 characters put
  // it at 34 and widen the window to 38.
  const int cols = answerCol < kInner ? kCols : answerCol + 4;
  if (cols > kScreenCols - 2) return kTooLong;
  WindowLayout ws;
  ws.rect = Rect{0, 0, kRows - 1, cols - 1};
  ws.box = look::formBox;
  ws.border = look::formBorder;
  ws.attr = look::formWindow;
  ws.centred = true;
  if (const int rc = openWindow(ws); rc != kOk) return rc;
  const CellScreen& cs = screen();
  const int oldRow = cs.cursorRow(), oldCol = cs.cursorCol();
  writeAt(0, 1, question, look::formLabel);
  setCursorIn(0, answerCol);

  bool answer = defaultYes;
  for (;;) {
    const uint16_t k = getKey();
    if (k == key::Esc) {
      answer = false;
      break;
    }
    if (k == key::Enter) break;
    const uint8_t c = key::charOf(k);
    if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
      answer = c == 'y' || c == 'Y';
      break;
    }
  }
  writeAt(0, answerCol, answer ? "Y" : "N", look::formLabel);
  flush();
  closeWindow();
  setCursor(oldRow, oldCol);
  if (yes) *yes = answer;
  return kOk;
}

}  // namespace scr
