// kvcheck --repair: damaged indexes built anew from their tables.
#pragma once

#include <string>

#include "kvcheck/check.h"

namespace kvc {

// Creates the index of r's table again, as the programs create it, and adds
// the key of every live record. On failure returns false with a message
// naming the step and TfErr.
bool REBUILDINDEX(const TableReport& r, std::string* error);

}  // namespace kvc
