/*
 * Builds the bar and its pull-downs as linked menus inside a MenuTree that the caller owns. Small
 * helpers take an item by value, set the fields for one role and return it, so their calls nest.
 * The actions come in through MenuActions, whose colour array is read by position: the order in
 * menuActions and the start indexes in BUILDMENUTREE have to agree. Submenu items hold plain
 * pointers into the tree, so a copied tree would still point at the menus of the old one.
 */
#include "app/menu_tree.h"

#include "app/main_screen.h"
#include "app/menu_actions.h"
#include "look/scheme.h"
#include "screen/core/fatal.h"
#include "screen/platform/keys.h"

namespace {

using Kind = scr::MenuItem::Kind;

// The kind is left at its default; action, submenu or the caller sets it. Row and col count from
// the menu's own window, so each pull-down starts again at row 0.
scr::MenuItem item(const char* text, char hot, int row, int col, uint16_t help) {
  scr::MenuItem it;
  it.text = text;
  it.hot = hot;
  it.row = row;
  it.col = col;
  it.help = help;
  return it;
}

scr::MenuItem action(scr::MenuItem it, const MenuActions::Fn& fn) {
  it.kind = Kind::Action;
  it.action = fn;
  return it;
}

// Stores the address only, so the menu may still be empty here and be filled later, as t.file is.
scr::MenuItem submenu(scr::MenuItem it, scr::Menu* menu) {
  it.kind = Kind::Submenu;
  it.submenu = menu;
  return it;
}

// Works on actions and submenus alike, since the hooks are set beside the kind and not in place of
// it.
scr::MenuItem withSample(scr::MenuItem it, const MenuActions::Fn& show,
                         const MenuActions::Fn& hide) {
  it.onHighlight = show;
  it.onLeave = hide;
  return it;
}

// Starting from an empty Menu drops earlier items. colourMenu appends, so without this a second
// build of the same tree would double the colour items.
void pullDown(scr::Menu& m, scr::Rect rect, bool shadow) {
  m = scr::Menu{};
  m.rect = rect;
  m.shadow = shadow;
}

struct ColourItem {
  const char* text;
  char hot;
  uint16_t help;
};

// Item i goes on row i and takes colour[firstAction + i]. For Paper, firstAction is 6, so "BBS
// Name" at i = 2 gets colour[8], which is MENUCLR_PAPER_BBSNAME.
void colourMenu(scr::Menu& m, const ColourItem* items, int count, const MenuActions& a,
                int firstAction, const MenuActions::Fn& show) {
  for (int i = 0; i < count; ++i) {
    m.items.push_back(withSample(
        action(item(items[i].text, items[i].hot, i, 1, items[i].help), a.colour[firstAction + i]),
        show, a.hideSample));
  }
}

}  // namespace

MenuActions menuActions() {
  MenuActions a;
  a.bbs = MENUBBS;
  a.conference = MENUCONF;
  a.create = MENUCREATE;
  a.edit = MENUEDIT;
  a.exportNews = MENUEXPORT;
  a.view = MENUVIEW;
  // Position is the only link between item and action: 0 to 5 are Simple, 6 to 12 Printer paper,
  // 13 to 18 Header. Swapping two entries still compiles but puts the wrong slot behind a menu
  // text.
  a.colour = {MENUCLR_SIMPLE_TEXT,    MENUCLR_SIMPLE_BBSNAME, MENUCLR_SIMPLE_SYSOP,
              MENUCLR_SIMPLE_TITLE,   MENUCLR_SIMPLE_DATETIME, MENUCLR_SIMPLE_SEPARATOR,
              MENUCLR_PAPER_TEXT1,    MENUCLR_PAPER_TEXT2,    MENUCLR_PAPER_BBSNAME,
              MENUCLR_PAPER_SYSOP,    MENUCLR_PAPER_TITLE,    MENUCLR_PAPER_DATETIME,
              MENUCLR_PAPER_EDGES,    MENUCLR_HEADER_TEXT,    MENUCLR_HEADER_BBSNAME,
              MENUCLR_HEADER_SYSOP,   MENUCLR_HEADER_TITLE,   MENUCLR_HEADER_DATETIME,
              MENUCLR_HEADER_SEPARATOR};
  a.showSimple = MENUSHOW_SIMPLE;
  a.showPaper = MENUSHOW_PAPER;
  a.showHeader = MENUSHOW_HEADER;
  a.hideSample = MENUHIDE_SAMPLE;
  return a;
}

