// The menu tree: the bar of the main window and its five pull-downs, as
// static data built once at start.
//
//   bar    rows 0..last, cols 0..79  File 1, Create 11, Edit 21, Export 29,
//                                    View 39, Quit 73 (window row 0)
//   File            rows 3-7,  cols 1-15, shadow   BBS, Conference, Colors
//   Colors          rows 4-8,  cols 3-18           Simple, Printer paper, Header
//   Simple colours  rows 5-12, cols 1-14           six colour items
//   Paper colours   rows 5-13, cols 1-17           seven colour items
//   Header colours  rows 5-12, cols 5-18           six colour items
#pragma once

#include <array>
#include <functional>

#include "screen/widgets/menu.h"

// What the items do; the program uses menuActions(), tests put recorders in.
struct MenuActions {
  using Fn = std::function<void()>;
  Fn bbs, conference, create, edit, exportNews, view;
  // Colour items in menu order: Simple (6), Printer paper (7), Header (6).
  std::array<Fn, 19> colour;
  Fn showSimple, showPaper, showHeader, hideSample;
};

// The actions of app/menu_actions.h.
MenuActions menuActions();

struct MenuTree {
  scr::Menu bar, file, colors, simple, paper, header;
};

// Fills tree for a screen of screenRows rows. The tree's menus point at one
// another, so it must stay where it is while it runs.
void BUILDMENUTREE(MenuTree& tree, int screenRows, const MenuActions& actions);
