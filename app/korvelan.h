// Korvelan from start to end over a display backend: start the screen,
// read the board settings, lay out the main screen, install help, run the
// menu tree until the operator quits.
#pragma once

#include "app/menu_tree.h"
#include "app/switches.h"
#include "screen/platform/backend.h"

// Runs the program; returns its exit code (0 after Quit, Alt-X or Esc on
// the bar, 1 when the screen cannot start). Fatal screen and database
// failures end the process from inside. actions == nullptr: the real ones.
int RUNKORVELAN(scr::Backend& backend, const DisplaySwitches& switches,
                const MenuActions* actions = nullptr);
