// The editor's window: scrolling and paging over long texts, the border
// indicators and colours, the Esc pause, loading and handing out lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen/core/box.h"
#include "screen/core/input.h"
#include "screen/core/window.h"
#include "tests/news/test_text_editor_harness.h"

namespace {

using namespace edtest;
namespace k = scr::key;
using Lines = std::vector<std::string>;

Lines numbered(int n) {
  Lines l;
  for (int i = 0; i < n; ++i) {
    std::string line = std::to_string(i);
    l.push_back(line.insert(0, 1, 'L'));
  }
  return l;
}

// After the moves a "#" is typed; it must land on line top + row at the
// column, and the window must show the text from the top line.
struct ScrollCase {
  const char* name;
  int loaded;
  std::vector<Step> steps;
  int top, row, col;
  int emptyAt = -1;    // the keys opened an empty line here
  int removedAt = -1;  // the keys removed lines from here on
  int removedCount = 1;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

const ScrollCase kScroll[] = {
    {"down past the last row scrolls", 30, {{k::Down, 20}}, 3, 17, 0},
    {"up on the first row scrolls back", 30, {{k::Down, 20}, {k::Up, 18}}, 2, 0, 0},
    {"up to the first line", 30, {{k::Down, 20}, {k::Up, 25}}, 0, 0, 0},
    {"page down to the last row", 40, {k::PgDn}, 0, 17, 0},
    {"page down from the last row", 40, {{k::PgDn, 2}}, 17, 17, 0},
    {"page down stops with the last line on the last row", 40, {{k::PgDn, 3}}, 23, 17, 0},
    {"page down at the end of the text stays", 40, {{k::PgDn, 5}}, 23, 17, 0},
    {"page down keeps the column", 40, {{k::Down, 5}, k::End, k::PgDn}, 0, 17, 2},
    {"page up to the first row", 40, {{k::PgDn, 3}, k::PgUp}, 23, 0, 0},
    {"page up from the first row", 40, {{k::PgDn, 3}, {k::PgUp, 2}}, 6, 0, 0},
    {"page up stops at line 0", 40, {{k::PgDn, 3}, {k::PgUp, 4}}, 0, 0, 0},
    {"page up on line 0 does nothing", 5, {k::PgUp, k::Down, k::PgUp, k::PgUp}, 0, 0, 0},
    {"page down in a short text goes to its last line", 3, {k::PgDn}, 0, 3, 0},
    {"page down twice in a short text adds nothing", 3, {{k::PgDn, 2}}, 0, 3, 0},
    {"enter on the last row scrolls", 30, {{k::Down, 17}, k::End, k::Enter}, 1, 17, 0, 18},
    {"ctrl+y pulls the lines below up", 30, {{k::Down, 5}, k::CtrlY}, 0, 5, 0, -1, 5},
    {"ctrl+y on the last line on row 0 scrolls back", 20,
     {{k::Down, 20}, k::PgUp, {k::CtrlY, 18}}, 2, 0, 0, -1, 3, 18},
};

class EditorScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(EditorScroll, WindowAndCurrentLine) {
  const ScrollCase& c = GetParam();
  std::vector<Step> steps = c.steps;
  steps.emplace_back("#");
  Outcome out = runEditor(numbered(c.loaded), steps);

  Lines text = numbered(c.loaded);
  text.emplace_back();
  if (c.emptyAt >= 0) text.insert(text.begin() + c.emptyAt, "");
  if (c.removedAt >= 0)
    text.erase(text.begin() + c.removedAt, text.begin() + c.removedAt + c.removedCount);
  std::string& marked = text.at(c.top + c.row);
  if (marked.size() < static_cast<size_t>(c.col)) marked.resize(c.col, ' ');
  marked = marked.substr(0, c.col) + "#" + marked.substr(c.col);

