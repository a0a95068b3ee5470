// Where the mouse was when the terminal reported a click or a turn of the
// wheel. The report itself travels as a key (key::Click, key::WheelUp,
// key::WheelDown, character 0, so that every key handler that does not
// know them passes them over); its place is read beside it.
#pragma once

namespace scr {

struct MouseAt {
  int row = -1, col = -1;  // screen cell, 0-based; -1 before any report
};

}  // namespace scr
