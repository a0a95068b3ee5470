// The word after an action: a short text on the screen's bottom row that
// says what was just done ("Settings stored"). No box and no key to press:
// it goes at the next key, or when kStatusMs pass without one, and the
// cells it covered come back as they were.
#pragma once
#include <string_view>

namespace scr {

inline constexpr int kStatusMs = 4000;

// Shows text (cut to fit) from column 2 of the bottom row, a blank either
// side, in the colours of the cell at column 0; one shown before goes first.
void tellStatus(std::string_view text);
bool statusShown();
// Puts back the cells under the text, except those drawn over since.
void clearStatus();
// Forgets it without touching the cells (screen start and end).
void resetStatus();

}  // namespace scr
