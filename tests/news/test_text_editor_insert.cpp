// Typing into a full line: the character lands where the cursor stood, the
// overflow wraps below, the cursor stays after the character. Each case
// types, saves, and checks the text, the window's cells and the cursor.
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

// "aaaa bbbb ... llll": twelve words, 59 characters, one short of the width.
const std::string kWords = [] {
  std::string s;
  for (char c = 'a'; c <= 'l'; ++c) {
    if (c != 'a') s.push_back(' ');
    s.append(4, c);
  }
  return s;
}();
const std::string kWordsButLast = kWords.substr(0, 55);  // up to "kkkk "

// A first line of exactly the width ending in " at".
const std::string kStarting = "Starting " + rep('x', 48) + " at";

struct InsertCase {
  const char* name;
  Lines load;
  std::vector<Step> steps;
  Lines expect;    // the saved text
  int row, col;    // cursor afterwards, in window rows
  size_t top = 0;  // the line on the window's first row
};

Lines filler(int n) {
  Lines l;
  for (int i = 0; i < n; ++i) l.push_back("line " + std::to_string(i));
  return l;
}

Lines with(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const InsertCase kCases[] = {
    {"start of a full line: X then Y both land at the start", {},
     {kWords, k::Home, "X", "Y"}, {"XY" + kWordsButLast, "llll"}, 0, 2},
    {"start of a stored line: a word typed in front is kept whole", {kStarting},
     {k::Home, "FROM-B "},
     {"FROM-B Starting ", rep('x', 48) + " at", ""}, 0, 7},
    {"middle of a full line", {}, {kWords, k::Home, {k::Right, 30}, "MID "},
     {kWords.substr(0, 30) + "MID " + kWords.substr(30, 25), "llll"}, 0, 34},
    {"end of a full line: the typed word goes down with the cursor", {},
     {kWords, " mmmm"}, {kWords + " ", "mmmm"}, 1, 4},
    {"a blank typed at the end opens the next line", {}, {kWords, "x", " "},
     {kWords + "x ", ""}, 1, 0},
    {"a word longer than the width breaks at the width", {}, {rep('w', 70)},
     {rep('w', 60), rep('w', 10)}, 1, 10},
    {"typing into a word longer than the width", {rep('w', 60)}, {k::Home, "Y"},
     {"Y" + rep('w', 59), "w", ""}, 0, 1},
    {"the last row: the character stays, the overflow goes below the window",
     with(filler(17), {kWords + "X"}), {{k::Down, 17}, k::Home, "Z"},
     with(filler(17), {"Z" + kWordsButLast, "llllX", ""}), 17, 1},
    {"the last row: the cursor goes down with its word and the window scrolls",
     with(filler(17), {kWords}), {{k::Down, 17}, k::End, " mm"},
     with(filler(17), {kWords + " ", "mm", ""}), 17, 2, 1},
    {"overwrite at the end of a full line wraps the same way", {},
     {kWords, k::Ins, " mm"}, {kWords + " ", "mm"}, 1, 2},
    {"backspace at a line's start still never joins", {}, {kWords, " mm", k::Home, k::Backspace},
     {kWords + " ", "mm"}, 1, 0},
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class EditorInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(EditorInsert, TextCellsAndCursor) {
  const InsertCase& c = GetParam();
  Outcome out = runEditor(c.load, c.steps);
  EXPECT_EQ(out.saved, 1);
  EXPECT_EQ(out.lines, c.expect);
  EXPECT_EQ(out.idle.rows, rowsOf(c.expect, c.top));
  EXPECT_EQ(out.idle.cursorRow, c.row);
  EXPECT_EQ(out.idle.cursorCol, c.col);
  for (const std::string& l : out.lines) EXPECT_LE(l.size(), 61u) << l;
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorInsert, ::testing::ValuesIn(kCases), [](const auto& each) {
  std::string n;
  for (const char* p = each.param.name; *p; ++p)
    n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// A long insertion at the start of a paragraph wrapped by typing flows on
// through the lines that typing made, and stops at a stored line.
TEST(EditorInsertFlow, WrappedLinesTakeTheOverflowStoredLinesDoNot) {
  Outcome out = runEditor({}, {kWords, " mmmm nnnn", k::Enter, "stored line", {k::Up, 2}, k::Home,
                               rep('Q', 12) + " "});
  const std::string all = rep('Q', 12) + " " + kWords + " mmmm nnnn";
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(out.lines[2], "stored line");
  std::string joined;
  for (size_t i = 0; i + 1 < out.lines.size(); ++i) {
    EXPECT_LE(out.lines[i].size(), 60u) << i;
    joined += out.lines[i];
  }
  EXPECT_EQ(joined, all);
  EXPECT_EQ(out.idle.cursorRow, 0);
  EXPECT_EQ(out.idle.cursorCol, 13);
}

}  // namespace
