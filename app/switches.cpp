/*
 * Turns groups such as -bm into flags, character by character; flags are set and not cleared, so
 * order and repeats do not matter.
 */
#include "app/switches.h"

#include <cctype>

DisplaySwitches PARSESWITCHES(int argc, const char* const* args) {
  DisplaySwitches sw;
  for (int i = 0; i < argc; ++i) {
    const char* a = args[i];
    if (a == nullptr || (a[0] != '-' && a[0] != '/')) continue;
    for (const char* p = a + 1; *p; ++p) {
      // The cast matters because tolower is undefined for most negative values.
      switch (std::tolower(static_cast<unsigned char>(*p))) {
        case 'b': sw.bios = true; break;
        case 'c': sw.snow = true; break;
        case 'm': sw.mono = true; break;
        default: break;
      }
    }
  }
  return sw;
}
