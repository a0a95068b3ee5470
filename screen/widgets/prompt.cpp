/*
 * Asks for a single value inside the current window by running a form with one field. runPrompt
 * works out a place from the cursor and hands over to runPromptAt, which does the editing and
 * writes the caller's buffer only on success.
 */
#include "screen/widgets/prompt.h"

#include <cstring>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/look.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/widgets/form.h"
#include "screen/widgets/picture.h"

namespace scr {

int runPrompt(std::string_view picture, char* buffer, std::size_t bufferSize, PromptStart start,
              uint16_t help) {
  Picture pic;
  if (const int rc = parsePicture(picture, pic); rc != kOk) return rc;
  const WindowInfo* win = currentWindow();
  if (win == nullptr) return kNoWindow;
  const CellScreen& cs = screen();
  // Screen position to window position. With innerLeft 10 and 20 inner columns, a cursor at 25
  // gives column 15; a picture 8 cells wide would end at 23, so the prompt goes to 0, 0.
  int row = cs.cursorRow() - win->innerTop;
  int col = cs.cursorCol() - win->innerLeft;
  if (row < 0 || row >= win->innerRows || col < 0 || col + pic.displayWidth > win->innerCols)
    row = col = 0;
  return runPromptAt(row, col, picture, buffer, bufferSize, start, help);
}

int runPromptAt(int row, int col, std::string_view picture, char* buffer, std::size_t bufferSize,
                PromptStart start, uint16_t help) {
  Picture pic;
  if (const int rc = parsePicture(picture, pic); rc != kOk) return rc;
  // Literals are not stored: 8 positions need 9 bytes whatever the display width.
  if (buffer == nullptr || bufferSize < static_cast<std::size_t>(pic.width()) + 1) return kTooLong;
  if (currentWindow() == nullptr) return kNoWindow;

  // The prompt edits a copy, so Esc leaves the caller's buffer alone.
  std::vector<char> work(bufferSize, '\0');
  // At most bufferSize - 1 bytes are copied into the zeroed vector, so the copy ends in a zero
  // even if the caller's text does not.
  if (start == PromptStart::Present) std::memcpy(work.data(), buffer, strnlen(buffer, bufferSize - 1));

  Form form;
  FormColors colors;
  colors.label = look::formLabel;
  colors.field = look::formActiveField;
  colors.active = look::formActiveField;
  form.setColors(colors);
  form.setEnterOnly(true);
  FieldDef f;
  f.tag = 1;
  f.row = row;
  f.col = col;
  f.picture = std::string(picture);
  f.buffer = work.data();
  f.bufferSize = work.size();
  f.help = help;
  if (const int rc = form.addField(f); rc != kOk) return rc;
  const int rc = form.run(1);
  if (rc != kOk) return rc;
  const std::size_t len = strnlen(work.data(), bufferSize - 1);
  std::memcpy(buffer, work.data(), len);
  buffer[len] = '\0';
  return kOk;
}

}  // namespace scr
