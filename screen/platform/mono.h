// Monochrome attribute mapping, for switch m, terminals with fewer than
// eight colours and NO_COLOR.
#pragma once
#include <cstdint>

namespace scr {

// Backgrounds with the green bit (2, 3, 7) become reverse video: light
// grey background, white foreground when the foreground had bits 1 and 3
// set, else black. Everything else becomes light grey (white when the
// foreground was 9-15) on black. Blink is kept in both.
uint8_t monoMap(uint8_t attr);

// The highlight that replaces the bar colour under mono mapping: the two
// nibbles of the mapped item colour swapped, intensity and blink kept.
uint8_t monoReverse(uint8_t mappedAttr);

}  // namespace scr
