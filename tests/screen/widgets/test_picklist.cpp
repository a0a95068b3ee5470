/*
 * Checks the pick list in two ways: pickLayout as plain arithmetic, and runPickList as a whole run
 * on a headless screen. A run takes a window rectangle, a start entry and the texts, reads the
 * queued keys or mouse events, and reports both a result code and the chosen index. Enter or a
 * click on an entry ends it with kOk; Esc ends it with kEscape and index -1. What is drawn can be
 * seen just while the list is open, so those tests read the screen in an idle callback and queue
 * the closing key after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/core/errors.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/platform/mono.h"
#include "screen/widgets/picklist.h"
#include "widget_harness.h"

namespace {

using kvtest::HeadlessScreen;
using kvtest::textAt;
namespace key = scr::key;

// Makes texts of exactly len characters, such as "e4." for length 3. resize would also cut a
// longer text, so len must leave room for the number if the texts are to stay distinct.
std::vector<std::string> words(int n, int len) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) {
    std::string s = "e";
    s += std::to_string(i);
    s.resize(static_cast<std::size_t>(len), '.');
    v.push_back(s);
  }
  return v;
}

struct LayoutCase {
  int entries, longest, innerCols, columns;
};

// The column count is (innerCols - 2) / (longest + 2), but at least one. For the date list 19 / 22
// is 0, which is raised to 1.
TEST(PickList, ColumnsFromInnerWidthAndLongestText) {
  const LayoutCase cases[] = {
      {10, 10, 50, 4},  // 48 / 12
      {10, 10, 25, 1},  // 23 / 12
      {10, 10, 26, 2},  // 24 / 12
      {3, 7, 11, 1},    // the dialect list
      {6, 20, 21, 1},   // the date list
      {3, 30, 20, 1},   // too long for any column: still one
      {10, 3, 22, 4},   // 20 / 5
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.longest << " in " << c.innerCols);
    const scr::PickLayout l = scr::pickLayout(words(c.entries, c.longest), 5, c.innerCols);
    EXPECT_EQ(l.columns, c.columns);
    // Rounds up, so a part-filled last row counts: 10 entries in 4 columns need 13 / 4 = 3 rows.
    EXPECT_EQ(l.rows, (c.entries + c.columns - 1) / c.columns);
    // Matters most for the 30-character text in 20 columns, where the single slot has to be
    // narrower than the text.
    EXPECT_LE(l.columns * l.slotWidth, c.innerCols);
  }
}

// Which entry a key script chooses.
struct ChoiceCase {
  const char* name;
  std::vector<std::string> entries;
  scr::Rect rect;
  // May lie past the end: 9 in a list of three starts on index 2.
  int start;
  std::vector<uint16_t> keys;  // before Enter
  int chosen;
};

// Indexes run row by row, so Right from 3 goes to 4 on the next grid row. Down from 6 would need
// index 10, which the ten entries lack, so the highlight stays. A page is the 16 inner rows of the
// tall window: 0 goes to 16, 10 stops at 19, and 19 goes back to 3. A letter search starts after
// the highlight, so 'a' on Apple finds Avocado first, and a second one wraps to Apple.
TEST(PickList, KeysMoveTheHighlight) {
  const std::vector<std::string> fruit = {"Apple", "banana", "Avocado", "cherry"};
  const std::vector<std::string> dialect = {"ANSI", "PCBoard", "Wildcat"};
  const std::vector<std::string> grid = words(10, 3);  // 4 columns in a 24-wide window
  const std::vector<std::string> many = words(20, 30);  // one column
  const scr::Rect narrow{11, 20, 15, 32}, wide{2, 2, 6, 25}, tall{4, 7, 21, 60};
  const ChoiceCase cases[] = {
      {"start entry", dialect, narrow, 2, {}, 2},
      {"start clamped", dialect, narrow, 9, {}, 2},
      {"down", dialect, narrow, 0, {key::Down}, 1},
      {"down stops at the end", dialect, narrow, 0, {key::Down, key::Down, key::Down}, 2},
      {"up stops at the top", dialect, narrow, 1, {key::Up, key::Up}, 0},
      {"end and home", dialect, narrow, 1, {key::End}, 2},
      {"home", dialect, narrow, 2, {key::Home}, 0},
      {"letter search", fruit, narrow, 0, {key::forChar('a')}, 2},
      {"letter search wraps", fruit, narrow, 0, {key::forChar('a'), key::forChar('a')}, 0},
      {"letter either case", fruit, narrow, 0, {key::forChar('B')}, 1},
      {"letter lower entry", fruit, narrow, 3, {key::forChar('C')}, 3},
      {"no match stays", fruit, narrow, 1, {key::forChar('z')}, 1},
      {"right in a grid", grid, wide, 3, {key::Right}, 4},
      {"left in a grid", grid, wide, 4, {key::Left}, 3},
      {"down a grid row", grid, wide, 1, {key::Down}, 5},
      {"down off a short last row", grid, wide, 6, {key::Down}, 6},
      {"up a grid row", grid, wide, 9, {key::Up}, 5},
      {"page down", many, tall, 0, {key::PgDn}, 16},
      {"page down to the end", many, tall, 10, {key::PgDn}, 19},
      {"page up", many, tall, 19, {key::PgUp}, 3},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    scr::PickListLayout layout;
    layout.rect = c.rect;
    layout.start = c.start;
    for (uint16_t k : c.keys) hs.backend.addKey(k);
    hs.backend.addKey(key::Enter);
    // Neither an index nor the -1 of a cancelled list, so a run that failed to set it would show.
    int chosen = -7;
    ASSERT_EQ(scr::runPickList(layout, c.entries, &chosen), scr::kOk);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(scr::windowCount(), 0);
  }
}

TEST(PickList, EscReturnsMinusOneAndRestores) {
  HeadlessScreen hs;
  scr::screen().putText(12, 21, "under", 0x07);
  scr::PickListLayout layout;
  layout.rect = scr::Rect{11, 20, 15, 32};
  hs.backend.addKeys({key::Down, key::Esc});
  // Starts as something other than -1, so the check below proves that Esc wrote the value.
  int chosen = 5;
  EXPECT_EQ(scr::runPickList(layout, {"ANSI", "PCBoard", "Wildcat"}, &chosen), scr::kEscape);
  EXPECT_EQ(chosen, -1);
  EXPECT_EQ(textAt(12, 21, 5), "under");
  EXPECT_EQ(kvtest::attrAt(12, 33), 0x07);  // the shadow is gone
}

TEST(PickList, DrawsEntriesHighlightAndShadow) {
  HeadlessScreen hs;
  scr::PickListLayout layout;
  layout.rect = scr::Rect{11, 20, 15, 32};
  layout.start = 1;
  std::vector<std::string> rows;
  std::vector<uint8_t> attrs;
  uint8_t shadow = 0;
  hs.whenIdle(
      [&] {
        for (int r = 12; r <= 14; ++r) {
          rows.push_back(textAt(r, 21, 11));
          // Column 22 is the first letter of an entry, as column 21 holds the blank before it.
          attrs.push_back(kvtest::attrAt(r, 22));
        }
        // One column to the right of the frame, whose right edge is column 32.
        shadow = kvtest::attrAt(12, 33);
      },
      {key::Esc});
  int chosen = 0;
  EXPECT_EQ(scr::runPickList(layout, {"ANSI", "PCBoard", "Wildcat"}, &chosen), scr::kEscape);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], " ANSI      ");
  EXPECT_EQ(rows[1], " PCBoard   ");
  EXPECT_EQ(rows[2], " Wildcat   ");
  EXPECT_EQ(attrs[0], scr::look::menuWindow);
  EXPECT_EQ(attrs[1], scr::look::menuBar);
  EXPECT_EQ(attrs[2], scr::look::menuWindow);
  EXPECT_EQ(shadow, scr::look::shadowAttr);
}

// The lists of the board settings screen, each in its own window: every
// entry must show whole, even where the slot leaves no trailing blank.
struct WholeCase {
  const char* name;
  scr::Rect rect;
  std::vector<std::string> entries;
};

// The tight case is the date list: 21 inner columns hold the leading blank and a text of 20, with
// nothing left over. A slot that insisted on a trailing blank would cut the last digit of the
// year.
TEST(PickList, EntriesShowWholeWhereTheWindowHoldsThem) {
  const WholeCase cases[] = {
      {"dialect", {11, 20, 15, 32}, {"ANSI", "PCBoard", "Wildcat"}},
      {"date",
       {11, 10, 18, 32},
       {"0 - December 3, 1988", "1 - 3 Dec 88", "2 - 12-3-88", "3 - 12/3/88", "4 - 3/12/88",
        "5 - 12/03/88"}},
      {"time",
       {11, 10, 18, 28},
       {"0 - 16:30:57.89", "1 - 16:30:57", "2 - 4:30 PM", "3 - 4:30p", "4 - 4:30", "5 - 04:30"}},
      {"text one short of the inner width", {2, 2, 5, 9}, {"abcde", "x"}},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    scr::PickListLayout layout;
    layout.rect = c.rect;
    // The frame takes one column on either side: for edges 10 and 32 that leaves 21.
    const int inner = c.rect.right - c.rect.left - 1;
    std::vector<std::string> shown;
    hs.whenIdle(
        [&] {
          // Entry i can be read from inner row i because these lists have a single column and as
          // many inner rows as entries, so nothing scrolls.
          for (std::size_t i = 0; i < c.entries.size(); ++i)
            shown.push_back(textAt(c.rect.top + 1 + static_cast<int>(i), c.rect.left + 1, inner));
        },
        {key::Esc});
    int chosen = 0;
    EXPECT_EQ(scr::runPickList(layout, c.entries, &chosen), scr::kEscape);
    ASSERT_EQ(shown.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      // Expected is one blank, the whole text, then blanks to the inner edge, so leftovers behind
      // a short text would fail too.
      std::string want = " " + c.entries[i];
      want.resize(static_cast<std::size_t>(inner), ' ');
      EXPECT_EQ(shown[i], want);
    }
  }
}

TEST(PickList, ScrollsToKeepTheHighlightInView) {
  HeadlessScreen hs;
  scr::PickListLayout layout;
  layout.rect = scr::Rect{4, 7, 21, 60};  // 16 inner rows for 20 entries
  std::vector<std::string> entries;
  // Long enough for a single column: (52 - 2) / (longest + 2) is 1.
  for (int i = 1; i <= 20; ++i) {
    std::string e = "Conf   ";
    e += std::to_string(i);
    e += " - Regional news and notices";
    entries.push_back(e);
  }
  std::string topRow, bottomRow;
  uint8_t bottomAttr = 0;
  // End puts the highlight on the 20th entry. With 16 rows in view the list must scroll until
  // entry 5 is on top, and the highlight sits on the last row.
  hs.backend.addKey(key::End);
  hs.whenIdle(
      [&] {
        // Nine cells from column 9, past the leading blank, are enough to tell "Conf   5 " from
        // "Conf   20".
        topRow = textAt(5, 9, 9);
        bottomRow = textAt(20, 9, 9);
        bottomAttr = kvtest::attrAt(20, 9);
      },
      {key::Home, key::Enter});
  int chosen = -1;
  ASSERT_EQ(scr::runPickList(layout, entries, &chosen), scr::kOk);
  // Home has to scroll back and move the highlight, as Enter then picks the first entry.
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(topRow, "Conf   5 ");
  EXPECT_EQ(bottomRow, "Conf   20");
  EXPECT_EQ(bottomAttr, scr::look::menuBar);
}

TEST(PickList, GridLaysEntriesOutLeftToRight) {
  HeadlessScreen hs;
  scr::PickListLayout layout;
  layout.rect = scr::Rect{2, 2, 6, 25};  // inner 22 wide: 4 columns of 5
  const std::vector<std::string> entries = words(10, 3);
  std::string second;
  // Screen row 4 is the second inner row and holds entries 4 to 7. Each slot is a blank, three
  // characters and another blank, so four slots fill 20 of the 22 inner columns.
  hs.whenIdle([&] { second = textAt(4, 3, 20); }, {key::Esc});
  int chosen = 0;
  EXPECT_EQ(scr::runPickList(layout, entries, &chosen), scr::kEscape);
  EXPECT_EQ(second, " e4.  e5.  e6.  e7. ");
}

TEST(PickList, MonoHighlightIsTheReverseOfTheMappedEntryColour) {
  HeadlessScreen hs(25, true);
  scr::PickListLayout layout;
  layout.rect = scr::Rect{11, 20, 15, 32};
  uint8_t high = 0, plain = 0;
  hs.whenIdle([&] { high = kvtest::attrAt(12, 22), plain = kvtest::attrAt(13, 22); }, {key::Esc});
  int chosen = 0;
  EXPECT_EQ(scr::runPickList(layout, {"ANSI", "PCBoard"}, &chosen), scr::kEscape);
  EXPECT_EQ(plain, scr::monoMap(scr::look::menuWindow));
  // The highlight is derived from the mapped entry colour, not from menuBar, and it must differ
  // from the plain rows to be visible at all.
  EXPECT_EQ(high, scr::monoReverse(scr::monoMap(scr::look::menuWindow)));
  EXPECT_NE(high, plain);
}

TEST(PickList, EmptyListAndBadWindow) {
  HeadlessScreen hs;
  scr::PickListLayout layout;
  layout.rect = scr::Rect{11, 20, 15, 32};
  int chosen = 3;
  // No key is queued, so an empty list has to return before it waits for input. It still sets the
  // index to -1.
  EXPECT_EQ(scr::runPickList(layout, {}, &chosen), scr::kNoMenuItems);
  EXPECT_EQ(chosen, -1);
  // Column 90 lies beyond the 80-column screen, so the window is refused and none stays open.
  layout.rect = scr::Rect{11, 70, 15, 90};
  EXPECT_EQ(scr::runPickList(layout, {"x"}, &chosen), scr::kBadCoords);
  EXPECT_EQ(scr::windowCount(), 0);
}

}  // namespace

namespace {

// A click on an entry picks it, wherever the list has scrolled to; the
// wheel moves the highlight a row; a click beside the entries does nothing.
TEST(PickList, MouseClicksAndTheWheel) {
  std::vector<std::string> entries;
  for (int i = 1; i <= 20; ++i) entries.push_back("Conf   " + std::to_string(i) + " - Regional news and notices");
  struct Event {
    uint16_t key;
    // -1 marks a plain key, as in the loop below.
    int row, col;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    int chosen;
  } cases[] = {
      // Inner rows 5-20, columns 8-59: entry 1 on row 5.
      {"a click on the third row", {{key::Click, 7, 20}}, 2},
      {"on the first cell of the row", {{key::Click, 5, 8}}, 0},
      {"after End the rows show entries 5-20", {{key::End, -1, -1}, {key::Click, 5, 30}}, 4},
      {"the wheel moves the highlight", {{key::WheelDown, 9, 9}, {key::WheelDown, 9, 9}, {key::WheelUp, 9, 9},
                                         {key::Enter, -1, -1}}, 1},
      {"a click on the frame does nothing", {{key::Click, 4, 20}, {key::Click, 10, 7}, {key::Down, -1, -1},
                                             {key::Enter, -1, -1}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen hs;
    scr::PickListLayout layout;
    layout.rect = scr::Rect{4, 7, 21, 60};
    for (const Event& e : c.events) {
      if (e.row >= 0) hs.backend.addMouse(e.key, e.row, e.col);
      else hs.backend.addKey(e.key);
    }
    int chosen = -1;
    ASSERT_EQ(scr::runPickList(layout, entries, &chosen), scr::kOk);
    EXPECT_EQ(chosen, c.chosen);
    // A click that picks an entry ends the run without Enter, while one on the frame must not: had
    // it ended the run, the keys after it would still be waiting here.
    EXPECT_EQ(hs.backend.pendingKeys(), 0u);
  }
}

}  // namespace
