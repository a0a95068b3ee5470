// The error box: a message shown next to the text cursor (normally in the
// field whose check failed), a beep, any key closes it and the cursor goes
// back where it was.
//
// Placement: 3 rows, starting 2 rows below the cursor row, or 4 rows above
// it when the cursor is on row 21 or below; from the cursor column to
// message length + 3 columns further right, moved left when that passes the
// last column. Box type 0, frame and interior 0x4F, "[ Error ]" centred in
// the top frame in 0x4F, a blank and the message in 0x4E.
#pragma once
#include <cstdint>
#include <string_view>

#include "screen/core/window.h"

namespace scr {

inline constexpr uint8_t kErrorBoxAttr = 0x4F;
inline constexpr uint8_t kErrorBoxText = 0x4E;
inline constexpr int kErrorBoxType = 0;

// The box's rectangle for a cursor position and message length on a screen
// of `screenRows` rows and 80 columns; false when the message is too long
// for the screen.
bool errorBoxRect(int cursorRow, int cursorCol, int length, int screenRows, Rect* out);

// Shows the box and waits for a key. 0 after the key; 8 when the message is
// too long for the screen (nothing is shown, no beep, no wait); window codes
// when it cannot open.
int showError(std::string_view message);

}  // namespace scr
