// From one frame to the next: the bytes that make a terminal show the next
// frame, given what it shows now. Pure. Only changed cells are sent, with
// the cheapest cursor move and only the attribute changes needed; CP437 goes
// out as UTF-8.
#pragma once
#include <cstdint>
#include <string>

#include "screen/cell_screen.h"

namespace scr {

struct OutputStyle {
  bool colour = true;        // ANSI colours; false: attributes only (mono)
  bool brightColours = true; // 90-97/100-107 for 8-15; false: bold
  bool blink = true;
  bool cursorShapes = true;  // DECSCUSR for insert/overwrite
  std::string hideCursor = "\x1b[?25l";
  std::string showCursor = "\x1b[?25h";
};

// What the terminal is known to show besides the cells.
struct TermState {
  int row = -1, col = -1;  // cursor; -1: unknown
  int attr = -1;           // attribute of the current SGR state; -1: unknown
  int cursorVisible = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorShape = -1;    // -1 unknown, else CursorShape
};

// prev == nullptr repaints everything (after a clear). `state` is updated to
// what the terminal shows after the bytes.
std::string renderFrame(const CellScreen* prev, const CellScreen& next,
                        TermState& state, const OutputStyle& style);

// The SGR sequence for a PC attribute (PC colours 0-7 are ANSI 0,4,2,6,1,5,3,7).
std::string sgrFor(uint8_t attr, const OutputStyle& style);
// ANSI colour number of a PC colour 0-7.
int ansiColour(int pc);

}  // namespace scr
