// The menu tree driven through the real start-up with scripted keys; the
// actions are recorders so that what ran can be checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/korvelan.h"
#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "support/temp_dir.h"

namespace k = scr::key;

namespace {

// Replaces the program's actions with ones that append a name to log, so a test can compare what
// ran, and in what order, after RUNKORVELAN returns. The stored functions hold a pointer to this
// object: it must outlive the run, and a copy's actions would still write to the original's log.
struct Recorder {
  std::vector<std::string> log;
  MenuActions actions;

  Recorder() {
    // Both lambdas take this, but the inner one keeps its own copy of name, because the parameter
    // is gone once rec returns.
    auto rec = [this](std::string name) { return [this, name] { log.push_back(name); }; };
    actions.bbs = rec("bbs");
    actions.conference = rec("conference");
    actions.create = rec("create");
    actions.edit = rec("edit");
    actions.exportNews = rec("export");
    actions.view = rec("view");
    // The indices run through the three colours menus in turn: Simple has 0 to 5, Printer paper 6
    // to 12 and Header 13 to 18. So Edges, the last item of Printer paper, is colour12, and
    // Header's Seperator is 13 + 5 = colour18.
    for (int i = 0; i < 19; ++i) actions.colour[i] = rec("colour" + std::to_string(i));
    actions.showSimple = rec("showSimple");
    actions.showPaper = rec("showPaper");
    actions.showHeader = rec("showHeader");
    actions.hideSample = rec("hide");
  }

  // The log without the sample hooks.
  std::vector<std::string> actionsRun() const {
    std::vector<std::string> out;
    // rfind with position 0 matches at the start of the string alone, so it is a prefix test:
    // showSimple, showPaper and showHeader are all dropped, while order and repeats of the other
    // names are kept.
    for (const auto& s : log)
      if (s.rfind("show", 0) != 0 && s != "hide") out.push_back(s);
    return out;
  }
};

// One scripted run: ran is the full expected list in order, so an extra action fails the case as
// much as a missing one, and an empty list means that nothing may run.
struct Case {
  const char* name;
  std::vector<uint16_t> keys;  // Esc on the bar follows them
  std::vector<std::string> ran;
};

uint16_t ch(char c) { return k::forChar(static_cast<uint8_t>(c)); }

}  // namespace

TEST(MenuNavigation, KeysRunTheRightActions) {
  // The bar reads File, Create, Edit, Export, View, Quit and starts on File, so Left twice passes
  // Quit and lands on View. With a pull-down open, Right runs Create at once, while on the bar it
  // just moves. A repeated hot letter goes to the next match: the first t leaves Text Color 1 for
  // Text Color 2 (colour7), the second wraps back (colour6).
  const Case cases[] = {
      {"Right from File runs Create", {k::AltF, k::Right}, {"create"}},
      {"Down on File opens it, Enter on BBS", {k::Down, k::Enter}, {"bbs"}},
      {"Down on Create runs it", {k::Right, k::Down}, {"create"}},
      {"Down on Edit does nothing", {k::Right, k::Right, k::Down}, {}},
      {"Down on View runs it", {k::Left, k::Left, k::Down}, {"view"}},
      {"Down on Export runs it", {k::Left, k::Left, k::Left, k::Down}, {"export"}},
      {"Left wraps from File over Quit to View", {k::Left, k::Left, k::Enter}, {"view"}},
      {"Right from Export reaches View", {ch('x'), k::Right, k::Enter}, {"export", "view"}},
      {"Alt-C from the Colors menu", {k::AltF, ch('o'), k::AltC}, {"create"}},
      {"Alt-E from a colours menu", {k::AltF, ch('o'), ch('h'), k::AltE}, {"edit"}},
      {"hot letter x selects Export", {ch('x')}, {"export"}},
      {"hot letter v selects View", {ch('v')}, {"view"}},
      {"hot letters either case", {ch('f'), ch('C')}, {"conference"}},
      {"t then t in Printer paper colours",
       {k::AltF, ch('o'), ch('p'), ch('t'), ch('t')},
       {"colour7", "colour6"}},
      {"Edges", {k::AltF, ch('o'), ch('P'), ch('e')}, {"colour12"}},
      {"Header Seperator", {k::AltF, ch('o'), ch('h'), ch('e')}, {"colour18"}},
      {"Simple Text Color by Enter", {k::AltF, ch('o'), k::Enter, k::Enter}, {"colour0"}},
      {"an action comes back on its own item",
       {k::AltF, k::Down, k::Enter, k::Enter},
       {"conference", "conference"}},
      {"a pull-down opens again on its first item",
       {k::AltF, k::Down, k::Esc, k::Enter, k::Enter},
       {"bbs"}},
      {"Right on the bar only moves", {k::Right}, {}},
      {"Alt hot keys on the bar", {k::AltC, k::AltE}, {"create", "edit"}},
      {"Esc in a pull-down goes back one level",
       {k::AltF, ch('o'), k::Esc, k::Enter},
       {}},  // Enter reopens Colors; the final Esc closes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    Recorder r;
    scr::HeadlessBackend backend;
    for (uint16_t key : c.keys) backend.addKey(key);
    // Enough Esc to get back from any depth and end on the bar.
    backend.addKeys({k::Esc, k::Esc, k::Esc, k::Esc, k::Esc});
    EXPECT_EQ(RUNKORVELAN(backend, {}, &r.actions), 0);
    EXPECT_EQ(r.actionsRun(), c.ran);
  }
}

