/*
 * Lets the operator pick a text attribute from a grid of 8 backgrounds by 16 foregrounds in a
 * window of its own. chooseColour opens the window, then loops: draw paints the grid, the hex
 * value and the sample from the current attribute, and the next key changes that attribute or ends
 * the loop. The attribute byte is the only selection state, so the marks and the sample always
 * agree.
 */
#include "screen/widgets/colour_chooser.h"

#include <cstdio>
#include <string>

#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/platform/cell_screen.h"
#include "screen/platform/keys.h"

namespace scr {

namespace {

constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kMarkLeft = 0x10, kMarkRight = 0x11;

void draw(uint8_t attr, uint8_t window) {
  writeAt(0, 1, "Foreground", window);
  const int fgSel = attr & 0x0F;
  const int bgSel = (attr >> 4) & 0x07;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      std::string cell = " Aa ";
      if (fg == fgSel && bg == bgSel) {
        cell.front() = static_cast<char>(kMarkLeft);
        cell.back() = static_cast<char>(kMarkRight);
      }
      // The cell is drawn in the attribute it offers: bg 2, fg 4 gives 36, or 0x24.
      writeAt(kChooserGridRow + bg, chooserColumn(fg), cell, static_cast<uint8_t>(bg * 16 + fg));
    }
  }
  char info[40];
  // Padding to three columns lets "On " wipe out the last letter of an earlier "Off".
  std::snprintf(info, sizeof info, "Attribute: %02X  Blink: %-3s", attr,
                (attr & kBlink) ? "On" : "Off");
  writeAt(kChooserInfoRow, 1, info, window);
  writeAt(kChooserSampleRow, 1, " Sample text ", attr);
  writeAt(kChooserHintRow, 1,
          "\x18\x19\x1A\x1B Move  PgDn Blink  PgUp No blink  Enter Choose  Esc Cancel", window);
}

}  // namespace

int chooseColour(const ColourChooserLayout& layout, uint8_t* chosen) {
  // Set before anything can fail, so Esc or a refused window leaves the caller with the start
  // colour.
  if (chosen) *chosen = layout.start;
  WindowLayout ws;
  ws.rect = layout.rect;
  ws.box = layout.box;
  ws.border = layout.border;
  ws.attr = layout.window;
  ws.shadow = layout.shadow;
  if (const int rc = openWindow(ws); rc != kOk) return rc;
  const WindowInfo* win = currentWindow();
  // The size is known only once the window is open, so this refusal has to close it again.
  if (win->innerRows < kChooserMinRows || win->innerCols < kChooserMinCols) {
    closeWindow();
    return kBadCoords;
  }
  CellScreen& cs = screen();
  const bool wasVisible = cs.cursorVisible();
  hideCursor();

  uint8_t attr = layout.start;
  int result = kOk;
  for (;;) {
    draw(attr, layout.window);
    const uint16_t k = getKey();
    if (k == key::Enter) {
      if (chosen) *chosen = attr;
      break;
    }
    if (k == key::Esc) {
      result = kEscape;
      break;
    }
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    const uint8_t blink = attr & kBlink;
    auto make = [&](int f, int b, uint8_t bl) {
      return static_cast<uint8_t>(bl | ((b & 0x07) << 4) | (f & 0x0F));
    };
    switch (k) {
      // Adding 15 modulo 16 steps left without going negative: 0 becomes 15.
      case key::Left: attr = make((fg + 15) % 16, bg, blink); break;
      case key::Right: attr = make((fg + 1) % 16, bg, blink); break;
      case key::Up: attr = make(fg, (bg + 7) % 8, blink); break;
      case key::Down: attr = make(fg, (bg + 1) % 8, blink); break;
      // When blink is not selectable, the start attribute's blink bit stays as it was.
      case key::PgDn: if (layout.blinkSelectable) attr = make(fg, bg, kBlink); break;
      case key::PgUp: if (layout.blinkSelectable) attr = make(fg, bg, 0); break;
      default: break;
    }
  }
  closeWindow();
  if (wasVisible) showCursor();
  return result;
}

}  // namespace scr
