// Windows on the headless screen: frames, restore on close, centring,
// border texts, writes and their failure codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/core/box.h"
#include "screen/core/errors.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/headless_backend.h"

namespace {

using scr::Cell;

// Opens, fills and closes windows on a headless screen and compares single cells or whole screens
// with what they should be. The fixture starts the screen and covers it with a pattern, so that
// cells a window hides can be recognised when they come back. Tests build a WindowLayout with the
// layout helper, open it, and take a snapshot wherever a later state must match. Window functions
// act on the window opened last and count from its inside, while the fixture's at() counts from
// the screen's corner, so expected positions add the window's offset.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(scr::start(backend), scr::kOk);
    // A screen where every cell differs, so a wrong restore shows.
    for (int r = 0; r < scr::screenRows(); ++r)
      for (int c = 0; c < scr::kScreenCols; ++c)
        scr::screen().putRaw(r, c, Cell{static_cast<uint8_t>('!' + (r * 7 + c) % 90),
                                        static_cast<uint8_t>((r + c) % 256)});
  }
  void TearDown() override { scr::end(); }

  // Returns a copy, so later drawing does not change a state that was kept for comparison.
  std::vector<Cell> snapshot() const { return scr::screen().cells(); }
  // Refers to the live cell and shows its present state; keep a snapshot to compare with an
  // earlier one.
  const Cell& at(int r, int c) const { return scr::screen().at(r, c); }

  scr::HeadlessBackend backend;
};

// Fields not set here keep the defaults of WindowLayout; a test that wants centring sets it on the
// result. The default border and inside attributes differ, so a cell's colour tells frame from
// interior.
scr::WindowLayout layout(scr::Rect r, int box, uint8_t border = 0x71, uint8_t attr = 0x17) {
  scr::WindowLayout s;
  s.rect = r;
  s.box = box;
  s.border = border;
  s.attr = attr;
  return s;
}

