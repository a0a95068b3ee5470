// The attribute a highlighted menu item or pick-list entry is drawn in.
#pragma once
#include <cstdint>

namespace scr {

// The bar colour, or under mono mapping the reverse of the mapped item
// colour. Write it unmapped (writeAtUnmapped in screen/core/window.h).
uint8_t highlightAttr(uint8_t itemAttr, uint8_t barAttr);

}  // namespace scr
