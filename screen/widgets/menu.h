// Menu trees: a bar or pull-down menus, each a window with items, hot
// letters, optional Alt hot keys, help categories, descriptions, highlight
// and leave hooks, sub-menus and actions. Menus are static data the program
// builds once; items point at their sub-menus.
//
// Keys:
//   Left/Right on a bar, Up/Down in a pull-down: neighbouring item, wrapping
//   Enter: selects the highlighted item
//   a hot letter (either case): selects the next item after the highlighted
//     one, wrapping, whose hot letter matches
//   an Alt hot key: closes open pull-downs back to the menu that holds the
//     item, then selects it (from any level)
//   Down on a bar item with the opens-on-arrival mark: selects it
//   Left/Right in a pull-down: closes the pull-downs back to the bar and
//     moves along it, wrapping; an item reached that has the opens-on-arrival
//     mark is selected at once
//   Esc: closes a pull-down, back to its parent with the same item
//     highlighted; on the top menu it ends the tree (code 1)
// Selecting: a sub-menu opens (highlight on its first item), an action runs
// and the same menu comes back with the same item highlighted, Quit closes
// every menu and ends the tree (code 0).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/core/look.h"
#include "screen/core/window.h"

namespace scr {

struct Menu;

struct MenuItem {
  enum class Kind : uint8_t { Action, Submenu, Quit };

  std::string text;
  char hot = 0;  // its first occurrence in the text is drawn in the hot colour
  int row = 0, col = 0;  // inside the menu window
  uint16_t altKey = 0;   // 0 for none
  uint16_t help = 0;     // help category while highlighted, 0 none
  std::string description;
  Kind kind = Kind::Action;
  std::function<void()> action;  // Kind::Action
  Menu* submenu = nullptr;       // Kind::Submenu
  bool opensOnArrival = false;
  bool disabled = false;  // drawn in the inactive colour, never selected
  std::function<void()> onHighlight;  // the highlight arrived on the item
  std::function<void()> onLeave;      // the highlight left it
};

struct MenuColors {
  uint8_t border = look::menuBorder;
  uint8_t window = look::menuWindow;
  uint8_t item = look::menuItem;
  uint8_t hot = look::menuHotLetter;
  uint8_t bar = look::menuBar;
  uint8_t inactive = look::menuInactive;
};

struct Menu {
  Rect rect;  // absolute outer corners of the window
  int box = look::menuBox;
  MenuColors colors;
  bool horizontal = false;  // a bar: Left/Right move, Down opens
  bool shadow = false;
  // Description line: the highlighted item's description is written here,
  // padded with blanks to the window's right edge.
  bool hasDescription = false;
  int descRow = 0, descCol = 0;
  uint8_t descAttr = look::menuItem;
  // Runs right after the window has opened and its items are drawn (texts
  // on the frame, fixed lines of a main screen).
  std::function<void()> onOpen;
  std::vector<MenuItem> items;
};

// Checks a tree before it runs: 14 a menu without items, 13 a menu whose
// items are all disabled, 16 a sub-menu item without a menu, 5 a window
// off the screen or an item outside its window.
int checkMenuTree(const Menu& root);

// Runs the tree from `root` until Quit (0) or Esc on the root (1); other
// codes when a window cannot open. Every menu window is closed on return.
int runMenuTree(Menu& root);

}  // namespace scr
