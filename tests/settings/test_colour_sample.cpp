/*
 * Draws the three news samples on a headless screen and compares the window's inside cell by cell
 * with hand-written lines. Those lines name a colour slot for each piece of text, and expectSample
 * looks the slot up in the layout's live colour array, so one description serves default and
 * changed colours alike. The layouts table pairs a show function with its lines and colours, which
 * lets the tests loop over them. Names and colours must be set before a sample is shown, and
 * HIDESAMPLE must follow before the next one unless stacking is wanted.
 */
#include "settings/colour_sample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../screen/widgets/widget_harness.h"
#include "screen/core/window.h"
#include "settings/options.h"
#include "support/temp_dir.h"

namespace {

using kvtest::HeadlessScreen;

// A piece of an expected line: its text and where its colour comes from, a
// slot of the layout's colours or attribute 7 (kSeven).
constexpr int kSeven = -1;
struct Piece {
  std::string text;
  int slot;
};
// The row counts from 0 just inside the frame, while the first piece starts at inside column 1;
// column 0 stays blank.
struct Line {
  int row;
  std::vector<Piece> pieces;
};

// The window spans rows 9-22 and columns 19-77, so taking off the frame leaves 14 - 2 = 12 rows
// and 59 - 2 = 57 columns.
constexpr int kInnerRows = 12, kInnerCols = 57;
int screenRow(int inner) { return kSampleTop + 1 + inner; }
int screenCol(int inner) { return kSampleLeft + 1 + inner; }

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
// For box-drawing codes above 0x7F, such as 0xCD; the cast keeps the byte that expectSample later
// turns back into unsigned.
std::string rep(unsigned char c, int n) { return rep(static_cast<char>(c), n); }
std::string cat(std::initializer_list<std::string> parts) {
  std::string s;
  for (const std::string& p : parts) s += p;
  return s;
}

// The length limit keeps the read inside the name when it has no zero byte, a case that one test
// sets up on purpose.
std::string bbsName() { return std::string(BoardOptions.Bbs_Name, strnlen(BoardOptions.Bbs_Name, 40)); }
std::string sysopName() {
  return std::string(BoardOptions.Sysop_Name, strnlen(BoardOptions.Sysop_Name, 30));
}

// Handed to SHOWSIMPLE by showSimple, so the expected text does not depend on the clock. The other
// two samples carry fixed dates of their own.
const char* kDate = "December 3, 1988";
const char* kTime = "16:30:57.89";

std::vector<Line> simpleLines() {
  return {{1, {{"Bulletin Board News from: ", CLR_TEXT}, {bbsName(), CLR_BBS_NAME}}},
          {2, {{"Brought to you by your SysOp: ", CLR_TEXT}, {sysopName(), CLR_SYSOP_NAME}}},
          {3, {{"at ", CLR_TEXT}, {cat({kTime, " "}), CLR_DATE_TIME}, {"on ", CLR_TEXT},
               {kDate, CLR_DATE_TIME}}},
          {5, {{"Subject: ", CLR_TEXT}, {"Simple News Colors", CLR_NEWS_TITLE}}},
          {7, {{"This is a sample of what your simple news", CLR_TEXT}}},
          {8, {{"format will look like in ANSI colors", CLR_TEXT}}},
          {9, {{rep('=', 36), CLR_SEPARATOR}}}};
}

// The pieces of a middle must add up to 40 cells, or the right edge shifts: the date row is 15 +
// 17 + 8. With 8 cells of edge on either side a row has 56, filling inside columns 1 to 56. The
// names here are fixed text, so the board's options do not show.
std::vector<Line> paperLines() {
  const int t1 = CLR_PAPER_TEXT1, t2 = CLR_PAPER_TEXT2, e = CLR_PAPER_EDGES;
  const std::vector<std::vector<Piece>> middles = {
      {{rep(' ', 40), t1}},
      {{"August 25, 1991", CLR_DATE_TIME}, {rep(' ', 17), t1}, {"18:43:31", CLR_DATE_TIME}},
      {{"Bulletin Board News from: ", t1}, {"Your BBS", CLR_BBS_NAME}, {rep(' ', 6), t1}},
      {{"Brought to you by your sysop: ", t2}, {"Your Name", CLR_SYSOP_NAME}, {" ", t2}},
      {{rep(' ', 40), t2}},
      {{rep(' ', 9), t2}, {"Printer Paper News Colors", CLR_NEWS_TITLE}, {rep(' ', 6), t2}},
      {{rep(' ', 40), t1}},
      {{cat({"This is a sample of the printer paper", rep(' ', 3)}), t1}},
      {{cat({"news format in ANSI colors.", rep(' ', 13)}), t1}},
      {{rep(' ', 40), t2}},
      {{rep('-', 40), t2}},
  };
  std::vector<Line> lines;
  for (int r = 0; r < 11; ++r) {
    // The space after \xB3 also ends the hex escape, which would otherwise take in any hex digits
    // that followed.
    Line l{r + 1, {{"\xB3  O  | ", e}}};
    for (const Piece& p : middles[static_cast<std::size_t>(r)]) l.pieces.push_back(p);
    l.pieces.push_back({" |  O  \xB3", e});
    lines.push_back(l);
  }
  return lines;
}

// Rows 1 to 3 form two boxes joined by a line, so their widths must agree. The first box covers
// text cells 3 to 25 in each row: 3 + 1 + 21 puts the right-hand \xCC of row 2 at cell 25, under
// the \xBB of row 1. The second box runs from cell 37 to 51 in the same way.
std::vector<Line> headerLines() {
  const unsigned char h = 0xCD;
  const int s = CLR_SEPARATOR;
  return {{1, {{"   ", kSeven}, {cat({"\xC9", rep(h, 21), "\xBB"}), s}, {rep(' ', 11), kSeven},
               {cat({"\xC9", rep(h, 13), "\xBB"}), s}}},
          {2, {{cat({rep(h, 3), "\xB9"}), s}, {"  September 10, 1946 ", CLR_DATE_TIME},
               {cat({"\xCC", rep(h, 11), "\xB9"}), s}, {" 14:31:54.01 ", CLR_DATE_TIME},
               {cat({"\xCC", rep(h, 2)}), s}}},
          {3, {{"   ", kSeven}, {cat({"\xC8", rep(h, 21), "\xBC"}), s}, {rep(' ', 11), kSeven},
               {cat({"\xC8", rep(h, 13), "\xBC"}), s}}},
          {5, {{"   ", kSeven}, {"Bulletin Board News from:  ", CLR_TEXT},
               {bbsName(), CLR_BBS_NAME}}},
          {6, {{"   ", kSeven}, {"Issued by: Your SysOp, ", CLR_TEXT},
               {sysopName(), CLR_SYSOP_NAME}}},
          {7, {{"   ", kSeven}, {"Concerning: ", CLR_TEXT}, {"Header News Sample", CLR_NEWS_TITLE}}},
          {9, {{"   ", kSeven}, {"This is a sample of the header format ANSI color", CLR_TEXT}}},
          {10, {{"   ", kSeven}, {"scheme and layout", CLR_TEXT}}},
          {11, {{rep(h, 56), s}}}};
}

// Every inside cell of the sample window against the lines: listed text
// from inside column 1 (cut at the frame), everything else a blank in 7.
void expectSample(const std::vector<Line>& lines, const uint8_t* colours) {
  const scr::CellScreen& cs = scr::screen();
  EXPECT_EQ(cs.at(kSampleTop, kSampleLeft).ch, 0xD5);  // box type 3
  EXPECT_EQ(cs.at(kSampleBottom, kSampleRight).ch, 0xBE);
  EXPECT_EQ(cs.at(kSampleTop, kSampleLeft).attr, 0x70);
  EXPECT_EQ(cs.at(kSampleBottom, kSampleRight).attr, 0x70);
  for (int r = 0; r < kInnerRows; ++r) {
    std::string want(kInnerCols, ' ');
    std::vector<uint8_t> attrs(kInnerCols, 0x07);
    for (const Line& l : lines) {
      if (l.row != r) continue;
      int c = 1;
      for (const Piece& p : l.pieces)
        for (char ch : p.text) {
          // This leaves only the current piece, but c stays at the limit, so later pieces add
          // nothing either. In the header, a 39-letter board name starts after 3 + 27 cells and
          // keeps 26 letters.
          if (c >= kInnerCols) break;
          want[static_cast<std::size_t>(c)] = ch;
          // kSeven is -1 and must be tested before it could be used as an index.
          attrs[static_cast<std::size_t>(c)] = p.slot == kSeven ? 0x07 : colours[p.slot];
          ++c;
        }
    }
    for (int c = 0; c < kInnerCols; ++c) {
      const scr::Cell& cell = cs.at(screenRow(r), screenCol(c));
      // The cast matters where char is signed: 0xCD would otherwise compare as -51.
      EXPECT_EQ(cell.ch, static_cast<uint8_t>(want[static_cast<std::size_t>(c)]))
          << "row " << r << " col " << c;
      EXPECT_EQ(cell.attr, attrs[static_cast<std::size_t>(c)]) << "row " << r << " col " << c;
    }
  }
}

struct Layout {
  const char* name;
  void (*show)();
  std::vector<Line> (*lines)();
  // Points into BoardOptions itself, so a value written through it is both what the sample draws
  // and what expectSample expects.
  uint8_t* colours;
  std::vector<int> slots;  // the slots its colour items change
};

// Gives SHOWSIMPLE, which takes arguments, the plain signature that the layouts table needs.
void showSimple() { SHOWSIMPLE(kDate, kTime); }

std::vector<Layout> layouts() {
  return {{"Simple", showSimple, simpleLines, BoardOptions.Simple_Clr, {0, 1, 2, 3, 4, 5}},
          {"Printer paper", SHOWPAPER, paperLines, BoardOptions.Paper_Clr, {0, 1, 2, 3, 4, 5, 6}},
          {"Header", SHOWHEADER, headerLines, BoardOptions.Header_Clr, {0, 1, 2, 3, 4, 5}}};
}

// Copying at most one byte less than the field leaves the cleared last byte as the terminator,
// whatever the length of the name.
void setNames(const char* bbs, const char* sysop) {
  std::memset(BoardOptions.Bbs_Name, 0, sizeof BoardOptions.Bbs_Name);
  std::memset(BoardOptions.Sysop_Name, 0, sizeof BoardOptions.Sysop_Name);
  std::strncpy(BoardOptions.Bbs_Name, bbs, sizeof BoardOptions.Bbs_Name - 1);
  std::strncpy(BoardOptions.Sysop_Name, sysop, sizeof BoardOptions.Sysop_Name - 1);
}

class ColourSample : public ::testing::Test {
 protected:
  void SetUp() override { DEFAULTOPTIONS(); }
  kvtest::TempDir dir;
};

TEST_F(ColourSample, EachLayoutInDefaultColours) {
  struct Names {
    const char* bbs;
    const char* sysop;
  };
  // With empty names the labels stand alone, and the cells after them must be blanks in attribute
  // 7, not in the name's colour.
  const Names names[] = {{"Night Owl BBS", "Ann Example"}, {"", ""}};
  for (const Names& n : names) {
    for (const Layout& l : layouts()) {
      SCOPED_TRACE(std::string(l.name) + " with \"" + n.bbs + "\"");
      HeadlessScreen hs;
      setNames(n.bbs, n.sysop);
      l.show();
      // The lines are built here, after setNames, because they read the names from BoardOptions
      // when called.
      expectSample(l.lines(), l.colours);
      HIDESAMPLE();
      EXPECT_EQ(scr::windowCount(), 0);
    }
  }
}

TEST_F(ColourSample, AChangedSlotColoursOnlyItsPlaces) {
  setNames("Night Owl BBS", "Ann Example");
  for (const Layout& l : layouts()) {
    for (int slot : l.slots) {
      SCOPED_TRACE(std::string(l.name) + " slot " + std::to_string(slot));
      HeadlessScreen hs;
      const uint8_t before = l.colours[slot];
      l.colours[slot] = 0xC5;  // blink bit kept as the screen shows it
      l.show();
      expectSample(l.lines(), l.colours);
      // The slot really is in the sample.
      bool seen = false;
      for (int r = 0; r < kInnerRows; ++r)
        for (int c = 0; c < kInnerCols; ++c)
          seen = seen || scr::screen().at(screenRow(r), screenCol(c)).attr == 0xC5;
      // Expected and drawn colours come from the same array, so a slot used in neither would pass
      // the comparison unnoticed; this catches it.
      EXPECT_TRUE(seen);
      HIDESAMPLE();
      // Put back so that the next round differs from the defaults in one slot only.
      l.colours[slot] = before;
    }
  }
}

TEST_F(ColourSample, LongNamesAreCutAtTheFrame) {
  // These lengths run past the frame in places: in the simple sample, 26 + 39 and 30 + 29 cells
  // both exceed the 56 available.
  const std::string bbs(39, 'B'), sysop(29, 'S');
  setNames(bbs.c_str(), sysop.c_str());
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    HeadlessScreen hs;
    l.show();
    expectSample(l.lines(), l.colours);
    // The frame is untouched.
    for (int r = kSampleTop + 1; r < kSampleBottom; ++r)
      EXPECT_EQ(scr::screen().at(r, kSampleRight).attr, 0x70);
    HIDESAMPLE();
  }
}