void BUILDMENUTREE(MenuTree& t, int screenRows, const MenuActions& a) {
  scr::Menu& bar = t.bar;
  bar = scr::Menu{};
  bar.rect = mainWindowLayout(screenRows).rect;
  bar.horizontal = true;
  bar.hasDescription = true;
  bar.descRow = kDescriptionRow;
  bar.descCol = 1;
  bar.descAttr = scheme::menuItem;
  // The main screen is drawn from the bar's open hook because DRAWMAINSCREEN needs the main window
  // to be current. The hook has no result, so the code goes to scr::checked.
  bar.onOpen = [] { scr::checked(DRAWMAINSCREEN()); };

  scr::MenuItem file = submenu(item("File", 'F', 0, 1, 1), &t.file);
  file.altKey = scr::key::AltF;
  file.description = "Define system parameters and conference information";
  file.opensOnArrival = true;

  scr::MenuItem create = action(item("Create", 'C', 0, 11, 2), a.create);
  create.altKey = scr::key::AltC;
  create.description = "Create new news file items";
  create.opensOnArrival = true;

  scr::MenuItem edit = action(item("Edit", 'E', 0, 21, 3), a.edit);
  edit.altKey = scr::key::AltE;
  edit.description = "Edit existing news";

  // The hot letter is x, as E belongs to Edit on the same bar.
  scr::MenuItem exportItem = action(item("Export", 'x', 0, 29, 4), a.exportNews);
  exportItem.description = "Export news items to desired format";
  exportItem.opensOnArrival = true;

  scr::MenuItem view = action(item("View", 'V', 0, 39, 5), a.view);
  view.description = "View a conference's bulletin as callers see it";
  view.opensOnArrival = true;

  scr::MenuItem quit = item("Quit", 'Q', 0, 73, 0);
  quit.kind = Kind::Quit;
  quit.altKey = scr::key::AltX;
  quit.description = "Quit and return to operating system";

  // The items are copied into the bar here, so a field set on one of these locals after this line
  // would not reach the menu.
  bar.items = {file, create, edit, exportItem, view, quit};

  // Rectangles run top, left, bottom, right with the frame included: rows 3 to 7 leave rows 4, 5
  // and 6 for the three items.
  pullDown(t.file, {3, 1, 7, 15}, true);
  t.file.items = {action(item("BBS", 'B', 0, 1, 10), a.bbs),
                  action(item("Conference", 'C', 1, 1, 1), a.conference),
                  submenu(item("Colors", 'o', 2, 1, 12), &t.colors)};

  pullDown(t.colors, {4, 3, 8, 18}, false);
  t.colors.items = {
      withSample(submenu(item("Simple", 'S', 0, 1, 120), &t.simple), a.showSimple, a.hideSample),
      withSample(submenu(item("Printer paper", 'P', 1, 1, 121), &t.paper), a.showPaper,
                 a.hideSample),
      withSample(submenu(item("Header", 'H', 2, 1, 122), &t.header), a.showHeader,
                 a.hideSample)};

  // Simple and Header share this table, so an edit here changes both menus.
  static const ColourItem simple[] = {{"Text Color", 'T', 1200}, {"BBS Name", 'B', 1201},
                                      {"SysOp Name", 'S', 1202}, {"News Title", 'N', 1203},
                                      {"Date / Time", 'D', 1204}, {"Seperator", 'e', 1205}};
  static const ColourItem paper[] = {{"Text Color 1", 'T', 1200}, {"Text Color 2", 'T', 1200},
                                     {"BBS Name", 'B', 1201},     {"SysOp Name", 'S', 1202},
                                     {"News Title", 'N', 1203},   {"Date / Time", 'D', 1204},
                                     {"Edges", 'E', 1210}};
  pullDown(t.simple, {5, 1, 12, 14}, false);
  // The count must match the table's length. The start indexes are running sums: 0, then 6, then 6
  // + 7 = 13, and the last six entries end at 18.
  colourMenu(t.simple, simple, 6, a, 0, a.showSimple);
  pullDown(t.paper, {5, 1, 13, 17}, false);
  colourMenu(t.paper, paper, 7, a, 6, a.showPaper);
  pullDown(t.header, {5, 5, 12, 18}, false);
  colourMenu(t.header, simple, 6, a, 13, a.showHeader);
}
