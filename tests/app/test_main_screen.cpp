// The main screen at exact cells, on the standard and on taller screens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/korvelan.h"
#include "app/main_screen.h"
#include "screen/core/input.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "screen/platform/mono.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

// Box type 3: single sides, double top and bottom.
constexpr uint8_t kTopLeft = 0xD5, kTopRight = 0xB8, kBottomLeft = 0xD4, kBottomRight = 0xBE;
constexpr uint8_t kDouble = 0xCD, kSide = 0xB3, kLeftT = 0xC6, kRightT = 0xB5;

// Screen column where a centred text starts in the main window (inner
// width 78, inner column 0 at screen column 1).
int centredColumn(const char* text) {
  return 1 + 78 / 2 - static_cast<int>(std::strlen(text)) / 2;
}

void expectText(const scr::CellScreen& s, int row, int col, const std::string& text,
                uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    EXPECT_EQ(s.at(row, c).ch, static_cast<uint8_t>(text[i])) << row << "," << c;
    EXPECT_EQ(s.at(row, c).attr, attr) << row << "," << c;
  }
}

scr::CellScreen firstFrame(int rows, DisplaySwitches switches = {}) {
  scr::HeadlessBackend backend(rows);
  scr::CellScreen shot(rows);
  bool taken = false;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (taken) return;
    taken = true;
    shot = b.shown();
    b.addKey(scr::key::Esc);
  });
  MenuActions none = menuActions();
  EXPECT_EQ(RUNKORVELAN(backend, switches, &none), 0);
  EXPECT_TRUE(taken);
  return shot;
}

}  // namespace

// The terminal's first frame is the main screen itself, with no blank
// screen painted before it.
TEST(MainScreen, TheFirstFramePresentedIsTheMainScreen) {
  kvtest::TempDir dir;
  scr::HeadlessBackend backend;
  int presentsAtFirstWait = -1;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (presentsAtFirstWait < 0) presentsAtFirstWait = b.presents();
    b.addKey(scr::key::Esc);
  });
  MenuActions none = menuActions();
  EXPECT_EQ(RUNKORVELAN(backend, {}, &none), 0);
  EXPECT_EQ(presentsAtFirstWait, 1);
}

TEST(MainScreen, FrameTitlesAndBarAtExactCells) {
  for (int rows : {24, 25, 26, 43, 50}) {
    SCOPED_TRACE(rows);
    kvtest::TempDir dir;
    scr::CellScreen s = firstFrame(rows);
    const int last = rows - 1;

    EXPECT_EQ(s.at(0, 0).ch, kTopLeft);
    EXPECT_EQ(s.at(0, 79).ch, kTopRight);
    EXPECT_EQ(s.at(last, 0).ch, kBottomLeft);
    EXPECT_EQ(s.at(last, 79).ch, kBottomRight);
    EXPECT_EQ(s.at(0, 64).ch, kDouble);
    EXPECT_EQ(s.at(last, 1).ch, kDouble);
    EXPECT_EQ(s.at(last - 1, 0).ch, kSide);
    EXPECT_EQ(s.at(0, 0).attr, 0x71);

    expectText(s, 0, 65, kVersionText, 0x71);
    EXPECT_EQ(s.at(0, 65 + 14).ch, kTopRight);
    expectText(s, last, 2, kHelpHintText, 0x71);
    EXPECT_EQ(s.at(last, 13).ch, kDouble);

    // Separator on screen row 3, joined to the frame.
    EXPECT_EQ(s.at(3, 0).ch, kLeftT);
    EXPECT_EQ(s.at(3, 79).ch, kRightT);
    for (int col = 1; col < 79; ++col) ASSERT_EQ(s.at(3, col).ch, kDouble) << col;
    EXPECT_EQ(s.at(3, 40).attr, 0x71);

    // Title lines stay on rows 22 and 23 from 25 rows up; on 24 rows the
    // blank row above them goes and they sit right above the bottom border.
    const int title = rows == 24 ? 21 : 22;
    expectText(s, title, centredColumn(kTitleText), kTitleText, 0x1F);
    const char* credit = "News manager for bulletin board SysOps";
    expectText(s, title + 1, centredColumn(credit), credit, 0x1F);
    EXPECT_EQ(s.at(title, centredColumn(kTitleText) - 1).attr, 0x17);
    EXPECT_EQ(s.rowText(title - 1).substr(1, 78), std::string(78, ' '));

    // Bar items at their columns (window column + 1); Create's hot letter.
    EXPECT_EQ(s.rowText(1).substr(12, 6), "Create");
    EXPECT_EQ(s.rowText(1).substr(22, 4), "Edit");
    EXPECT_EQ(s.rowText(1).substr(30, 6), "Export");
    EXPECT_EQ(s.rowText(1).substr(40, 4), "View");
    EXPECT_EQ(s.rowText(1).substr(74, 4), "Quit");
    EXPECT_EQ(s.at(1, 40).attr, 0x70);  // the V of View
    EXPECT_EQ(s.at(1, 41).attr, 0x1F);
    EXPECT_EQ(s.at(1, 12).attr, 0x70);
    EXPECT_EQ(s.at(1, 13).attr, 0x1F);
    EXPECT_EQ(s.at(1, 31).attr, 0x70);  // the x of Export
    EXPECT_EQ(s.at(1, 30).attr, 0x1F);
    EXPECT_EQ(s.at(1, 3).attr, 0x4E);   // File has the highlight

    // The description of File, padded to the right edge.
    expectText(s, 2, 2, "Define system parameters and conference information", 0x1F);
    EXPECT_EQ(s.at(2, 78).ch, ' ');
    EXPECT_EQ(s.at(2, 78).attr, 0x1F);

    // Interior in the menu window colour.
    EXPECT_EQ(s.at(10, 40).attr, 0x17);
    EXPECT_EQ(s.at(last - 1, 78).attr, 0x17);
  }
}

