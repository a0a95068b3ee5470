// The line editor. The text is a doubly linked list of lines, each in a
// buffer of width + 10 bytes; a line never holds more than width + 1
// characters (a loaded line may fill the window; a typed one wraps past
// the width, and only for a moment holds width + 2), so the buffers never
// overflow.
#include "news/text_editor.h"

#include <cstring>
#include <string>
#include <vector>

#include "look/scheme.h"
#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/status.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/widgets/yesno.h"

namespace {

EditState* ed = nullptr;

// Line numbers are 16-bit; the text stops growing at this many lines.
constexpr int kMaxLines = 65535;

constexpr uint16_t kCtrlK = 0x250B;

// The memo file's end mark: stored inside a line it would end the item's
// text there and drop everything after it, so it is never typed.
constexpr uint8_t kMemoEnd = 0x1A;

int bufferSize() { return ed->window->width + 10; }
int maxLength() { return ed->window->width + 1; }

EditLine* newLine() {
  EditLine* line = new EditLine;
  line->text = new char[bufferSize()];
  line->text[0] = '\0';
  return line;
}

void freeLine(EditLine* line) {
  delete[] line->text;
  delete line;
}

void setText(EditLine* line, const char* text, int len) {
  std::memcpy(line->text, text, len);
  line->text[len] = '\0';
  line->length = static_cast<int16_t>(len);
}

EditLine* lineAt(int number) {
  EditLine* l = ed->first;
  while (l && l->number != number) l = l->next;
  return l;
}

void renumberFrom(EditLine* line) {
  for (; line; line = line->next)
    line->number = static_cast<uint16_t>(line->previous ? line->previous->number + 1 : 0);
}

// A new empty line after the current one, which it replaces as current.
// False when the text already has the most lines it can number.
bool insertAfterCurrent() {
  if (ed->lineCount >= kMaxLines) return false;
  EditLine* cur = ed->current;
  EditLine* line = newLine();
  line->previous = cur;
  line->next = cur->next;
  if (cur->next) cur->next->previous = line;
  cur->next = line;
  renumberFrom(line);
  ++ed->lineCount;
  ed->current = line;
  return true;
}

void redraw() {
  const EditWindow& w = *ed->window;
  scr::clearWindow();
  const int cols = w.width + 1;  // the inner width of the window
  ed->walk = lineAt(ed->topLine);
  for (int row = 0; row <= w.height && ed->walk; ++row, ed->walk = ed->walk->next) {
    int len = ed->walk->length < cols ? ed->walk->length : cols;
    scr::writeAt(row, 0, std::string_view(ed->walk->text, len), scheme::formWindow);
  }
}

void placeCursor() {
  int col = ed->cursorCol;
  if (col > ed->window->width + 1) col = ed->window->width + 1;
  scr::setCursorIn(ed->cursorRow, col);
}

void showMode() {
  scr::borderText(scr::Edge::Bottom, 5, ed->insertMode ? "Ins" : "Ovr", scheme::formBorder);
}

// How to leave, in the bottom border's unused room right of the mode: a
// new operator finds the save command without the help file. Left out
// where the window is too narrow for it.
constexpr char kKeyHint[] = "[^K^Q Save] [Esc Abandon]";

void showKeyHint() {
  const int hint = static_cast<int>(sizeof kKeyHint - 1);
  const int offset = ed->window->endCol - ed->window->startCol - 1 - hint;
  if (offset >= 5 + 3 + 2) scr::borderText(scr::Edge::Bottom, offset, kKeyHint, scheme::formBorder);
}

void rowDown() {
  if (ed->cursorRow < ed->window->height) ++ed->cursorRow;
  else ++ed->topLine;
}

void rowUp() {
  if (ed->cursorRow > 0) --ed->cursorRow;
  else if (ed->topLine > 0) --ed->topLine;
}

// Enter: the tail from the cursor column goes to a new line below.
void splitLine() {
  EditLine* cur = ed->current;
  int tail = 0;
  if (ed->cursorCol < cur->length) {
    tail = cur->length - ed->cursorCol;
    std::memcpy(ed->splitBuffer, cur->text + ed->cursorCol, tail);
  }
  if (!insertAfterCurrent()) return;
  if (tail > 0) {
    cur->length = static_cast<int16_t>(cur->length - tail);
    cur->text[cur->length] = '\0';
  }
  setText(ed->current, ed->splitBuffer, tail);
  rowDown();
  ed->cursorCol = 0;
}

void fillTo(EditLine* line, int col) {
  while (line->length < col) line->text[line->length++] = ' ';
  line->text[line->length] = '\0';
}

// Where a line longer than the width breaks: after the last run of blanks
// that starts within the width and has text before it, so that the head
// keeps its words and the tail starts with one; a word longer than the width
// breaks at the width.
int breakPoint(const std::string& text, int width) {
  const int length = static_cast<int>(text.size());
  int b = length - 1 < width ? length - 1 : width;
  while (b > 0 && text[b] != ' ') --b;
  int start = b;
  while (start > 0 && text[start - 1] == ' ') --start;
  return start > 0 ? b + 1 : width;
}

// A line grown past the width by the character typed at col: its tail goes
// to the start of the line below when this session's typing made that line
// by wrapping (and so on down while lines overflow), else to a new line.
// Stored lines below are never joined. The cursor stays after the typed
// character, on whichever line it now stands.
void wrapAfterTyping(int col) {
  const int width = ed->window->width;
  EditLine* line = ed->current;
  std::string text(line->text, line->length);
  int cursorCol = col + 1;
  EditLine* cursorLine = line;
  int moves = 0;  // lines the cursor went down with its word
  while (static_cast<int>(text.size()) > width) {
    const int at = breakPoint(text, width);
    std::string tail = text.substr(at);
    setText(line, text.data(), at);
    if (line->next && line->next->continued) {
      text = tail + line->next->text;
    } else {
      ed->current = line;
      insertAfterCurrent();  // room checked before the character went in
      ed->current->continued = true;
      text = tail;
    }
    EditLine* below = line->next;
    if (cursorLine == line && (cursorCol > at || (cursorCol == at && cursorCol > width))) {
      cursorLine = below;
      cursorCol -= at;
      ++moves;
    }
    line = below;
  }
  setText(line, text.data(), static_cast<int>(text.size()));
  ed->current = cursorLine;
  ed->cursorCol = static_cast<int16_t>(cursorCol);
  while (moves-- > 0) rowDown();
}

// The character lands where the cursor stands; a line that grows past the
// width wraps its overflow to a new line below.
void typeChar(char c) {
  const int width = ed->window->width;
  // Moving up or down keeps the column, so it can stand past the window;
  // typing there would push a line past what its buffer holds.
  if (ed->cursorCol > width) ed->cursorCol = static_cast<int16_t>(width);
  EditLine* line = ed->current;
  const int col = ed->cursorCol;
  const bool grows = ed->insertMode || col >= line->length;
  if (grows && line->length >= width && ed->lineCount >= kMaxLines) {
    scr::beep();  // the text has its last line: no room to wrap
    return;
  }
  if (ed->insertMode) {
    fillTo(line, col);
    std::memmove(line->text + col + 1, line->text + col, line->length - col + 1);
    line->text[col] = c;
    ++line->length;
  } else if (col < line->length) {
    line->text[col] = c;
  } else {
    fillTo(line, col);
    line->text[line->length++] = c;
    line->text[line->length] = '\0';
  }
  if (grows && line->length > width) wrapAfterTyping(col);
  else ed->cursorCol = static_cast<int16_t>(col + 1);
}

void deleteAt(EditLine* line, int col) {
  std::memmove(line->text + col, line->text + col + 1, line->length - col);
  --line->length;
}

void deleteWord() {
  EditLine* line = ed->current;
  const int col = ed->cursorCol;
  while (col < line->length && line->text[col] != ' ') deleteAt(line, col);
  while (col < line->length && line->text[col] == ' ') deleteAt(line, col);
}

// Ctrl+Y. The line below takes the place of the removed one; the last line
// gives way to the one above it, and the only line is emptied instead.
void removeLine() {
  EditLine* cur = ed->current;
  if (!cur->next && !cur->previous) {
    setText(cur, "", 0);
    return;
  }
  EditLine* after = cur->next ? cur->next : cur->previous;
  if (cur->previous) cur->previous->next = cur->next;
  else ed->first = cur->next;
  if (cur->next) cur->next->previous = cur->previous;
  EditLine* renumber = cur->next;
  freeLine(cur);
  --ed->lineCount;
  renumberFrom(renumber);
  ed->current = after;
  if (after == renumber) return;
  rowUp();
}

void down() {
  if (!ed->current->next) {
    if (!insertAfterCurrent()) return;
  } else {
    ed->current = ed->current->next;
  }
  rowDown();
}

void up() {
  if (!ed->current->previous) return;
  ed->current = ed->current->previous;
  rowUp();
}

// The last text row, or the last line when the text ends above it.
int lastUsedRow() {
  int row = ed->lineCount - 1 - ed->topLine;
  return row < ed->window->height ? row : ed->window->height;
}

void pageUp() {
  if (ed->cursorRow > 0) {
    ed->cursorRow = 0;
  } else if (ed->topLine > 0) {
    ed->topLine = static_cast<uint16_t>(ed->topLine > ed->window->height ? ed->topLine - ed->window->height : 0);
  } else {
    return;
  }
  ed->current = lineAt(ed->topLine);
}

void pageDown() {
  const int height = ed->window->height;
  if (ed->cursorRow < height) {
    ed->cursorRow = static_cast<int16_t>(lastUsedRow());
  } else {
    // The new top keeps a line on the last text row.
    int top = ed->topLine + height;
    int limit = ed->lineCount - 1 - height;
    if (top > limit) top = limit;
    if (top < 0) top = 0;
    ed->topLine = static_cast<uint16_t>(top);
    ed->cursorRow = static_cast<int16_t>(lastUsedRow());
  }
  ed->current = lineAt(ed->topLine + ed->cursorRow);
}

// The lines as EDITRUN found them: leaving unsaved asks first only when
// the text is no longer these.
std::vector<std::string> textAtStart;

std::vector<std::string> currentText() {
  std::vector<std::string> lines;
  for (EditLine* l = ed->first; l; l = l->next) lines.emplace_back(l->text, l->length);
  return lines;
}

// Esc or Ctrl+K Esc: true when editing ends without saving.
bool abandon() {
  if (currentText() == textAtStart) return true;
  bool yes = false;
  scr::checked(scr::askYesNo("Abandon your changes? (Y/N)", false, &yes));
  return yes;
}

// A click in the text: the cursor to that line (the last one when below
// the text) and column, not past the line's end.
void clickAt(scr::MouseAt at) {
  const EditWindow& w = *ed->window;
  const int row = at.row - (w.startRow + 1), col = at.col - (w.startCol + 1);
  if (row < 0 || row > w.height || col < 0 || col > w.width) return;
  int number = ed->topLine + row;
  if (number > ed->lineCount - 1) number = ed->lineCount - 1;
  ed->current = lineAt(number);
  ed->cursorRow = static_cast<int16_t>(number - ed->topLine);
  ed->cursorCol = static_cast<int16_t>(col < ed->current->length ? col : ed->current->length);
}

// Ctrl+K and its second key. True when editing ends.
bool prefixK() {
  scr::borderText(scr::Edge::Top, 2, "^K..(More)", scheme::formBorder);
  const uint16_t second = scr::getKey();
  scr::borderText(scr::Edge::Top, 2, "          ", scheme::formBorder);
  if (second == scr::key::ctrl('Q') || second == scr::key::ctrl('K')) {
    ed->saved = 1;
    return true;
  }
  return second == scr::key::Esc && abandon();
}

// Performs one key; true when editing ends.
bool perform(uint16_t key) {
  namespace k = scr::key;
  EditLine* line = ed->current;
  switch (key) {
    case k::Esc:
      return abandon();
    case k::Backspace:
      if (ed->cursorCol > 0) {
        --ed->cursorCol;
        if (ed->cursorCol < line->length) deleteAt(line, ed->cursorCol);
      }
      return false;
    case k::CtrlT: deleteWord(); return false;
    case k::CtrlY: removeLine(); return false;
    case k::Enter: splitLine(); return false;
    case kCtrlK: return prefixK();
    case k::Home: ed->cursorCol = 0; return false;
    case k::Up: up(); return false;
    case k::PgUp: pageUp(); return false;
    case k::Left:
      if (ed->cursorCol > 0) --ed->cursorCol;
      return false;
    case k::Right:
      if (ed->cursorCol < line->length) ++ed->cursorCol;
      return false;
    case k::End: ed->cursorCol = line->length; return false;
    case k::Down: down(); return false;
    case k::PgDn: pageDown(); return false;
    case k::Ins:
      ed->insertMode = !ed->insertMode;
      showMode();
      return false;
    case k::Del:
      if (ed->cursorCol < line->length) deleteAt(line, ed->cursorCol);
      return false;
    case k::Click: clickAt(scr::mouseAt()); return false;
    case k::NoCp437:
      typeChar('?');
      scr::tellStatus("A character with no CP437 form was typed as ?");
      return false;
    default:
      if (k::charOf(key) != 0 && k::charOf(key) != kMemoEnd) typeChar(static_cast<char>(k::charOf(key)));
      return false;
  }
}

// The editor's window, opened anew when a run before closed it (a store
// that did not happen brings the operator back to the same text).
void reopenWindow() {
  const EditWindow& w = *ed->window;
  scr::WindowLayout layout;
  layout.rect = {w.startRow, w.startCol, w.endRow, w.endCol};
  layout.box = scheme::formBox;
  layout.border = scheme::formBorder;
  layout.attr = scheme::formWindow;
  int handle = 0;
  const int rc = scr::openWindow(layout, &handle);
  if (rc != scr::kOk) scr::fatalExit(rc);
  ed->window->handle = static_cast<int16_t>(handle);
  showMode();
  showKeyHint();
}

}  // namespace

