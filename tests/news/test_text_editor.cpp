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
  Lines load;
  std::vector<Step> steps;
  Lines expect;  // the saved text
  int row, col;  // cursor afterwards
};

const std::string kFull = rep('a', 60);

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

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EditorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditorKeys, TextCellsAndCursor) {
  const KeyCase& c = GetParam();
  Outcome out = runEditor(c.load, c.steps);
  EXPECT_EQ(out.saved, 1);
  EXPECT_EQ(out.lines, c.expect);
  int size = 0;
  for (const std::string& l : c.expect) size += static_cast<int>(l.size()) + 1;
  EXPECT_EQ(out.size, size);
  EXPECT_EQ(out.idle.rows, rowsOf(c.expect));
  EXPECT_EQ(out.idle.cursorRow, c.row);
  EXPECT_EQ(out.idle.cursorCol, c.col);
  for (const std::string& l : out.lines) EXPECT_LE(l.size(), 61u) << l;
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorKeys, ::testing::ValuesIn(kCases), [](const auto& each) {
  std::string n;
  for (const char* p = each.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// Ending: which keys save, which abandon, and what the text is then.
struct EndCase {
  const char* name;
  std::initializer_list<uint16_t> ending;
  int saved;
};

TEST(EditorEnding, SaveAndAbandonKeys) {
  const EndCase cases[] = {
      {"ctrl+k ctrl+q", {CtrlK, CtrlQ}, 1},
      {"ctrl+k ctrl+k", {CtrlK, CtrlK}, 1},
      {"ctrl+k esc, no pause", {CtrlK, k::Esc}, 0},
      {"esc and a key for the pause", {k::Esc, k::forChar('x')}, 0},
  };
  for (const EndCase& c : cases) {
    Outcome out = runEditor({"kept"}, {"new"}, c.ending);
    EXPECT_EQ(out.saved, c.saved) << c.name;
    // The lines stay in memory either way; the caller decides.
    EXPECT_EQ(out.lines, (Lines{"newkept", ""})) << c.name;
  }
}

}  // namespace
