// The board settings screen (File, BBS): board name, SysOp name, colour-code
// dialect, "more" line, date and time formats.
#pragma once

// Runs the screen over the current screen. A completed form stores the
// values in BoardOptions and writes the options file; Esc stores nothing,
// except that a date or time format chosen from its list stays in effect.
void BBSCONFIG();
