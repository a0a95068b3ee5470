// The database handles open in this process, for tests of actions that open
// what they use and must close it on every way out.
#pragma once

#include "db/tfslot.h"

namespace kvtest {

inline int openHandles() {
  int n = 0;
  for (int16_t h = 1; h < TF_SLOTS; ++h)
    if (TfFile[h].kind() != TF_FREE) ++n;
  return n;
}

}  // namespace kvtest