TEST_F(ColourSample, NamesWithoutTerminatorStopAtTheirField) {
  // Filling the whole field leaves no zero byte, so only the field's size can end the name.
  std::memset(BoardOptions.Bbs_Name, 'X', sizeof BoardOptions.Bbs_Name);
  std::memset(BoardOptions.Sysop_Name, 'Y', sizeof BoardOptions.Sysop_Name);
  HeadlessScreen hs;
  SHOWHEADER();
  // 3 + 23 + 30 = 56 cells: the whole SysOp field, then the frame.
  expectSample(headerLines(), BoardOptions.Header_Clr);
  EXPECT_EQ(scr::screen().at(screenRow(6), screenCol(3 + 23 + 29)).ch, 'Y');
  HIDESAMPLE();
}

TEST_F(ColourSample, SamplesStackAndCloseLastFirst) {
  HeadlessScreen hs;
  // Placed under where the samples open, to show at the end that closing them brings back both the
  // text and its colour.
  scr::screen().putText(screenRow(4), screenCol(10), "menu screen", 0x1F);
  showSimple();
  SHOWPAPER();
  expectSample(paperLines(), BoardOptions.Paper_Clr);
  // Closes the paper sample alone; the simple one below must reappear whole, with its frame.
  HIDESAMPLE();
  expectSample(simpleLines(), BoardOptions.Simple_Clr);
  HIDESAMPLE();
  EXPECT_EQ(scr::windowCount(), 0);
  EXPECT_EQ(kvtest::textAt(screenRow(4), screenCol(10), 11), "menu screen");
  EXPECT_EQ(kvtest::attrAt(screenRow(4), screenCol(10)), 0x1F);
}

TEST_F(ColourSample, HideWithoutASampleLeavesOtherWindows) {
  HeadlessScreen hs;
  scr::WindowLayout ws;
  ws.rect = {2, 2, 6, 20};
  ASSERT_EQ(scr::openWindow(ws), 0);
  // The open window was not made by a sample call, so hiding must not simply close whichever
  // window is on top.
  HIDESAMPLE();
  EXPECT_EQ(scr::windowCount(), 1);
  // The test opened this window itself, so it closes it rather than leaving it for later tests.
  scr::closeWindow();
}

}  // namespace
