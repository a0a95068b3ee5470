// The line editor of a news item's text: a bordered window in which the
// operator types and changes lines with the cursor keys and the classic
// control keys (Ctrl+T, Ctrl+Y, Ctrl+K prefix). One editor is open at a time;
// the calls below work on it. It knows nothing of the news table: it takes
// and hands out plain lines without line ends.
//
// Use: EDITOPEN on the window's corners, EDITLOAD once per existing line
// (editing a stored item), EDITRUN until the operator saves or abandons,
// then EDITSIZE and EDITNEXT to take the text out, and EDITCLOSE.
#pragma once

#include <cstdint>

// One line of the text.
struct EditLine {
  char* text = nullptr;     // width + 10 bytes, NUL-ended, no line end
  uint16_t number = 0;      // place in the text, 0 for the first line
  int16_t length = 0;       // characters in text
  EditLine* next = nullptr;      // nullptr for the last line
  EditLine* previous = nullptr;  // nullptr for the first line
  bool continued = false;   // begun by typing that wrapped the line above
};

// Where the editor sits. For the bordered window, width = end column -
// start column - 2 and height = end row - start row - 2 (the number of the
// last text row: the window shows height + 1 rows).
struct EditWindow {
  int16_t width = 0;
  int16_t height = 0;
  int16_t startRow = 0, startCol = 0, endRow = 0, endCol = 0;
  int16_t handle = 0;  // window handle of the screen layer; -1 once a run has closed it
};

// The state of the open editor.
struct EditState {
  EditLine* first = nullptr;
  EditLine* current = nullptr;  // holds the cursor; while handing out, the next line out
  EditLine* walk = nullptr;     // working pointer for redraws and line changes
  EditWindow* window = nullptr;
  uint16_t topLine = 0;    // line shown on text row 0
  uint16_t lineCount = 0;
  int16_t cursorCol = 0;   // may stand beyond the end of the line
  int16_t cursorRow = 0;   // text row of the window
  uint8_t saved = 0;       // 1 when editing ended with the save command
  uint8_t insertMode = 1;  // 1 insert, 0 overwrite
  uint8_t handingOut = 0;  // set by the first EDITNEXT
  uint16_t lastKey = 0;    // BIOS code of the key being performed
  char* splitBuffer = nullptr;  // width + 10 bytes: the tail of a line being split
};

// The news editor's window (rows 4 to 23, columns 9 to 71): 18 rows of 60.
inline constexpr int kEditTop = 4, kEditLeft = 9, kEditBottom = 23, kEditRight = 71;

// Opens the editor: the window in the form box type and colours, "Ins" on
// the bottom border, one empty line, insert mode, cursor at row 0, column 0.
// A window that cannot be opened is the fatal exit.
void EDITOPEN(int startRow, int startCol, int endRow, int endCol);

// Appends an existing line before editing: it takes the place of the empty
// last line and a new empty line follows it, so n calls give n lines and one
// empty line. A text longer than a line can hold (width + 1 characters) is
// spread over as many lines as it needs; nothing of it is dropped.
void EDITLOAD(const char* text);

// The help category of the editor's keys, current while EDITRUN runs.
inline constexpr uint16_t EDITOR_HELP = 30;

// Performs keys until the operator saves (Ctrl+K Ctrl+Q or Ctrl+K Ctrl+K)
// or abandons (Esc, or Ctrl+K Esc: at once when the text is as it was, else
// after "Abandon your changes? (Y/N)" answered Y; N goes on editing).
// Closes the window and hides the cursor;
// 1 when the text is to be saved, 0 when it is abandoned.
int EDITRUN();

// Bytes of the text with every line followed by one line end.
int EDITSIZE();

// Copies the next line, NUL-ended, into `buffer` (width + 10 bytes); the
// first call starts at the first line. 1 while another line follows, 0 when
// the line just copied was the last.
int EDITNEXT(char* buffer);

// Releases the lines and the state. EDITRUN has closed the window already.
void EDITCLOSE();

// The open editor, for callers that need its window's size (nullptr when
// none is open).
const EditState* EDITSTATE();
