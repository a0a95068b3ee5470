// The main screen: the frame over the whole screen that carries the menu
// bar, the description line, the separator and the two title lines.
//
//   top border, from column 65      " Version 1.09 "   menu border colour
//   bottom border, from column 2    " F1 - Help "      menu border colour
//   window row 1 (screen row 2)     description line   menu item colour
//   window row 2 (screen row 3)     separator, T-joined to the frame
//   window row 21 (screen row 22)   title, centred     menu item colour
//   window row 22 (screen row 23)   credit, centred    menu item colour
// The frame follows the screen's row count; the title rows stay put from
// 25 rows up, and move up one on a screen of 24.
#pragma once

#include "screen/core/window.h"

inline constexpr const char* kVersionText = " Version 1.09 ";
inline constexpr const char* kHelpHintText = " F1 - Help ";
inline constexpr const char* kTitleText = "Korvelan Bulletin Board System News Manager";
inline constexpr const char* kCreditText = "News manager for bulletin board SysOps";

inline constexpr int kVersionColumn = 65;
inline constexpr int kHelpHintColumn = 2;
inline constexpr int kDescriptionRow = 1;  // inside the main window
inline constexpr int kSeparatorRow = 2;
inline constexpr int kTitleRow = 21;
inline constexpr int kCreditRow = 22;

// On a screen of 24 rows the blank row above the title lines goes, so that
// the bottom border keeps its place under them: the title lines one row up.
inline int titleRowFor(int screenRows) { return screenRows >= 25 ? kTitleRow : kTitleRow - 1; }

// The main window's rectangle and colours for a screen of this many rows.
scr::WindowLayout mainWindowLayout(int screenRows);

// Draws the frame texts, separator and title lines into the current window,
// which must be the main window. Returns a screen-layer code.
int DRAWMAINSCREEN();