// The screen is checked from the idle hook, while the menu still waits for a key, because the run
// clears the screen before it returns.
TEST(MenuNavigation, LeftFromFileOnlyHighlightsQuit) {
  kvtest::TempDir dir;
  Recorder r;
  scr::HeadlessBackend backend;
  backend.addKeys({k::AltF, k::Left});
  bool looked = false;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    // The checks hold for the first idle call alone; without this guard a later call would test a
    // changed screen and queue another Enter.
    if (looked) return;
    looked = true;
    // Quit (column 73 inside the window) has the bar colour, File not.
    EXPECT_EQ(b.rowText(1).substr(74, 4), "Quit");
    // Quit fills columns 74 to 77, so 75 and 77 are its second and last letters.
    EXPECT_EQ(b.attrAt(1, 75), 0x4E);
    EXPECT_EQ(b.attrAt(1, 77), 0x4E);
    EXPECT_NE(b.attrAt(1, 3), 0x4E);
    EXPECT_EQ(b.rowText(2).substr(2, 35), "Quit and return to operating system");
    // The File menu is closed: its frame corner is gone.
    EXPECT_NE(b.charAt(3, 1), 0xD5);
    // Enter on Quit ends the run, and no action may be logged for it.
    b.addKey(k::Enter);
  });
  EXPECT_EQ(RUNKORVELAN(backend, {}, &r.actions), 0);
  // Without this the test would pass even if the hook, and all the checks in it, had never run.
  EXPECT_TRUE(looked);
  EXPECT_TRUE(r.actionsRun().empty());
}

TEST(MenuNavigation, AltCFromColorsClosesThePullDownsFirst) {
  kvtest::TempDir dir;
  Recorder r;
  scr::HeadlessBackend backend;
  backend.addKeys({k::AltF, ch('o')});
  bool colorsOpen = false;
  bool fileClosedDuringCreate = false;
  // This replaces the recorder's own create, so it has to log the name itself for the check of the
  // last log entry below.
  r.actions.create = [&] {
    r.log.push_back("create");
    // File's window (rows 3-7, columns 1-15) is gone while Create runs.
    const scr::CellScreen& s = scr::screen();
    // The two cells are the top left corners of File and of Colors; both pull-downs must be closed
    // before the action starts, not just the inner one.
    fileClosedDuringCreate = s.at(3, 1).ch != 0xD5 && s.at(4, 3).ch != 0xD5;
  };
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (colorsOpen) return;
    // Looked up before Alt-C is queued: if Colors had never opened, the check inside Create would
    // prove nothing.
    colorsOpen = b.charAt(4, 3) == 0xD5;  // Colors window corner
    b.addKeys({k::AltC, k::Esc});
  });
  EXPECT_EQ(RUNKORVELAN(backend, {}, &r.actions), 0);
  EXPECT_TRUE(colorsOpen);
  EXPECT_TRUE(fileClosedDuringCreate);
  // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
  // logged.
  ASSERT_FALSE(r.log.empty());
  // With Create last in the log, the hide for the Colors sample must have come before it.
  EXPECT_EQ(r.log.back(), "create");
  // Every sample shown was hidden again.
  int shown = 0, hidden = 0;
  for (const auto& s : r.log) {
    // The comparison adds 1 or 0. Here Colors opens on Simple and Alt-C leaves it, which gives one
    // show and one hide.
    shown += s.rfind("show", 0) == 0;
    hidden += s == "hide";
  }
  EXPECT_EQ(shown, hidden);
  // Rules out an empty match of 0 shown and 0 hidden.
  EXPECT_GE(shown, 1);
}

