/*
 * Reduces a colour attribute byte to the few combinations a monochrome screen shows, and swaps
 * such a byte's colours for a highlight.
 */
#include "screen/platform/mono.h"

namespace scr {

uint8_t monoMap(uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const int blink = attr & 0x80;
  if ((bg & 0x02) && bg != 6) {
    const int newFg = (fg & 0x0A) == 0x0A ? 0x0F : 0x00;
    return static_cast<uint8_t>(blink | 0x70 | newFg);
  }
  return static_cast<uint8_t>(blink | (fg >= 9 ? 0x0F : 0x07));
}

uint8_t monoReverse(uint8_t mapped) {
  const int fg = mapped & 0x0F;
  const int bg = (mapped >> 4) & 0x07;
  // The intensity bit stays with the foreground: 0x0F becomes 0x78, not 0xF0, which would blink.
  const int newFg = bg | (fg & 0x08);
  const int newBg = fg & 0x07;
  return static_cast<uint8_t>((mapped & 0x80) | (newBg << 4) | newFg);
}

}  // namespace scr