TEST(MainScreen, DescriptionFollowsTheHighlight) {
  struct Step {
    uint16_t key;
    const char* description;
    uint16_t help;
  };
  const Step steps[] = {{scr::key::Right, "Create new news file items", 2},
                        {scr::key::Right, "Edit existing news", 3},
                        {scr::key::Right, "Export news items to desired format", 4},
                        {scr::key::Right, "View a conference's bulletin as callers see it", 5},
                        {scr::key::Right, "Quit and return to operating system", 0},
                        {scr::key::Right, "Define system parameters and conference information", 1}};
  kvtest::TempDir dir;
  scr::HeadlessBackend backend;
  size_t next = 0;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (next > 0) {
      std::string want = steps[next - 1].description;
      want.resize(77, ' ');
      EXPECT_EQ(b.rowText(2).substr(2, 77), want) << next;
      EXPECT_EQ(scr::helpCategory(), steps[next - 1].help) << next;
    }
    if (next < std::size(steps))
      b.addKey(steps[next++].key);
    else if (next++ == std::size(steps))
      b.addKey(scr::key::Esc);
  });
  MenuActions none = menuActions();
  EXPECT_EQ(RUNKORVELAN(backend, {}, &none), 0);
  EXPECT_EQ(next, std::size(steps) + 1);
}

TEST(MainScreen, ScreenShorterThan24RowsIsRefusedBeforeAnythingElse) {
  kvtest::TempDir dir;
  scr::HeadlessBackend backend(23);
  MenuActions none = menuActions();
  EXPECT_EQ(RUNKORVELAN(backend, {}, &none), 1);
  EXPECT_FALSE(kvtest::fileExists("KORVELAN.OPT"));
}

TEST(MainScreen, SwitchMMapsEveryColour) {
  kvtest::TempDir dir;
  DisplaySwitches mono;
  mono.mono = true;
  scr::CellScreen s = firstFrame(25, mono);
  EXPECT_EQ(s.at(0, 0).attr, scr::monoMap(0x71));
  EXPECT_EQ(s.at(10, 40).attr, scr::monoMap(0x17));
  EXPECT_EQ(s.at(22, centredColumn(kTitleText)).attr, scr::monoMap(0x1F));
  EXPECT_EQ(s.at(1, 12).attr, scr::monoMap(0x70));
  EXPECT_EQ(s.at(1, 3).attr, scr::monoReverse(scr::monoMap(0x1F)));
  EXPECT_EQ(s.rowText(22).substr(centredColumn(kTitleText), 8), "Korvelan");
}

// A terminal grown after start: the frame follows at once, its bottom border
// on the new last row and blank rows inside it above; shrunk back, the
// screen is what it was, cell for cell. A pull-down open meanwhile stays.
TEST(MainScreen, GrownWindowIsRepaintedAtOnce) {
  kvtest::TempDir dir;
  scr::HeadlessBackend backend(25);
  std::vector<scr::CellScreen> shots;
  int idle = 0;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    shots.push_back(b.shown());
    switch (idle++) {
      case 0: b.setRows(30); b.addKey(scr::key::F5); break;   // F5 does nothing on the bar
      case 1: b.addKey(scr::key::AltF); break;
      case 2: b.setRows(25); b.addKey(scr::key::F5); break;
      case 3: b.addKey(scr::key::Esc); break;
      case 4: b.addKey(scr::key::Esc); break;
      default: break;
    }
  });
  MenuActions none = menuActions();
  EXPECT_EQ(RUNKORVELAN(backend, {}, &none), 0);
  ASSERT_EQ(shots.size(), 5u);
  const scr::CellScreen& before = shots[0];
  const scr::CellScreen& grown = shots[1];
  ASSERT_EQ(grown.rows(), 30);
  for (int r = 0; r < 24; ++r) EXPECT_EQ(grown.rowText(r), before.rowText(r)) << r;
  EXPECT_EQ(grown.rowText(29), before.rowText(24));
  expectText(grown, 29, 2, kHelpHintText, 0x71);
  for (int r = 24; r < 29; ++r) {
    EXPECT_EQ(grown.at(r, 0).ch, kSide) << r;
    EXPECT_EQ(grown.at(r, 79).ch, kSide) << r;
    EXPECT_EQ(grown.rowText(r).substr(1, 78), std::string(78, ' ')) << r;
    EXPECT_EQ(grown.at(r, 40).attr, 0x17) << r;
  }
  // Shrunk back with File open: File stays; closed, the first screen again.
  EXPECT_EQ(shots[2].rows(), 30);
  EXPECT_EQ(shots[3].rows(), 25);
  EXPECT_EQ(shots[3].rowText(4).substr(1, 15), shots[2].rowText(4).substr(1, 15));
  EXPECT_EQ(shots[4].cells(), before.cells());
}

