// Shadows at exact cells: two columns right of the window from its second
// row, the row below from two columns in; cut at the screen edges.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/headless_backend.h"

namespace {

using Pos = std::pair<int, int>;

std::set<Pos> cellsIn(int r0, int r1, int c0, int c1) {
  std::set<Pos> s;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) s.insert({r, c});
  return s;
}

struct Case {
  const char* name;
  scr::Rect rect;
  std::set<Pos> shaded;
};

class ShadowTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShadowTest, DarkensExactlyTheseCellsAndCloseRemovesThem) {
  const Case& c = GetParam();
  scr::HeadlessBackend backend;
  ASSERT_EQ(scr::start(backend), scr::kOk);
  for (int r = 0; r < 25; ++r)
    for (int col = 0; col < 80; ++col)
      scr::screen().putRaw(r, col, scr::Cell{static_cast<uint8_t>('a' + (r + col) % 26), 0x1E});
  const auto before = scr::screen().cells();

  scr::WindowLayout s;
  s.rect = c.rect;
  s.box = 3;
  s.border = 0x71;
  s.attr = 0x17;
  s.shadow = true;
  ASSERT_EQ(scr::openWindow(s), scr::kOk);

  for (int r = 0; r < 25; ++r)
    for (int col = 0; col < 80; ++col) {
      const bool inWindow = r >= c.rect.top && r <= c.rect.bottom && col >= c.rect.left &&
                            col <= c.rect.right;
      if (inWindow) continue;
      const scr::Cell& now = scr::screen().at(r, col);
      const scr::Cell& was = before[r * 80 + col];
      EXPECT_EQ(now.ch, was.ch) << r << "," << col;
      EXPECT_EQ(now.attr, c.shaded.count({r, col}) ? 0x08 : 0x1E) << r << "," << col;
    }
  ASSERT_EQ(scr::closeWindow(), scr::kOk);
  EXPECT_EQ(scr::screen().cells(), before);
  scr::end();
}

std::set<Pos> join(std::set<Pos> a, const std::set<Pos>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ShadowTest,
    ::testing::Values(
        // The File menu.
        Case{"inside", {3, 1, 7, 15}, join(cellsIn(4, 7, 16, 17), cellsIn(8, 8, 3, 17))},
        // Ends one column before the right edge: one shadow column only.
        Case{"oneColumn", {5, 60, 9, 78}, join(cellsIn(6, 9, 79, 79), cellsIn(10, 10, 62, 79))},
        // At the right edge: only the row below, up to the last column.
        Case{"rightEdge", {5, 60, 9, 79}, cellsIn(10, 10, 62, 79)},
        // On the last row: no row below.
        Case{"bottomEdge", {20, 10, 24, 30}, cellsIn(21, 24, 31, 32)},
        // One row above the bottom: the last row is the shadow row.
        Case{"lastRowShadow", {20, 10, 23, 30}, join(cellsIn(21, 23, 31, 32), cellsIn(24, 24, 12, 32))},
        // The whole screen: nothing to darken.
        Case{"fullScreen", {0, 0, 24, 79}, {}}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(ShadowSwitch, OffMeansNoShadowAndAddingTwiceChangesNothing) {
  scr::HeadlessBackend backend;
  ASSERT_EQ(scr::start(backend), scr::kOk);
  scr::WindowLayout s;
  s.rect = {3, 1, 7, 15};
  s.box = 0;
  s.attr = 0x17;
  scr::setShadows(false);
  ASSERT_EQ(scr::openWindow(s), scr::kOk);
  ASSERT_EQ(scr::addShadow(), scr::kOk);
  EXPECT_EQ(scr::screen().at(4, 16).attr, 0x07);
  scr::closeWindow();
  scr::setShadows(true);

  ASSERT_EQ(scr::openWindow(s), scr::kOk);
  ASSERT_EQ(scr::addShadow(), scr::kOk);
  ASSERT_EQ(scr::addShadow(), scr::kOk);
  EXPECT_EQ(scr::screen().at(4, 16).attr, 0x08);
  scr::closeWindow();
  EXPECT_EQ(scr::screen().at(4, 16).attr, 0x07);
  EXPECT_EQ(scr::addShadow(), scr::kNoWindow);
  scr::end();
}

}  // namespace
