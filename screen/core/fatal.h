// The fatal exit of the screen layer: clear to attribute 7, a window from
// row 1, column 10 to row 4, column 70 in the error roles of the kit's
// look, the code's message at row 0, column 1 and "Depress any key to
// terminate program" at row 1, column 1 in the error text colour; wait for
// a key, close the window, end the screen layer and exit with code 1.
#pragma once

namespace scr {

[[noreturn]] void fatalExit(int code);

// Takes the fatal exit for a failure code; passes 0 and 1 (Esc) back.
int checked(int code);

// Out of memory goes through the fatal exit with code 2 (installed by
// screen start; a reserve is released first so the exit can still draw).
void installOutOfMemoryExit();

}  // namespace scr
