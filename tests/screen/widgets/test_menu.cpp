/*
 * Runs a small menu tree on a headless screen and checks what it logs, draws and returns. Keys or
 * mouse events are queued first, then runMenuTree consumes them until a Quit item or Esc on the
 * bar ends the run. Item actions and highlight hooks write to the tree's log, so the order of the
 * entries shows the order of events inside the menu code. Colours and text that exist just while a
 * menu is open are read from idle callbacks, which then queue the keys that let the run go on.
 * Most tests build a new screen and tree, since a run leaves its mark on both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/platform/mono.h"
#include "screen/widgets/menu.h"
#include "widget_harness.h"

namespace {

using kvtest::HeadlessScreen;
using kvtest::textAt;
namespace key = scr::key;
using Log = std::vector<std::string>;

// Row and column count from the cell inside the window's frame, so an item lands at top + 1 + row,
// left + 1 + col. Run, at column 11 of the bar, starts in screen column 12.
scr::MenuItem item(const char* text, char hot, int row, int col) {
  scr::MenuItem it;
  it.text = text;
  it.hot = hot;
  it.row = row;
  it.col = col;
  return it;
}

// A small tree: a bar over the whole screen, a pull-down with a nested menu
// that carries highlight hooks, and a third level with two items sharing a
// hot letter.
struct Tree {
  Log log;
  // Stays -1 when Run was not chosen, which a count of zero windows could not show.
  int windowsInRun = -1;
  // Items point at these members and the actions capture this, so a Tree must stay where it was
  // built. The items of a copy would still open the first tree's menus and write to its log.
  scr::Menu bar, file, colors, simple;

  scr::MenuItem action(const char* text, char hot, int row, int col) {
    scr::MenuItem it = item(text, hot, row, col);
    // The lambda keeps its own copy of the text, so it does not depend on this MenuItem, which is
    // later copied into a menu's list.
    std::string name = text;
    it.action = [this, name] { log.push_back(name); };
    return it;
  }
  // Call this once the text is set and before the item goes into a list: the name is taken here,
  // and the list holds copies.
  void hooks(scr::MenuItem& it) {
    std::string name = it.text;
    it.onHighlight = [this, name] { log.push_back("hi:" + name); };
    it.onLeave = [this, name] { log.push_back("lo:" + name); };
  }

  Tree() {
    bar.rect = scr::Rect{0, 0, 24, 79};
    bar.horizontal = true;
    bar.hasDescription = true;
    bar.descRow = 1;
    bar.descCol = 1;
    scr::MenuItem f = item("File", 'F', 0, 1);
    f.altKey = key::AltF;
    f.help = 1;
    f.description = "Files and settings";
    f.kind = scr::MenuItem::Kind::Submenu;
    f.submenu = &file;
    // Marks an item that Down selects from the bar, and that is selected at once when Left or
    // Right reaches it from an open pull-down. Moving onto it along the bar itself just highlights
    // it. Edit and Quit lack the mark, so the tests can show the difference.
    f.opensOnArrival = true;
    scr::MenuItem run = action("Run", 'R', 0, 11);
    run.altKey = key::alt('r');
    run.help = 2;
    run.description = "Run it";
    run.opensOnArrival = true;
    // Takes the place of the plain logging action, so it has to log "Run" itself. The window count
    // is taken while the action runs, to show which menus are still open then.
    run.action = [this] {
      log.push_back("Run");
      windowsInRun = scr::windowCount();
    };
    scr::MenuItem edit = action("Edit", 'E', 0, 21);
    edit.altKey = key::AltE;
    edit.help = 3;
    edit.description = "Edit";
    // The hot letter is the second one, so both the key search and the drawing have to find it
    // inside the text.
    scr::MenuItem exp = action("Export", 'x', 0, 29);
    exp.help = 4;
    exp.opensOnArrival = true;
    scr::MenuItem quit = item("Quit", 'Q', 0, 73);
    quit.altKey = key::AltX;
    quit.kind = scr::MenuItem::Kind::Quit;
    // The list copies the items, so a test that wants to alter one must go through bar.items, not
    // through these locals.
    bar.items = {f, run, edit, exp, quit};

    file.rect = scr::Rect{3, 1, 7, 15};
    file.shadow = true;
    scr::MenuItem open = action("Open", 'O', 0, 1);
    open.help = 10;
    scr::MenuItem close = action("Close", 'C', 1, 1);
    close.help = 11;
    // Shares its letter with Open, as case is ignored. With Open highlighted, 'o' goes on to
    // Colors and opens it, which many key scripts here rely on.
    scr::MenuItem col = item("Colors", 'o', 2, 1);
    col.help = 12;
    col.kind = scr::MenuItem::Kind::Submenu;
    col.submenu = &colors;
    file.items = {open, close, col};

    colors.rect = scr::Rect{4, 3, 8, 18};
    scr::MenuItem s = item("Simple", 'S', 0, 1);
    s.kind = scr::MenuItem::Kind::Submenu;
    s.submenu = &simple;
    hooks(s);
    scr::MenuItem p = action("Paper", 'P', 1, 1);
    hooks(p);
    scr::MenuItem h = action("Header", 'H', 2, 1);
    colors.items = {s, p, h};

    simple.rect = scr::Rect{5, 1, 12, 16};
    simple.items = {action("Text Color 1", 'T', 0, 1), action("Text Color 2", 'T', 1, 1),
                    action("BBS Name", 'B', 2, 1)};
  }
};

struct NavCase {
  const char* name;
  std::vector<uint16_t> keys;  // Alt-X is added to end the tree
  Log log;
};

// Traces that are easy to misread: after Esc closes File, reopening it starts at Open again, so
// Down then Enter gives Close; what is kept is the bar's item. A nested menu closed by Esc does
// return to Colors, so Enter opens it once more. With three 't' keys the search starts after the
// highlight, giving Text Color 2, 1, 2. A highlight hook's "lo" comes after the item's own action,
// but before an action reached through an Alt key.
TEST(Menu, NavigationTable) {
  const uint16_t o = key::forChar('o'), t = key::forChar('t');
  const NavCase cases[] = {
      {"Right then Enter", {key::Right, key::Enter}, {"Run"}},
      {"hot letter on the bar", {key::forChar('e')}, {"Edit"}},
      {"hot letter upper case", {key::forChar('E')}, {"Edit"}},
      {"hot letter inside the text", {key::forChar('X')}, {"Export"}},
      {"Left wraps from the first item", {key::Left, key::Left, key::Enter}, {"Export"}},
      {"Right wraps from the last item", {key::Left, key::Right, key::Right, key::Enter}, {"Run"}},
      {"Down opens a marked item", {key::Down, key::Down, key::Enter}, {"Close"}},
      {"Down on an unmarked item does nothing", {key::Right, key::Right, key::Down}, {}},
      {"Down runs a marked action", {key::Right, key::Right, key::Right, key::Down}, {"Export"}},
      {"Up and Down wrap in a pull-down", {key::Enter, key::Up, key::Up, key::Down, key::Down, key::Down, key::Enter},
       {"Close"}},
      {"Right from a pull-down selects a marked neighbour", {key::Enter, key::Right}, {"Run"}},
      {"Left from a pull-down only highlights", {key::Enter, key::Left}, {}},
      {"hot letters of a pull-down", {key::Enter, key::forChar('c')}, {"Close"}},
      {"hot letter after the highlight", {key::Enter, o, key::forChar('p')},
       {"hi:Simple", "lo:Simple", "hi:Paper", "Paper", "lo:Paper"}},
      {"Alt key from a nested menu", {key::Enter, o, key::alt('r')}, {"hi:Simple", "lo:Simple", "Run"}},
      {"shared hot letter goes to the next match", {key::Enter, o, key::Enter, t, t, t},
       {"hi:Simple", "Text Color 2", "Text Color 1", "Text Color 2", "lo:Simple"}},
      {"Esc returns with the same item", {key::Enter, key::Down, key::Esc, key::Enter, key::Down, key::Enter},
       {"Close"}},
      {"Esc from a nested menu", {key::Enter, key::Down, key::Down, key::Enter, key::Esc, key::Enter},
       {"hi:Simple", "lo:Simple", "hi:Simple", "lo:Simple"}},
      {"an action returns to its item", {key::Enter, key::Down, key::Enter, key::Enter}, {"Close", "Close"}},
      {"Right from a nested menu goes along the bar", {key::Enter, o, key::Down, key::Right},
       {"hi:Simple", "lo:Simple", "hi:Paper", "lo:Paper", "Run"}},
      {"other keys are ignored", {key::F5, key::ctrl('a'), key::Up}, {}},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    Tree tree;
    for (uint16_t k : c.keys) hs.backend.addKey(k);
    // Alt-X is the key of the bar's Quit item, so the run ends with kOk from whatever level the
    // script reached.
    hs.backend.addKey(key::AltX);
    EXPECT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
    EXPECT_EQ(tree.log, c.log);
    EXPECT_EQ(scr::windowCount(), 0);
    // An empty queue shows that Alt-X was what ended the run. If Left from the pull-down had
    // selected Quit instead of highlighting it, the log would still be empty but Alt-X would be
    // left over.
    EXPECT_EQ(hs.backend.pendingKeys(), 0u);
  }
}

TEST(Menu, EscOnTheBarEndsTheTreeAndRestoresTheScreen) {
  HeadlessScreen hs;
  // The bar's window covers this cell, so finding the text again afterwards shows that the
  // window's background was put back.
  scr::screen().putText(1, 1, "before", 0x07);
  Tree tree;
  // The first Esc closes the pull-down, and the second one, now on the bar, ends the run with
  // kEscape.
  hs.backend.addKeys({key::Enter, key::Esc, key::Esc});
  EXPECT_EQ(scr::runMenuTree(tree.bar), scr::kEscape);
  EXPECT_EQ(scr::windowCount(), 0);
  EXPECT_EQ(textAt(1, 1, 6), "before");
  EXPECT_EQ(kvtest::attrAt(1, 1), 0x07);
}

TEST(Menu, QuitFromAnyLevelClosesEveryMenu) {
  HeadlessScreen hs;
  Tree tree;
  // Three menus are open above the bar when Left closes them and wraps from File to Quit. Quit is
  // not selected on arrival, so it takes the final Enter; no Alt-X is queued to end the run
  // otherwise.
  hs.backend.addKeys({key::Enter, key::forChar('o'), key::Enter, key::Left, key::Enter});
  EXPECT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
  EXPECT_EQ(scr::windowCount(), 0);
}

TEST(Menu, AltKeyClosesPullDownsBeforeTheAction) {
  HeadlessScreen hs;
  Tree tree;
  hs.backend.addKeys({key::Enter, key::forChar('o'), key::Enter, key::alt('r'), key::AltX});
  ASSERT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
  // Four windows were open when Alt-R came; the action must see the bar's window alone.
  EXPECT_EQ(tree.windowsInRun, 1);
}

TEST(Menu, DrawsItemsHotLettersHighlightAndDescription) {
  HeadlessScreen hs;
  Tree tree;
  std::string desc1, desc2;
  uint8_t fileAttr = 0, editHot = 0, editRest = 0, exportHot = 0, exportFirst = 0, descAttr = 0;
  uint8_t runAfter = 0, fileAfter = 0, quitAfterLeft = 0, shadow = 0;
  // Each of the first three calls reads the screen as the earlier keys left it, then queues the
  // keys for the next state. Reading has to come before queuing, and the step counter lives in the
  // lambda, hence mutable. Later calls do nothing.
  hs.backend.setIdle([&, step = 0](scr::HeadlessBackend& b) mutable {
    if (step == 0) {
      // This cell holds File's hot letter, so it also shows that the highlight colour wins over
      // the hot letter colour.
      fileAttr = kvtest::attrAt(1, 2);
      editHot = kvtest::attrAt(1, 22);
      editRest = kvtest::attrAt(1, 23);
      exportFirst = kvtest::attrAt(1, 30);
      exportHot = kvtest::attrAt(1, 31);
      desc1 = textAt(2, 2, 77);
      descAttr = kvtest::attrAt(2, 70);
      b.addKey(key::Right);
    } else if (step == 1) {
      desc2 = textAt(2, 2, 77);
      runAfter = kvtest::attrAt(1, 12);
      // Reads the 'i', not the 'F', because the hot letter has a colour of its own once the
      // highlight has left.
      fileAfter = kvtest::attrAt(1, 3);
      // Opens File and leaves it to the left, so that the next step finds Quit highlighted and the
      // pull-down gone.
      b.addKeys({key::Left, key::Enter, key::Left});
    } else if (step == 2) {
      quitAfterLeft = kvtest::attrAt(1, 74);
      shadow = kvtest::attrAt(8, 3);
      b.addKey(key::AltX);
    }
    ++step;
  });
  ASSERT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
  EXPECT_EQ(fileAttr, scr::look::menuBar);
  EXPECT_EQ(editHot, scr::look::menuHotLetter);
  EXPECT_EQ(editRest, scr::look::menuItem);
  EXPECT_EQ(exportFirst, scr::look::menuItem);
  EXPECT_EQ(exportHot, scr::look::menuHotLetter);
  // The description is padded to the inner edge: 78 inner cells less the one before descCol leave
  // 77. Without the padding, "Run it" would leave the tail of the longer text behind it.
  EXPECT_EQ(desc1, "Files and settings" + std::string(77 - 18, ' '));
  EXPECT_EQ(descAttr, scr::look::menuItem);
  EXPECT_EQ(desc2, "Run it" + std::string(77 - 6, ' '));
  EXPECT_EQ(runAfter, scr::look::menuBar);
  EXPECT_EQ(fileAfter, scr::look::menuItem);
  EXPECT_EQ(quitAfterLeft, scr::look::menuBar);
  EXPECT_EQ(shadow, scr::look::menuWindow);  // the File menu's shadow went with it
  EXPECT_TRUE(tree.log.empty());
}

TEST(Menu, PullDownShadowWhileOpen) {
  HeadlessScreen hs;
  Tree tree;
  uint8_t right = 0, below = 0;
  hs.backend.addKey(key::Enter);
  // File's window ends at column 15 and row 7, so these cells lie just outside its right and lower
  // edges.
  hs.whenIdle([&] { right = kvtest::attrAt(5, 16), below = kvtest::attrAt(8, 5); }, {key::AltX});
  ASSERT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
  // Compares the low four bits, the foreground colour, and leaves the background open.
  EXPECT_EQ(right & 0x0F, 0x08);
  EXPECT_EQ(below & 0x0F, 0x08);
}

TEST(Menu, HelpCategoryFollowsTheHighlight) {
  HeadlessScreen hs;
  Tree tree;
  std::vector<uint16_t> seen;
  scr::setHelpHook([&] { seen.push_back(scr::helpCategory()); });
  hs.backend.addKeys({key::F1, key::Right, key::F1, key::Left, key::Enter, key::Down, key::F1,
                      key::Esc, key::Left, key::F1, key::AltX});
  ASSERT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
  // File, Run and Close in turn, then 0 for Quit, which sets no help number. The empty log also
  // shows that moving onto Run along the bar did not start it.
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 11, 0}));
  EXPECT_TRUE(tree.log.empty());
}

TEST(Menu, HelpCategoryIsTheItemsAgainAfterAnActionOrAClosedPullDown) {
  HeadlessScreen hs;
  Tree tree;
  tree.file.items[1].action = [] { scr::setHelpCategory(999); };  // a screen's field
  std::vector<uint16_t> seen;
  scr::setHelpHook([&] { seen.push_back(scr::helpCategory()); });
  hs.backend.addKeys({key::Enter, key::Down, key::Enter, key::F1, key::Down, key::Enter, key::Esc,
                      key::F1, key::Esc, key::F1, key::AltX});
  ASSERT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
  // The 999 set by Close must be gone by the first F1, which sees 11. Closing Colors brings back
  // 12, and closing File brings back 1.
  EXPECT_EQ(seen, (std::vector<uint16_t>{11, 12, 1}));
}

TEST(Menu, MonoHighlightIsTheReverseOfTheMappedItemColour) {
  HeadlessScreen hs(25, true);
  Tree tree;
  uint8_t high = 0;
  hs.whenIdle([&] { high = kvtest::attrAt(1, 2); }, {key::AltX});
  ASSERT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
  // The item colour is mapped to mono first and reversed after that; the highlight is not the mono
  // form of menuBar.
  EXPECT_EQ(high, scr::monoReverse(scr::monoMap(scr::look::menuItem)));
}

TEST(Menu, DisabledItemsAreSkipped) {
  HeadlessScreen hs;
  Tree tree;
  tree.bar.items[1].disabled = true;  // Run
  uint8_t runAttr = 0;
  // Right passes over Run and lands on Edit, and 'r' must do nothing. A disabled item that still
  // answered its letter would put "Run" in the log.
  hs.backend.addKeys({key::Right, key::forChar('r')});
  hs.whenIdle([&] { runAttr = kvtest::attrAt(1, 12); }, {key::Enter, key::AltX});
  ASSERT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
  EXPECT_EQ(tree.log, Log{"Edit"});
  // The cell read is Run's hot letter, so a disabled item loses its hot letter colour as well.
  EXPECT_EQ(runAttr, scr::look::menuInactive);
}

TEST(Menu, TreeChecks) {
  HeadlessScreen hs;
  struct CheckCase {
    const char* name;
    // Damages one thing in a new tree. The lambdas capture nothing, so they convert to plain
    // function pointers.
    void (*spoil)(Tree&);
    int code;
  };
  // The faults sit at different depths, so the check has to follow sub-menus: the empty menu is on
  // the third level below the bar's File item. File has 13 inner columns and 3 inner rows, so
  // "Open" at column 11 would need 15 columns, and row 3 is one too far. Bottom row 25 fails
  // because a 25-row screen ends at row 24.
  const CheckCase cases[] = {
      {"sound tree", [](Tree&) {}, scr::kOk},
      {"empty menu", [](Tree& t) { t.simple.items.clear(); }, scr::kNoMenuItems},
      {"all disabled", [](Tree& t) { for (auto& i : t.colors.items) i.disabled = true; }, scr::kNoSelectable},
      {"sub-menu missing", [](Tree& t) { t.file.items[2].submenu = nullptr; }, scr::kNoMenu},
      {"window off the screen", [](Tree& t) { t.file.rect.bottom = 25; }, scr::kBadCoords},
      {"item past the window", [](Tree& t) { t.file.items[0].col = 11; }, scr::kBadCoords},
      {"item below the window", [](Tree& t) { t.file.items[0].row = 3; }, scr::kBadCoords},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    c.spoil(tree);
    EXPECT_EQ(scr::checkMenuTree(tree.bar), c.code);
    if (c.code != scr::kOk) {
      // No keys are queued here, so a bad tree must be refused before any input is read, and with
      // no window left open. The sound tree is not run for the same reason.
      EXPECT_EQ(scr::runMenuTree(tree.bar), c.code);
      EXPECT_EQ(scr::windowCount(), 0);
    }
  }
}

}  // namespace

namespace {

// A key, or a mouse key at a screen cell (row >= 0).
struct Event {
  uint16_t key;
  // A negative row marks a plain key; the loop below uses it to choose between addKey and
  // addMouse.
  int row = -1, col = -1;
};

Event click(int row, int col) { return {key::Click, row, col}; }

struct MouseCase {
  const char* name;
  std::vector<Event> events;  // Alt-X is added to end the tree
  Log log;
};

// Bar items on screen row 1 (Run at columns 12-14, Edit 22-25); File's
// pull-down inside rows 4-6 from column 2 (Close on row 5); Colors inside
// rows 5-7 from column 4 (Paper on row 6).
TEST(Menu, MouseTable) {
  // In the "topmost" row, (6, 3) hits File's Colors item and opens Colors over it. Then (6, 6)
  // lies inside both windows, and Paper in the upper one must win. Column 16 of the bar falls in
  // the gap between Run and Edit, so that click leaves File highlighted and Right still moves to
  // Run.
  const MouseCase cases[] = {
      {"a click on a bar item selects it", {click(1, 12)}, {"Run"}},
      {"on its last letter too", {click(1, 25)}, {"Edit"}},
      {"a click on File opens it, one on Close selects it", {click(1, 2), click(5, 4)}, {"Close"}},
      {"the topmost menu first", {click(1, 2), click(6, 3), click(6, 6)},
       {"hi:Simple", "lo:Simple", "hi:Paper", "Paper", "lo:Paper"}},
      {"a click on the bar closes the pull-downs", {click(1, 2), click(6, 3), click(1, 22)},
       {"hi:Simple", "lo:Simple", "Edit"}},
      {"a click on nothing does nothing; keys keep their meaning",
       {click(15, 40), click(1, 16), {key::Right}, {key::Enter}}, {"Run"}},
      {"the wheel does nothing in a menu", {{key::WheelDown, 5, 5}, {key::Enter}, {key::Down}, {key::Enter}},
       {"Close"}},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    Tree tree;
    for (const Event& e : c.events) {
      if (e.row >= 0) hs.backend.addMouse(e.key, e.row, e.col);
      else hs.backend.addKey(e.key);
    }
    hs.backend.addKey(key::AltX);
    EXPECT_EQ(scr::runMenuTree(tree.bar), scr::kOk);
    EXPECT_EQ(tree.log, c.log);
    EXPECT_EQ(scr::windowCount(), 0);
    EXPECT_EQ(hs.backend.pendingKeys(), 0u);
  }
}

}  // namespace
