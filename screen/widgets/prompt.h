// The one-line prompt: a question and one field in the current window at
// the cursor, through a picture that begins with the question in single
// quotes, as in "'Title for news: '" followed by the positions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scr {

enum class PromptStart : uint8_t {
  Empty,    // the field starts empty (the buffer is written only on Enter)
  Present,  // the field starts with the buffer's present text
};

// Shows the question in the form label colour and the field in the active
// field colour; the field keys of a form apply. Enter (or Ctrl-Enter) stores
// the text into `buffer` (NUL-terminated, at least width + 1 bytes) and
// returns 0; Esc returns 1 and leaves the buffer as it was. 6 for a bad
// picture, 8 for a buffer too small or a prompt wider than the window.
//
// The prompt starts at the text cursor when the cursor is inside the
// current window and the whole prompt fits from there; otherwise (a cursor
// left elsewhere by an earlier screen) at the window's first position.
int runPrompt(std::string_view picture, char* buffer, std::size_t bufferSize,
              PromptStart start = PromptStart::Present, uint16_t help = 0);

// The same at a given position inside the current window.
int runPromptAt(int row, int col, std::string_view picture, char* buffer, std::size_t bufferSize,
                PromptStart start = PromptStart::Present, uint16_t help = 0);

}  // namespace scr