void EDITOPEN(int startRow, int startCol, int endRow, int endCol) {
  if (ed) EDITCLOSE();
  scr::WindowLayout layout;
  layout.rect = {startRow, startCol, endRow, endCol};
  layout.box = scheme::formBox;
  layout.border = scheme::formBorder;
  layout.attr = scheme::formWindow;
  int handle = 0;
  int rc = scr::openWindow(layout, &handle);
  if (rc != scr::kOk) scr::fatalExit(rc);
  const scr::WindowInfo* info = scr::currentWindow();

  ed = new EditState;
  ed->window = new EditWindow;
  ed->window->width = static_cast<int16_t>(info->innerCols - 1);
  ed->window->height = static_cast<int16_t>(info->innerRows - 1);
  ed->window->startRow = static_cast<int16_t>(startRow);
  ed->window->startCol = static_cast<int16_t>(startCol);
  ed->window->endRow = static_cast<int16_t>(endRow);
  ed->window->endCol = static_cast<int16_t>(endCol);
  ed->window->handle = static_cast<int16_t>(handle);
  ed->splitBuffer = new char[bufferSize()];
  ed->first = ed->current = newLine();
  ed->lineCount = 1;
  showMode();
  showKeyHint();
  scr::setCursorIn(0, 0);
}

void EDITLOAD(const char* text) {
  if (!ed) return;
  int len = static_cast<int>(std::strlen(text));
  do {
    const int piece = len < maxLength() ? len : maxLength();
    setText(ed->current, text, piece);
    text += piece;
    len -= piece;
    if (!insertAfterCurrent()) break;
  } while (len > 0);
  redraw();
}

