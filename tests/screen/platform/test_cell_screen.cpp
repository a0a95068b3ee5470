// The cell screen: clipping at the edges, mono mapping on write, raw writes.
#include <gtest/gtest.h>

#include <string>

#include "screen/platform/cell_screen.h"

namespace {

// Tests the grid of cells by itself, with no backend and no started screen. Each test makes its
// own CellScreen, writes to it, and reads back cells, row text or cursor state. Text that crosses
// an edge loses only the cells outside: six characters from column 77 keep three.
TEST(CellScreen, WritesClipAtTheEdges) {
  scr::CellScreen s(25);
  struct Case {
    int row, col;
    std::string text;
    std::string rowAfter;  // the written row's first and last 5 columns
  } cases[] = {
      {0, 77, "abcdef", "     " "  abc"},
      {3, -2, "abcdef", "cdef " "     "},
      {24, 0, "xy", "xy   " "     "},
  };
  for (const Case& c : cases) {
    s.fill(' ', 0x07);
    s.putText(c.row, c.col, c.text, 0x1F);
    const std::string row = s.rowText(c.row);
    EXPECT_EQ(row.substr(0, 5) + row.substr(75, 5), c.rowAfter) << c.text;
  }
  s.putText(25, 0, "off", 0x1F);
  s.putText(-1, 0, "off", 0x1F);
  s.put(0, 80, 'x', 0x1F);
  EXPECT_EQ(s.rowText(25), "");
  // Row 24 is skipped because it still holds "xy" from the last case.
  for (int r = 0; r < 25; ++r)
    if (r != 24) {
      EXPECT_EQ(s.rowText(r), std::string(80, ' ')) << r;
    }
}

TEST(CellScreen, MonoMapsOnWriteNotOnRawWrite) {
  scr::CellScreen s(25);
  s.put(1, 1, 'a', 0x4E);
  s.setMono(true);
  EXPECT_EQ(s.at(1, 1).attr, 0x0F);  // already drawn cells are mapped too
  s.put(1, 2, 'b', 0x71);
  s.setAttr(1, 3, 0x1F);
  // A raw write keeps 0x78 even in mono, while put turns 0x71 into 0x70.
  s.putRaw(1, 4, scr::Cell{'c', 0x78});
  EXPECT_EQ(s.at(1, 2).attr, 0x70);
  EXPECT_EQ(s.at(1, 3).attr, 0x0F);
  EXPECT_EQ(s.at(1, 4).attr, 0x78);
  s.setMono(false);
  s.put(1, 5, 'd', 0x4E);
  EXPECT_EQ(s.at(1, 5).attr, 0x4E);
}

TEST(CellScreen, ResetGivesBlankScreenAndHomeCursor) {
  scr::CellScreen s(25);
  s.fill('x', 0x1F);
  s.setCursor(5, 5);
  s.setCursorVisible(false);
  s.setCursorShape(scr::CursorShape::Insert);
  // Reset also changes the number of rows, so the cell store must grow to match.
  s.reset(40);
  EXPECT_EQ(s.rows(), 40);
  EXPECT_EQ(s.cells().size(), 40u * 80u);
  EXPECT_EQ(s.at(39, 79), (scr::Cell{' ', 0x07}));
  EXPECT_EQ(s.cursorRow(), 0);
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_EQ(s.cursorShape(), scr::CursorShape::Overwrite);
}

}  // namespace
