/*
 * Checks where the error box is placed, how it is drawn and what it leaves behind. The placement
 * rule is tested as plain arithmetic through errorBoxRect; the other tests set the cursor, from
 * which showError derives the place, and let it run on a headless screen. As showError returns
 * only after a key has closed the box, its cells are copied into local strings by an idle callback
 * and compared afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/core/errors.h"
#include "screen/platform/keys.h"
#include "screen/widgets/errorbox.h"
#include "widget_harness.h"

namespace {

using kvtest::HeadlessScreen;
using kvtest::textAt;

// Cursor position and message length, then the expected box. The bottom is left out because the
// box is three rows high, so it follows from the top.
struct PlaceCase {
  int row, col, length;
  int top, left, right;
};

TEST(ErrorBox, PlacementRules) {
  // The right edge is column + length + 3, so 10 + 20 + 3 = 33. From column 70 that would be 93,
  // so the box ends at 79 and starts at 79 - 23 = 56.
  const PlaceCase cases[] = {
      {5, 10, 20, 7, 10, 33},    // 2 rows below, message length + 3 to the right
      {20, 0, 10, 22, 0, 13},    // row 20 still below
      {21, 15, 10, 17, 15, 28},  // row 21: 4 rows above
      {22, 15, 10, 18, 15, 28},
      {24, 3, 5, 20, 3, 11},
      {5, 70, 20, 7, 56, 79},    // would pass the last column: pushed left
      {5, 56, 20, 7, 56, 79},    // ends exactly on the last column
      {5, 0, 76, 7, 0, 79},      // the widest message that fits
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.col << " len " << c.length);
    scr::Rect r;
    ASSERT_TRUE(scr::errorBoxRect(c.row, c.col, c.length, 25, &r));
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.bottom, c.top + 2);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right, c.right);
  }
  scr::Rect r;
  // With 77 characters the box needs 81 columns, one more than the screen has even from column 0.
  EXPECT_FALSE(scr::errorBoxRect(5, 0, 77, 25, &r));
}

TEST(ErrorBox, DrawsFrameTitleAndMessageThenRestores) {
  HeadlessScreen hs;
  scr::screen().putText(7, 20, "underneath", 0x1F);
  // Puts the box on rows 7 to 9, right over the text written above.
  scr::setCursor(5, 20);
  const std::string msg = "Path does not exist";  // box columns 20..42
  std::string top, middle, bottom;
  uint8_t frameAttr = 0, blankAttr = 0, msgAttr = 0, titleAttr = 0;
  // Read inside the callback, so the bell is known to ring before the key is awaited; -1 shows
  // that the callback did not run.
  int beepsWhileShown = -1;
  hs.whenIdle(
      [&] {
        top = textAt(7, 20, 23);
        middle = textAt(8, 20, 23);
        bottom = textAt(9, 20, 23);
        frameAttr = kvtest::attrAt(8, 20);
        blankAttr = kvtest::attrAt(8, 21);
        msgAttr = kvtest::attrAt(8, 22);
        titleAttr = kvtest::attrAt(7, 27);
        beepsWhileShown = hs.backend.beeps();
      },
      {scr::key::forChar('x')});
  ASSERT_EQ(scr::showError(msg), scr::kOk);
  // Single-line frame, title centred: offset (23 - 9) / 2 = 7.
  std::string wantTop(23, '\xC4');
  wantTop.front() = '\xDA';
  wantTop.back() = '\xBF';
  wantTop.replace(7, 9, "[ Error ]");
  EXPECT_EQ(top, wantTop);
  EXPECT_EQ(middle, "\xB3 " + msg + " \xB3");
  EXPECT_EQ(bottom, "\xC0" + std::string(21, '\xC4') + "\xD9");
  EXPECT_EQ(frameAttr, 0x4F);
  EXPECT_EQ(titleAttr, 0x4F);
  EXPECT_EQ(blankAttr, 0x4E);
  EXPECT_EQ(msgAttr, 0x4E);
  EXPECT_EQ(beepsWhileShown, 1);
  EXPECT_EQ(textAt(7, 20, 10), "underneath");
  EXPECT_EQ(scr::screen().cursorRow(), 5);
  EXPECT_EQ(scr::screen().cursorCol(), 20);
}

TEST(ErrorBox, NearTheRightEdgeItIsPushedLeft) {
  HeadlessScreen hs;
  scr::setCursor(3, 75);
  std::string middle;
  // Reads columns 67 to 79, two more than the box covers, so the comparison drops the first two
  // characters.
  hs.whenIdle([&] { middle = textAt(6, 79 - 12, 13); }, {scr::key::Enter});
  ASSERT_EQ(scr::showError("Too far"), scr::kOk);  // width 11: columns 69..79
  EXPECT_EQ(textAt(6, 0, 1), " ");
  EXPECT_EQ(middle.substr(2), "\xB3 Too far \xB3");
}

TEST(ErrorBox, ShortMessageLeavesOutATitleWiderThanTheFrame) {
  HeadlessScreen hs;
  scr::setCursor(2, 40);
  std::string top, middle;
  hs.whenIdle([&] { top = textAt(4, 40, 6), middle = textAt(5, 40, 6); }, {scr::key::Esc});
  ASSERT_EQ(scr::showError("No"), scr::kOk);  // columns 40..45
  EXPECT_EQ(top, "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(middle, "\xB3 No \xB3");
}

// The title goes between the corners or not at all: the frame stays whole
// for every message length around the title's width.
TEST(ErrorBox, TitleNeverCoversTheCorners) {
  const std::string title = "[ Error ]";
  // The widths run from 8 to 13. The title needs 9 cells between the corners, so it first fits at
  // length 7, where the width is 11.
  for (int len = 4; len <= 9; ++len) {
    SCOPED_TRACE(len);
    HeadlessScreen hs;
    scr::setCursor(2, 10);
    const int width = len + 4;
    std::string top;
    hs.whenIdle([&] { top = textAt(4, 10, width); }, {scr::key::Esc});
    ASSERT_EQ(scr::showError(std::string(static_cast<std::size_t>(len), 'm')), scr::kOk);
    // Stops here on an empty string, as front() and back() below need at least one character.
    ASSERT_EQ(top.size(), static_cast<std::size_t>(width));
    EXPECT_EQ(top.front(), '\xDA');
    EXPECT_EQ(top.back(), '\xBF');
    const bool fits = width - 2 >= static_cast<int>(title.size());
    EXPECT_EQ(top.find(title) != std::string::npos, fits);
  }
}

TEST(ErrorBox, MessageTooLongIsNotShown) {
  HeadlessScreen hs;
  scr::setCursor(3, 0);
  const std::string msg(77, 'm');
  EXPECT_EQ(scr::showError(msg), scr::kTooLong);
  // The refusal comes before the bell and before a window is opened.
  EXPECT_EQ(hs.backend.beeps(), 0);
  EXPECT_EQ(textAt(5, 0, 5), "     ");
  EXPECT_EQ(scr::windowCount(), 0);
}

}  // namespace
