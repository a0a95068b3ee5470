// The colour chooser: a window showing every text attribute as a grid of
// 8 background rows by 16 foreground columns, with the current choice
// marked, its number, its blink state and a line of text in it.
//
// Inside the window (the interior must be at least 15 rows by 66 columns):
//   row 0          "Foreground" heading over the grid
//   rows 1-8       background b on row 1 + b; foreground f on columns
//                  1 + 4f .. 4 + 4f as " Aa " in attribute b * 16 + f;
//                  the chosen cell shows its ends as 0x10 and 0x11
//   row 10         "Attribute: xx  Blink: On" / "Off" (hex, upper case)
//   row 12         " Sample text " in the chosen attribute, blink included
//   row 14         the key hints
//
// Keys: Left/Right change the foreground, Up/Down the background (both
// wrap around); PgDn sets the blink bit and PgUp clears it when blink is
// selectable; Enter chooses, Esc cancels.
#pragma once
#include <cstdint>

#include "screen/core/window.h"

namespace scr {

struct ColourChooserLayout {
  Rect rect;               // absolute outer corners
  int box = 2;
  uint8_t border = 0x07;
  uint8_t window = 0x07;
  bool shadow = false;
  uint8_t start = 0x07;    // attribute chosen first
  bool blinkSelectable = true;
};

inline constexpr int kChooserGridRow = 1;
inline constexpr int kChooserInfoRow = 10;
inline constexpr int kChooserSampleRow = 12;
inline constexpr int kChooserHintRow = 14;
inline constexpr int kChooserMinRows = 15;
inline constexpr int kChooserMinCols = 66;

// Inner column of the first cell of foreground f's grid column.
inline constexpr int chooserColumn(int foreground) { return 1 + 4 * foreground; }

// Runs the chooser. Enter: 0 with *chosen the attribute. Esc: 1 with
// *chosen the start attribute. A window that cannot open (or is too small
// for the grid) gives its code and *chosen the start attribute; nothing is
// left on the screen in any case.
int chooseColour(const ColourChooserLayout& layout, uint8_t* chosen);

}  // namespace scr
