/*
 * Picks one attribute byte; mono() is asked only after started(), otherwise barAttr comes back.
 */
#include "screen/widgets/highlight.h"

#include "screen/core/screen.h"
#include "screen/platform/mono.h"

namespace scr {

uint8_t highlightAttr(uint8_t itemAttr, uint8_t barAttr) {
  if (started() && mono()) return monoReverse(monoMap(itemAttr));
  return barAttr;
}

}  // namespace scr
