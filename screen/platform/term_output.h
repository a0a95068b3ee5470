// From one frame to the next: the bytes that make a terminal show the next
// frame, given what it shows now. Pure. Only changed cells are sent, with
// the cheapest cursor move and only the attribute changes needed; CP437 goes
// out in the terminal's character set (UTF-8, CP437 bytes, or ASCII with the
// terminal's line-drawing set).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "screen/platform/cell_screen.h"
#include "screen/platform/charset.h"

namespace scr {

struct OutputStyle {
  bool colour = true;        // ANSI colours; false: attributes only (mono)
  bool brightColours = true; // 90-97/100-107 for 8-15; false: bold
  bool blink = true;
  bool cursorShapes = true;  // DECSCUSR for insert/overwrite
  std::string hideCursor = "\x1b[?25l";
  std::string showCursor = "\x1b[?25h";
  Charset charset = Charset::Utf8;
  // Charset::Ascii: the terminal's line-drawing set (terminfo smacs, rmacs
  // and the acsc table); without smacs every glyph is an ASCII stand-in.
  std::string acsOn, acsOff;
  std::array<char, 128> acs{};
};

// What the terminal is known to show besides the cells.
struct TermState {
  int row = -1, col = -1;  // cursor; -1: unknown
  int attr = -1;           // attribute of the current SGR state; -1: unknown
  int cursorVisible = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorShape = -1;    // -1 unknown, else CursorShape
  int lineDrawing = -1;    // -1 unknown, 0 off, 1 the line-drawing set is on
};

// Appends the bytes that show a CP437 glyph in the style's character set,
// switching the line-drawing set on or off as needed.
void appendGlyph(std::string& out, uint8_t ch, int& lineDrawing, const OutputStyle& style);

// prev == nullptr repaints everything (after a clear). `state` is updated to
// what the terminal shows after the bytes.
std::string renderFrame(const CellScreen* prev, const CellScreen& next,
                        TermState& state, const OutputStyle& style);

// The SGR sequence for a PC attribute (PC colours 0-7 are ANSI 0,4,2,6,1,5,3,7).
std::string sgrFor(uint8_t attr, const OutputStyle& style);
// ANSI colour number of a PC colour 0-7.
int ansiColour(int pc);

}  // namespace scr