TEST(MenuNavigation, EscQuitAndAltXEndWithAClearedScreen) {
  // Left from File wraps to Quit, so Enter there ends the run; the last list leaves from two
  // pull-downs deep.
  const std::vector<uint16_t> endings[] = {{k::Esc}, {k::AltX}, {ch('q')}, {k::Left, k::Enter},
                                           {k::AltF, ch('o'), k::AltX}};
  for (const auto& keys : endings) {
    SCOPED_TRACE(keys.size());
    kvtest::TempDir dir;
    Recorder r;
    scr::HeadlessBackend backend;
    for (uint16_t key : keys) backend.addKey(key);
    EXPECT_EQ(RUNKORVELAN(backend, {}, &r.actions), 0);
    EXPECT_TRUE(backend.finished());
    // No key may be left over: if Left alone had ended the run, the Enter after it would still be
    // pending.
    EXPECT_EQ(backend.pendingKeys(), 0u);
    const scr::CellScreen& s = backend.shown();
    for (int row = 0; row < s.rows(); ++row)
      for (int col = 0; col < s.cols(); ++col) {
        // ASSERT stops at the first wrong cell, where EXPECT could report a failure for each cell
        // of the screen.
        ASSERT_EQ(s.at(row, col).ch, ' ') << row << "," << col;
        ASSERT_EQ(s.at(row, col).attr, 0x07) << row << "," << col;
      }
    EXPECT_TRUE(s.cursorVisible());
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.cursorCol(), 0);
    // The raw log would not do here, since opening Colors in the last list also logs a sample
    // being shown and hidden.
    EXPECT_TRUE(r.actionsRun().empty());
  }
}

// Opening a colours menu shows its sample again without hiding the one below, so shows nest and
// each level hides its own. For Simple: Colors opens (show), s opens the colours (show), Down
// moves (hide, show), then two Esc close both levels (hide, hide).
TEST(MenuNavigation, EachLayoutsSampleWhileTheHighlightRestsOnIt) {
  struct HookCase {
    const char* name;
    std::vector<uint16_t> keys;  // Esc until the bar follows them
    std::vector<std::string> hooks;
  };
  const HookCase cases[] = {
      {"along the Colors menu",
       {k::AltF, ch('o'), k::Down, k::Down},
       {"showSimple", "hide", "showPaper", "hide", "showHeader", "hide"}},
      {"Simple colours nest over Simple",
       {k::AltF, ch('o'), ch('s'), k::Down},
       {"showSimple", "showSimple", "hide", "showSimple", "hide", "hide"}},
      {"Printer paper colours nest over Printer paper",
       {k::AltF, ch('o'), ch('p'), k::Up},
       {"showSimple", "hide", "showPaper", "showPaper", "hide", "showPaper", "hide", "hide"}},
      {"Header colours nest over Header",
       {k::AltF, ch('o'), ch('h'), k::Down},
       {"showSimple", "hide", "showHeader", "showHeader", "hide", "showHeader", "hide", "hide"}},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    Recorder r;
    scr::HeadlessBackend backend;
    for (uint16_t key : c.keys) backend.addKey(key);
    // Four are enough from a colours menu: one each for it, Colors, File and the bar.
    backend.addKeys({k::Esc, k::Esc, k::Esc, k::Esc, k::Esc});
    EXPECT_EQ(RUNKORVELAN(backend, {}, &r.actions), 0);
    // Compares the whole log, so it also proves that no action ran on the way.
    EXPECT_EQ(r.log, c.hooks);
  }
}