TEST_F(WindowTest, FrameInteriorAndRestoreForEveryBoxType) {
  for (int box = 0; box < scr::kBoxTypes; ++box) {
    SCOPED_TRACE(box);
    const auto before = snapshot();
    ASSERT_EQ(scr::openWindow(layout({5, 10, 9, 30}, box)), scr::kOk);
    const scr::BoxChars& b = *scr::boxChars(box);
    // The frameless type has no edge cells: its whole rectangle is interior and carries the inside
    // attribute.
    const bool framed = box != scr::kBoxNone;
    for (int r = 5; r <= 9; ++r)
      for (int c = 10; c <= 30; ++c) {
        const bool edge = framed && (r == 5 || r == 9 || c == 10 || c == 30);
        EXPECT_EQ(at(r, c).attr, edge ? 0x71 : 0x17) << r << "," << c;
        if (!edge) {
          EXPECT_EQ(at(r, c).ch, ' ');
        }
      }
    // These checks also hold for the frameless type, whose characters are all spaces.
    EXPECT_EQ(at(5, 10).ch, b.topLeft);
    EXPECT_EQ(at(5, 20).ch, b.top);
    EXPECT_EQ(at(5, 30).ch, b.topRight);
    EXPECT_EQ(at(7, 10).ch, b.left);
    EXPECT_EQ(at(7, 30).ch, b.right);
    EXPECT_EQ(at(9, 10).ch, b.bottomLeft);
    EXPECT_EQ(at(9, 20).ch, b.bottom);
    EXPECT_EQ(at(9, 30).ch, b.bottomRight);
    // Cells around it are untouched.
    for (auto [r, c] : {std::pair{4, 10}, {10, 30}, {5, 9}, {9, 31}})
      EXPECT_EQ(at(r, c), before[r * 80 + c]);

    const scr::WindowInfo* w = scr::currentWindow();
    ASSERT_NE(w, nullptr);
    // The rectangle has 5 rows and 21 columns. A frame takes one cell on each side, which leaves 3
    // by 19 starting at 6, 11.
    EXPECT_EQ(w->innerTop, framed ? 6 : 5);
    EXPECT_EQ(w->innerLeft, framed ? 11 : 10);
    EXPECT_EQ(w->innerRows, framed ? 3 : 5);
    EXPECT_EQ(w->innerCols, framed ? 19 : 21);

    ASSERT_EQ(scr::closeWindow(), scr::kOk);
    // The next box type starts from this same screen, so a failed restore would spoil its
    // comparison too.
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(WindowTest, NestedWindowsRestoreInStackOrder) {
  const auto base = snapshot();
  int a = 0, b = 0;
  ASSERT_EQ(scr::openWindow(layout({2, 2, 12, 40}, 1), &a), scr::kOk);
  // Position 1, 1 inside a frame at 2, 2 is screen cell 4, 4. The text is written after opening,
  // so it belongs to the state that must survive the second window.
  scr::writeAt(1, 1, "under", 0x1E);
  const auto withA = snapshot();
  // Overlaps the first window in rows 8 to 12, columns 30 to 40. Closing it must bring back that
  // window's cells there, not the base pattern.
  ASSERT_EQ(scr::openWindow(layout({8, 30, 20, 70}, 3), &b), scr::kOk);
  EXPECT_NE(a, b);
  EXPECT_EQ(scr::windowCount(), 2);
  ASSERT_EQ(scr::closeWindow(), scr::kOk);
  EXPECT_EQ(snapshot(), withA);
  ASSERT_EQ(scr::closeWindow(), scr::kOk);
  EXPECT_EQ(snapshot(), base);
  EXPECT_EQ(scr::closeWindow(), scr::kNoWindow);

  ASSERT_EQ(scr::openWindow(layout({2, 2, 12, 40}, 1), &a), scr::kOk);
  ASSERT_EQ(scr::openWindow(layout({3, 3, 10, 30}, 0)), scr::kOk);
  ASSERT_EQ(scr::openWindow(layout({4, 4, 9, 20}, 2)), scr::kOk);
  // The named window is closed as well as those above it: the count goes from 3 to 0.
  EXPECT_EQ(scr::closeWindowsTo(a), scr::kOk);
  EXPECT_EQ(scr::windowCount(), 0);
  EXPECT_EQ(snapshot(), base);
  // The id is no longer on the stack, which is reported differently from closing with no window
  // open.
  EXPECT_EQ(scr::closeWindowsTo(a), scr::kNotFound);
}

TEST_F(WindowTest, CentringKeepsTheSize) {
  struct Case {
    scr::Rect given;
    scr::Rect placed;
  } cases[] = {
      {{0, 0, 2, 35}, {11, 22, 13, 57}},   // the yes/no question
      {{0, 0, 4, 39}, {10, 20, 14, 59}},   // the database error box
      {{3, 7, 5, 42}, {11, 22, 13, 57}},   // position given is ignored
      {{0, 0, 24, 79}, {0, 0, 24, 79}},
  };
  // Each offset is half the space left over. For 3 rows by 36 columns it is (25 - 3) / 2 = 11 and
  // (80 - 36) / 2 = 22.
  for (const Case& c : cases) {
    scr::WindowLayout s = layout(c.given, 3);
    s.centred = true;
    ASSERT_EQ(scr::openWindow(s), scr::kOk);
    // This refers into the window's own record, so it is read before the window is closed.
    const scr::Rect& r = scr::currentWindow()->outer;
    EXPECT_EQ(r.top, c.placed.top);
    EXPECT_EQ(r.left, c.placed.left);
    EXPECT_EQ(r.bottom, c.placed.bottom);
    EXPECT_EQ(r.right, c.placed.right);
    scr::closeWindow();
  }
}

TEST_F(WindowTest, RefusedRectanglesAndBoxTypes) {
  struct Case {
    scr::Rect r;
    int box;
    int code;
  } cases[] = {
      {{0, 0, 25, 79}, 0, scr::kBadCoords},  // one row below the screen
      {{0, 0, 24, 80}, 0, scr::kBadCoords},
      {{-1, 0, 5, 5}, 0, scr::kBadCoords},
      {{5, 5, 4, 10}, 0, scr::kBadCoords},   // bottom above top
      {{5, 5, 5, 10}, 0, scr::kBadCoords},   // no room for a frame
      {{5, 5, 5, 10}, 5, scr::kOk},          // frameless may be one row
      {{1, 1, 5, 5}, 6, scr::kBadBox},
      {{1, 1, 5, 5}, -1, scr::kBadBox},
  };
  const auto before = snapshot();
  for (const Case& c : cases) {
    EXPECT_EQ(scr::openWindow(layout(c.r, c.box)), c.code);
    // Only an accepted window needs closing; a refused one must not have been put on the stack.
    if (c.code == scr::kOk) scr::closeWindow();
    EXPECT_EQ(scr::windowCount(), 0);
  }
  // One comparison serves the whole table: refused windows draw nothing and the accepted one was
  // restored.
  EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowTest, WritesInsideTheWindow) {
  ASSERT_EQ(scr::openWindow(layout({3, 1, 7, 15}, 3)), scr::kOk);  // 3 x 13 inside
  struct Case {
    int row, col;
    std::string text;
    int code;
  } cases[] = {
      {0, 1, "BBS", scr::kOk},
      {2, 0, "1234567890123", scr::kOk},   // exactly the inner width
      {2, 1, "1234567890123", scr::kTooLong},
      {3, 0, "x", scr::kBadCoords},
      {0, 13, "x", scr::kBadCoords},
      {-1, 0, "x", scr::kBadCoords},
  };
  // Thirteen characters fit from column 0 but would end past the edge from column 1, giving
  // kTooLong. Column 13 is itself outside the window and gives kBadCoords.
  for (const Case& c : cases) {
    const auto before = snapshot();
    EXPECT_EQ(scr::writeAt(c.row, c.col, c.text, 0x1F), c.code) << c.text;
    if (c.code != scr::kOk) {
      // A refused write leaves every cell alone; the text is not cut to fit.
      EXPECT_EQ(snapshot(), before);
      continue;
    }
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      // The inside starts at screen row 4, column 2, one cell in from the frame's corner at 3, 1.
      const Cell& cell = at(4 + c.row, 2 + c.col + static_cast<int>(i));
      EXPECT_EQ(cell.ch, static_cast<uint8_t>(c.text[i]));
      EXPECT_EQ(cell.attr, 0x1F);
    }
  }
  // Recolours three cells from inner column 1, screen columns 3 to 5, and keeps their characters.
  // Column 6 still has the window's own attribute.
  EXPECT_EQ(scr::paintAttr(0, 1, 3, 0x4E), scr::kOk);
  EXPECT_EQ(at(4, 3).ch, 'B');
  EXPECT_EQ(at(4, 3).attr, 0x4E);
  EXPECT_EQ(at(4, 6).attr, 0x17);
  EXPECT_EQ(scr::setCursorIn(1, 4), scr::kOk);
  EXPECT_EQ(scr::screen().cursorRow(), 5);
  EXPECT_EQ(scr::screen().cursorCol(), 6);
  scr::closeWindow();
  EXPECT_EQ(scr::writeAt(0, 0, "x", 7), scr::kNoWindow);
}

TEST_F(WindowTest, CentredTextAndJoinedLineOnTheMainWindow) {
  ASSERT_EQ(scr::openWindow(layout({0, 0, 24, 79}, 3, 0x71, 0x17)), scr::kOk);
  const std::string title = "Korvelan Bulletin Board System News Manager";
  // The title has 43 characters and its half is rounded down to 21 before the subtraction. Halving
  // the difference instead, (78 - 43) / 2 = 17, would start it one column further left.
  ASSERT_EQ(scr::writeCentred(21, title, 0x1F), scr::kOk);
  // Inner width 78: column 39 - 21 inside, 19 on the screen.
  EXPECT_EQ(at(22, 18).ch, ' ');
  EXPECT_EQ(scr::screen().rowText(22).substr(19, title.size()), title);
  EXPECT_EQ(at(22, 19).attr, 0x1F);

  // Inner row 2 is screen row 3. The line also replaces the two border cells with T pieces, so it
  // joins the frame.
  ASSERT_EQ(scr::horizontalLine(2, 3, 0x71), scr::kOk);
  const scr::BoxChars& b = *scr::boxChars(3);
  EXPECT_EQ(at(3, 0).ch, b.leftT);
  EXPECT_EQ(at(3, 79).ch, b.rightT);
  for (int c = 1; c < 79; ++c) {
    EXPECT_EQ(at(3, c).ch, b.top);
    EXPECT_EQ(at(3, c).attr, 0x71);
  }
  EXPECT_EQ(scr::writeCentred(0, std::string(79, 'x'), 0x1F), scr::kTooLong);
}

TEST_F(WindowTest, BorderTexts) {
  ASSERT_EQ(scr::openWindow(layout({0, 0, 24, 79}, 3)), scr::kOk);
  // The offset counts from the window's outer left edge. Fourteen characters from 65 end at column
  // 78, just before the corner.
  ASSERT_EQ(scr::borderText(scr::Edge::Top, 65, " Version 1.09 ", 0x71), scr::kOk);
  ASSERT_EQ(scr::borderText(scr::Edge::Bottom, 2, " F1 - Help ", 0x71), scr::kOk);
  EXPECT_EQ(scr::screen().rowText(0).substr(65, 14), " Version 1.09 ");
  EXPECT_EQ(scr::screen().rowText(24).substr(2, 11), " F1 - Help ");
  EXPECT_EQ(at(0, 64).ch, scr::boxChars(3)->top);
  // From 70 the text would need columns up to 83, past the frame, so it is refused.
  EXPECT_EQ(scr::borderText(scr::Edge::Top, 70, " Version 1.09 ", 0x71), scr::kTooLong);
  scr::closeWindow();

  ASSERT_EQ(scr::openWindow(layout({3, 8, 21, 71}, 3, 0x70, 0x71)), scr::kOk);
  ASSERT_EQ(scr::borderTextCentred(scr::Edge::Top, "[ Help ]", 0x70), scr::kOk);
  // Width 64: offset (64 - 8) / 2 = 28.
  EXPECT_EQ(scr::screen().rowText(3).substr(8 + 28, 8), "[ Help ]");
  scr::closeWindow();

  ASSERT_EQ(scr::openWindow(layout({3, 8, 21, 71}, scr::kBoxNone)), scr::kOk);
  EXPECT_EQ(scr::borderText(scr::Edge::Top, 1, "x", 7), scr::kNoBorder);
  scr::closeWindow();
}

// Going from 25 to 30 rows and back shows that no size or window is carried over from an earlier
// run.
TEST(WindowRun, StartAndEndRepeatedly) {
  for (int rows : {25, 30, 25}) {
    scr::HeadlessBackend b(rows);
    ASSERT_EQ(scr::start(b), scr::kOk);
    EXPECT_EQ(scr::screenRows(), rows);
    EXPECT_EQ(scr::windowCount(), 0);
    ASSERT_EQ(scr::openWindow(layout({0, 0, rows - 1, 79}, 3)), scr::kOk);
    // The window is left open and the cursor hidden on purpose, so end alone has to blank the
    // screen and bring the cursor back.
    scr::hideCursor();
    scr::end();
    EXPECT_TRUE(b.finished());
    for (int r = 0; r < rows; ++r) EXPECT_EQ(b.rowText(r), std::string(80, ' '));
    EXPECT_EQ(b.attrAt(rows - 1, 79), 0x07);
    EXPECT_TRUE(b.shown().cursorVisible());
    EXPECT_EQ(b.shown().cursorRow(), 0);
    EXPECT_EQ(b.shown().cursorCol(), 0);
  }
  scr::HeadlessBackend tooShort(23);
  EXPECT_EQ(scr::start(tooShort), scr::kBadCoords);
  // A refused start leaves nothing running, so no end follows it.
  EXPECT_FALSE(scr::started());
}

}  // namespace