  EXPECT_EQ(out.lines, text);
  EXPECT_EQ(out.idle.rows, rowsOf(text, c.top));
  EXPECT_EQ(out.idle.cursorRow, c.row);
  EXPECT_EQ(out.idle.cursorCol, c.col + 1);
}

INSTANTIATE_TEST_SUITE_P(Scroll, EditorScroll, ::testing::ValuesIn(kScroll));

// The indicators on the borders and the colours while editing.
struct LookCase {
  const char* name;
  std::vector<Step> steps;
  std::initializer_list<uint16_t> ending;
  std::string top, bottom;
  uint8_t textAttr;
  bool showsText;
};

TEST(EditorLook, BordersAndColours) {
  const LookCase cases[] = {
      {"at open", {}, {CtrlK, CtrlQ}, "", "Ins", 0x1F, true},
      {"overwrite", {k::Ins}, {CtrlK, CtrlQ}, "", "Ovr", 0x1F, true},
      {"insert again", {{k::Ins, 2}}, {CtrlK, CtrlQ}, "", "Ins", 0x1F, true},
      {"waiting for the second key", {CtrlK}, {CtrlQ}, "^K..(More)", "Ins", 0x1F, true},
      {"after the second key", {CtrlK, k::forChar('x')}, {CtrlK, CtrlQ}, "          ", "Ins", 0x1F, true},
  };
  for (const LookCase& c : cases) {
    Outcome plain = runEditor({"hello"}, {});
    Outcome out = runEditor({"hello"}, c.steps, c.ending);
    // Where no indicator is expected, the frame's own line shows, as on the
    // top border of a window without one.
    const std::string line = plain.idle.top;
    EXPECT_EQ(out.idle.top, c.top.empty() ? line : c.top) << c.name;
    EXPECT_EQ(out.idle.bottom, c.bottom.empty() ? line.substr(0, 3) : c.bottom) << c.name;
    EXPECT_EQ(out.idle.frameAttr, 0x71) << c.name;
    EXPECT_EQ(out.idle.textAttr, c.textAttr) << c.name;
    EXPECT_EQ(out.idle.rows, rowsOf(c.showsText ? Lines{"hello"} : Lines{})) << c.name;
    EXPECT_TRUE(out.idle.cursorVisible) << c.name;
  }
}

// The bottom border: the mode at its place, the way out in the room the
// frame leaves right of it, every other cell the frame's own; a window too
// narrow for the hint has none.
TEST(EditorLook, KeyHintInTheBottomBorder) {
  const scr::BoxChars& box = *scr::boxChars(3);
  struct Case {
    int right;
    bool hint;
  } cases[] = {{kEditRight, true}, {kEditLeft + 36, true}, {kEditLeft + 35, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    kvtest::HeadlessScreen hs;
    EditorGuard guard;
    EDITOPEN(kEditTop, kEditLeft, kEditBottom, c.right);
    const int width = c.right - kEditLeft + 1;
    std::string want(static_cast<size_t>(width), static_cast<char>(box.bottom));
    want.front() = static_cast<char>(box.bottomLeft);
    want.back() = static_cast<char>(box.bottomRight);
    want.replace(5, 3, "Ins");
    const std::string hint = "[^K^Q Save] [Esc Abandon]";
    if (c.hint) want.replace(static_cast<size_t>(width - 2) - hint.size(), hint.size(), hint);
    EXPECT_EQ(kvtest::textAt(kEditBottom, kEditLeft, width), want);
    for (int col = kEditLeft; col <= c.right; ++col) EXPECT_EQ(kvtest::attrAt(kEditBottom, col), 0x71) << col;
    hs.backend.addKey(CtrlK);
    hs.backend.addKey(CtrlQ);
    EDITRUN();
  }
}

// F1 in the editor asks for the editor's keys; afterwards the category is
// the one of the screen that ran the editor.
TEST(EditorLook, HelpCategoryWhileEditing) {
  kvtest::HeadlessScreen hs;
  EditorGuard guard;
  std::vector<uint16_t> seen;
  scr::setHelpHook([&] { seen.push_back(scr::helpCategory()); });
  scr::setHelpCategory(2);
  EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
  for (uint16_t key : {k::F1, k::forChar('a'), k::F1, CtrlK, CtrlQ}) hs.backend.addKey(key);
  EXPECT_EQ(EDITRUN(), 1);
  EXPECT_EQ(seen, (std::vector<uint16_t>{EDITOR_HELP, EDITOR_HELP}));
  EXPECT_EQ(scr::helpCategory(), 2);
  EXPECT_EQ(handOut(), (Lines{"a"}));
}

TEST(EditorLook, RunClosesTheWindowAndHidesTheCursor) {
  const std::initializer_list<uint16_t> endings[] = {
      {CtrlK, CtrlQ}, {CtrlK, k::Esc}, {k::Esc}, {k::forChar('x'), k::Esc, k::forChar('y')}};
  for (auto ending : endings) {
    kvtest::HeadlessScreen hs;
    EditorGuard guard;
    scr::screen().putText(kEditTop, kEditLeft, "under", 0x07);
    EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
    EXPECT_EQ(scr::windowCount(), 1);
    EXPECT_NE(kvtest::textAt(kEditTop, kEditLeft, 5), "under");
    for (uint16_t key : ending) hs.backend.addKey(key);
    EDITRUN();
    EXPECT_EQ(scr::windowCount(), 0);
    EXPECT_EQ(kvtest::textAt(kEditTop, kEditLeft, 5), "under");
    EXPECT_FALSE(scr::screen().cursorVisible());
    EXPECT_EQ(hs.backend.pendingKeys(), 0u);
  }
}

// Loading and handing out: every loaded line comes back, then the empty
// line the loading leaves; long lines are spread, nothing is dropped.
struct LoadCase {
  const char* name;
  Lines load;
  Lines out;
};

TEST(EditorLoad, LinesHandedOutAndSized) {
  const std::string longLine = std::string(61, 'x') + std::string(17, 'y');
  const LoadCase cases[] = {
      {"nothing loaded", {}, {""}},
      {"three lines", {"a", "bb", "ccc"}, {"a", "bb", "ccc", ""}},
      {"empty lines", {"", ""}, {"", "", ""}},
      {"a full line past the window", {std::string(61, 'z')}, {std::string(61, 'z'), ""}},
      {"a long memo line is spread", {longLine, "b"}, {std::string(61, 'x'), std::string(17, 'y'), "b", ""}},
      {"blanks and high codes kept", {"  a \xB0 "}, {"  a \xB0 ", ""}},
  };
  for (const LoadCase& c : cases) {
    Outcome out = runEditor(c.load, {});
    EXPECT_EQ(out.lines, c.out) << c.name;
    int size = 0;
    for (const std::string& l : c.out) size += static_cast<int>(l.size()) + 1;
    EXPECT_EQ(out.size, size) << c.name;
    // Loading draws the lines; the window shows them from the first one.
    EXPECT_EQ(out.idle.rows, rowsOf(c.out)) << c.name;
    EXPECT_EQ(out.idle.cursorRow, 0) << c.name;
    EXPECT_EQ(out.idle.cursorCol, 0) << c.name;
  }
}

TEST(EditorLoad, HandingOutEndsAndCanBeRepeatedSafely) {
  kvtest::HeadlessScreen hs;
  EditorGuard guard;
  EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
  EDITLOAD("one");
  hs.backend.addKeys({CtrlK, CtrlQ});
  ASSERT_EQ(EDITRUN(), 1);
  char buf[kWidth + 10];
  EXPECT_EQ(EDITSIZE(), 5);
  EXPECT_EQ(EDITNEXT(buf), 1);
  EXPECT_STREQ(buf, "one");
  EXPECT_EQ(EDITNEXT(buf), 0);
  EXPECT_STREQ(buf, "");
  // Past the end: still 0, an empty line, nothing read out of bounds.
  EXPECT_EQ(EDITNEXT(buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(EDITSIZE(), 5);
}

}  // namespace
