// The editor's keys: each case loads lines, types and presses keys, saves,
// and checks the text handed out, the cells of the window and the cursor.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/news/test_text_editor_harness.h"

namespace {

using namespace edtest;
namespace k = scr::key;
using Lines = std::vector<std::string>;

std::string rep(char c, int n) { return std::string(n, c); }

struct KeyCase {
  const char* name;
  // Loading leaves an empty line after the last one loaded, with the cursor at the start of the
  // text. That is why cases that load lines expect a closing "" unless a key removed it, while
  // cases that only type do not.
  Lines load;
  // A step is a text to type, a single key, or a key with a repeat count.
  std::vector<Step> steps;
  Lines expect;  // the saved text
  // Counted from 0 inside the text window. Column 60 is reached behind the last character of a
  // full line.
  int row, col;  // cursor afterwards
};

// Exactly one full line. It must stay above kCases, because both are built at run time in the
// order they are written here and the table copies this string.
const std::string kFull = rep('a', 60);

// Wrapping: 50 a's, a blank and 9 b's fill 60 places; a Z typed at column 10 makes 61, so the b's
// move down, 52 characters stay and the cursor rests at column 11. Columns: Up and Down keep the
// column even past a line's end, and blanks are filled in only when something is typed. From
// column 40 on a line of 10 characters, z adds 30 blanks first and ends at 41. At column 60 of an
// empty line, b follows 60 blanks and wraps to the next line.
const KeyCase kCases[] = {
    {"sixty-one characters without a blank", {}, {rep('a', 61)}, {kFull, "a"}, 1, 1},
    {"sixtieth character fills the line", {}, {kFull}, {kFull}, 0, 60},
    {"last word moves down whole", {}, {rep('a', 55) + " bcdef"}, {rep('a', 55) + " ", "bcdef"}, 1, 5},
    {"typing inside a full line stays where it was typed", {},
     {rep('a', 50) + " " + rep('b', 9), k::Home, {k::Right, 10}, "Z"},
     {rep('a', 10) + "Z" + rep('a', 40) + " ", rep('b', 9)}, 0, 11},
    {"blank as the last character opens an empty line", {}, {rep('a', 59) + " x"}, {rep('a', 59) + " ", "x"}, 1, 1},
    {"enter in the middle splits", {}, {"abcdef", {k::Left, 3}, k::Enter}, {"abc", "def"}, 1, 0},
    {"enter at the end opens an empty line", {}, {"abc", k::Enter}, {"abc", ""}, 1, 0},
    {"enter keeps trailing blanks of the first part", {}, {"ab  cd", {k::Left, 2}, k::Enter}, {"ab  ", "cd"}, 1, 0},
    {"backspace at column 0 changes nothing", {"abc", "def"}, {k::Down, k::Backspace}, {"abc", "def", ""}, 1, 0},
    {"backspace deletes left of the cursor", {}, {"abcd", k::Left, k::Backspace}, {"abd"}, 0, 2},
    {"backspace beyond the end only moves", {"abcdefgh", "ab"}, {k::End, k::Down, k::Backspace}, {"abcdefgh", "ab", ""}, 1, 7},
    {"del at the end changes nothing", {}, {"abc", k::Del}, {"abc"}, 0, 3},
    {"del on the last character of a line never joins", {"ab", "cd"}, {k::End, k::Del}, {"ab", "cd", ""}, 0, 2},
    {"del deletes under the cursor", {}, {"abcd", k::Home, k::Del}, {"bcd"}, 0, 0},
    {"down three times adds three empty lines", {}, {"x", {k::Down, 3}}, {"x", "", "", ""}, 3, 1},
    {"up to a shorter line keeps the column and fills with blanks", {"0123456789", rep('4', 40)},
     {k::Down, k::End, k::Up, "z"}, {"0123456789" + rep(' ', 30) + "z", rep('4', 40), ""}, 0, 41},
    {"up on the first line does nothing", {"abc"}, {k::Up, "x"}, {"xabc", ""}, 0, 1},
    {"tab and ctrl+enter are typed", {}, {"a", k::Tab, k::CtrlEnter, "b"}, {"a\t\nb"}, 0, 4},
    {"codes above 127 are typed", {}, {"\xE1\x82"}, {"\xE1\x82"}, 0, 2},
    {"a character with no CP437 form is typed as ?", {}, {"a", k::NoCp437, "b"}, {"a?b"}, 0, 3},
    {"ctrl+z, the memo end mark, is not typed", {}, {"ab", k::ctrl('Z'), "c"}, {"abc"}, 0, 3},
    {"ctrl+t deletes the word and its blanks", {}, {"abc def  ghi", k::Home, {k::Right, 4}, k::CtrlT}, {"abc ghi"}, 0, 4},
    {"ctrl+t inside a word deletes its rest", {}, {"abc def", k::Home, k::Right, k::CtrlT}, {"adef"}, 0, 1},
    {"ctrl+t at the end does nothing", {}, {"abc", k::CtrlT}, {"abc"}, 0, 3},
    {"ctrl+y removes the current line", {"a", "b", "c"}, {k::Down, k::End, k::CtrlY}, {"a", "c", ""}, 1, 1},
    {"ctrl+y on the first line", {"a", "b"}, {k::CtrlY}, {"b", ""}, 0, 0},
    {"ctrl+y on the last line goes to the line above", {"a", "b"}, {{k::Down, 2}, k::CtrlY, "x"}, {"a", "xb"}, 1, 1},
    {"ctrl+y on the only line empties it", {}, {"abc", k::CtrlY, "x"}, {"   x"}, 0, 4},
    {"overwrite replaces", {}, {"abcd", k::Home, k::Ins, "XY"}, {"XYcd"}, 0, 2},
    {"overwrite beyond the end appends", {"abcdef", "ab"}, {k::Ins, k::End, k::Down, "z"}, {"abcdef", "ab    z", ""}, 1, 7},
    {"ins twice is insert again", {}, {"abcd", k::Home, {k::Ins, 2}, "X"}, {"Xabcd"}, 0, 1},
    {"home, end, left and right stay inside the line", {}, {"abc", k::Right, k::Home, k::Left, k::Right, k::End}, {"abc"}, 0, 3},
    {"keys with character code 0 are ignored", {}, {"ab", k::F5, k::AltX, k::CtrlLeft, "c"}, {"abc"}, 0, 3},
    {"ctrl+k then another key ends nothing", {}, {"a", CtrlK, k::forChar('X'), "b"}, {"ab"}, 0, 2},
    {"a character typed at column 60 of a short line, then wrapped", {},
     {kFull, k::Down, "bc"}, {kFull, rep(' ', 60), "bc"}, 2, 2},
    {"the column past the window never grows a line past the width", {},
     {kFull, k::Down, "b", k::Down, "c", k::Down, "d"},
     {kFull, rep(' ', 60), "b", " c", "  d"}, 4, 3},
};

// GoogleTest finds this by argument type and prints the case name on a failure instead of the raw
// bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EditorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditorKeys, TextCellsAndCursor) {
  const KeyCase& c = GetParam();
  Outcome out = runEditor(c.load, c.steps);
  // runEditor without an ending of its own finishes by saving, so a result other than 1 means that
  // the steps left the editor early or upset the closing keys.
  EXPECT_EQ(out.saved, 1);
  EXPECT_EQ(out.lines, c.expect);
  int size = 0;
  // The size reported counts one extra for every line, the last included: "abc" and "def" give 4 +
  // 4 = 8.
  for (const std::string& l : c.expect) size += static_cast<int>(l.size()) + 1;
  EXPECT_EQ(out.size, size);
  // The window is compared with the expected text as well, so an edit that is right in memory but
  // not redrawn still fails.
  EXPECT_EQ(out.idle.rows, rowsOf(c.expect));
  EXPECT_EQ(out.idle.cursorRow, c.row);
  EXPECT_EQ(out.idle.cursorCol, c.col);
  for (const std::string& l : out.lines) EXPECT_LE(l.size(), 61u) << l;
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorKeys, ::testing::ValuesIn(kCases), [](const auto& each) {
  std::string n;
  // Test names may hold only letters, digits and underscores, so "ctrl+t at the end does nothing"
  // becomes ctrl_t_at_the_end_does_nothing. Names must also stay unique: two cases that differ
  // only in punctuation would collide. The cast keeps isalnum defined for negative char values.
  for (const char* p = each.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// Ending: which keys save, which abandon, and what the text is then.
struct EndCase {
  const char* name;
  // A view of the keys, not a copy. They live as long as the cases array, so a case copied out to
  // outlive it would point at nothing.
  std::initializer_list<uint16_t> ending;
  int saved;
};

TEST(EditorEnding, SaveAndAbandonKeys) {
  const EndCase cases[] = {
      {"ctrl+k ctrl+q", {CtrlK, CtrlQ}, 1},
      {"ctrl+k ctrl+k", {CtrlK, CtrlK}, 1},
      {"esc, then Y to the question", {k::Esc, k::forChar('y')}, 0},
      {"ctrl+k esc, then Y to the question", {CtrlK, k::Esc, k::forChar('Y')}, 0},
  };
  for (const EndCase& c : cases) {
    // The text typed goes in front of the loaded line, as the cursor starts at column 0. A result
    // of "newkept" therefore shows that both the loading and the typing took place before the
    // ending keys.
    Outcome out = runEditor({"kept"}, {"new"}, c.ending);
    EXPECT_EQ(out.saved, c.saved) << c.name;
    // The lines stay in memory either way; the caller decides.
    EXPECT_EQ(out.lines, (Lines{"newkept", ""})) << c.name;
  }
}

// Leaving without saving: at once when the text is as it was loaded, else
// only after the question is answered Y; N goes on editing where it was.
struct AbandonCase {
  const char* name;
  std::vector<Step> steps;                // ends where the question would show
  std::initializer_list<uint16_t> ending;
  // Whether the question is expected on the screen; this is checked apart from saved, because
  // leaving without a question and answering Y both give 0.
  bool asked;
  int saved;
  Lines expect;
};

TEST(EditorAbandon, AskedOnlyWhenTheTextChanged) {
  const uint16_t y = k::forChar('y'), n = k::forChar('n');
  // What counts is the text, not whether keys were pressed: x followed by Backspace restores
  // "kept" and leaves without a question. Answering N returns to the old cursor place, so Z typed
  // next lands behind "new" and gives "newZkept".
  const AbandonCase cases[] = {
      {"esc on an unchanged text leaves at once", {k::Esc}, {}, false, 0, {"kept", ""}},
      {"ctrl+k esc on an unchanged text leaves at once", {CtrlK, k::Esc}, {}, false, 0, {"kept", ""}},
      {"moving about changes nothing", {k::End, k::Left, k::Esc}, {}, false, 0, {"kept", ""}},
      {"typed and taken back changes nothing", {"x", k::Backspace, k::Esc}, {}, false, 0, {"kept", ""}},
      {"esc after typing asks, Y abandons", {"new", k::Esc}, {y}, true, 0, {"newkept", ""}},
      {"ctrl+k esc after typing asks, Y abandons", {"new", CtrlK, k::Esc}, {y}, true, 0, {"newkept", ""}},
      {"esc after typing asks, N goes on where it was", {"new", k::Esc}, {n, k::forChar('Z'), CtrlK, CtrlQ},
       true, 1, {"newZkept", ""}},
      {"esc asks, Esc to the question is N", {"new", k::Esc}, {k::Esc, CtrlK, CtrlQ}, true, 1, {"newkept", ""}},
      {"a line removed asks", {k::CtrlY, k::Esc}, {y}, true, 0, {""}},
  };
  for (const AbandonCase& c : cases) {
    // The screen is captured when the steps are used up and before the ending keys are sent, which
    // is the moment the question would be waiting. If the editor has already left, there may be no
    // rows at all.
    Outcome out = runEditor({"kept"}, c.steps, c.ending);
    EXPECT_EQ(out.saved, c.saved) << c.name;
    EXPECT_EQ(out.lines, c.expect) << c.name;
    // The question sits on the screen's middle row, text row 7.
    const bool shown = !out.idle.rows.empty() &&
                       out.idle.rows[7].find("Abandon your changes? (Y/N)") != std::string::npos;
    EXPECT_EQ(shown, c.asked) << c.name;
  }
}

// A character CP437 has no form for (the euro sign) is typed as '?', and
// the bottom row says so until the next key.
TEST(EditorNoCp437, TypedAsQuestionMarkAndSaid) {
  kvtest::HeadlessScreen hs;
  EditorGuard guard;
  EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
  hs.backend.addKeys({k::forChar('a'), k::NoCp437});
  std::string said;
  // The bottom row has to be read while the editor waits, after the first two keys and before b,
  // since the next key takes the message away.
  hs.whenIdle([&] { said = hs.backend.rowText(24); }, {k::forChar('b'), CtrlK, CtrlQ});
  EXPECT_EQ(EDITRUN(), 1);
  EXPECT_NE(said.find(" A character with no CP437 form was typed as ? "), std::string::npos) << said;
  EXPECT_EQ(scr::screen().rowText(24).find("CP437"), std::string::npos);
  EXPECT_EQ(handOut(), (Lines{"a?b"}));
}

// A click in the text puts the cursor on that line and column, at most at
// the line's end; below the text, on its last line. Outside the text
// nothing moves. Typing goes on from there.
TEST(EditorMouse, ClickPutsTheCursorInTheText) {
  struct Case {
    const char* name;
    int row, col;  // screen cell clicked
    Lines expect;
    // The cursor is counted from the first text cell, unlike the click above, which is given in
    // screen cells.
    int cursorRow, cursorCol;
  } cases[] = {
      {"second line, third column", kTextTop + 1, kTextLeft + 2, {"one", "twXo", "three", ""}, 1, 3},
      {"past a line's end", kTextTop + 2, kTextLeft + 40, {"one", "two", "threeX", ""}, 2, 6},
      {"below the text: its last line", kTextTop + 10, kTextLeft + 5, {"one", "two", "three", "X"}, 3, 1},
      {"on the frame: nothing", kEditTop, kTextLeft + 2, {"Xone", "two", "three", ""}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::HeadlessScreen hs;
    EditorGuard guard;
    EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
    // Three loaded lines make four, the last one empty. A click below the text therefore lands on
    // row 3, column 0, and not behind "three".
    for (const char* l : {"one", "two", "three"}) EDITLOAD(l);
    hs.backend.addMouse(k::Click, c.row, c.col);
    // The typed X shows where the click put the cursor and moves it one further: a click on column
    // 2 of "two" gives "twXo" with the cursor at 3. A click at column 40 of "three" is held to
    // column 5, so the cursor ends at 6.
    hs.backend.addKey(k::forChar('X'));
    Snapshot idle;
    hs.whenIdle([&] { idle = snap(); }, {CtrlK, CtrlQ});
    EXPECT_EQ(EDITRUN(), 1);
    EXPECT_EQ(handOut(), c.expect);
    EXPECT_EQ(idle.cursorRow, c.cursorRow);
    EXPECT_EQ(idle.cursorCol, c.cursorCol);
  }
}

}  // namespace