int EDITRUN() {
  if (!ed) return 0;
  // Each run tells its own end: a store refused (the files busy) brings the
  // operator back here, and Esc then abandons.
  ed->saved = 0;
  // A run after a refused store keeps the text it started from: Esc still
  // asks before dropping what was typed.
  if (ed->window->handle < 0)
    reopenWindow();
  else
    textAtStart = currentText();
  ed->current = ed->first;
  ed->topLine = 0;
  ed->cursorRow = 0;
  ed->cursorCol = 0;
  redraw();
  scr::showCursor();
  placeCursor();
  // F1 shows the editor's keys while it runs.
  const uint16_t helpBefore = scr::helpCategory();
  scr::setHelpCategory(EDITOR_HELP);
  for (;;) {
    ed->lastKey = scr::getKey();
    if (perform(ed->lastKey)) break;
    redraw();
    placeCursor();
  }
  scr::setHelpCategory(helpBefore);
  scr::closeWindowsTo(ed->window->handle);
  ed->window->handle = -1;  // closed; the next run opens it again
  scr::hideCursor();
  return ed->saved;
}

int EDITSIZE() {
  if (!ed) return 0;
  int size = 0;
  for (EditLine* l = ed->first; l; l = l->next) size += l->length + 1;
  return size;
}

int EDITNEXT(char* buffer) {
  if (!ed) {
    buffer[0] = '\0';
    return 0;
  }
  if (!ed->handingOut) {
    ed->handingOut = 1;
    ed->current = ed->first;
  }
  if (!ed->current) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, ed->current->text, ed->current->length + 1);
  ed->current = ed->current->next;
  return ed->current ? 1 : 0;
}

void EDITCLOSE() {
  if (!ed) return;
  for (EditLine* l = ed->first; l;) {
    EditLine* next = l->next;
    freeLine(l);
    l = next;
  }
  delete[] ed->splitBuffer;
  delete ed->window;
  delete ed;
  ed = nullptr;
}

const EditState* EDITSTATE() { return ed; }
