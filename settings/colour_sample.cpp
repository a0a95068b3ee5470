/*
 * Draws a mock bulletin in a sample window for each of the three layouts, reading the colours from
 * BoardOptions at the moment of drawing. A show pushes one entry on openSamples, whether or not
 * its window opened, and HIDESAMPLE pops one, so shows and hides must be paired. Simple and Header
 * rows go through a helper that cuts at the frame; Paper rows are written uncut and rely on their
 * texts having the exact width.
 */
#include "settings/colour_sample.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "look/scheme.h"
#include "screen/core/errors.h"
#include "screen/core/window.h"
#include "settings/options.h"

namespace {

// Handles of the open samples, last opened last; 0 for a show whose window
// did not open.
std::vector<int> openSamples;

// A stretch of text in one colour; a row is a list of these laid end to end.
struct Piece {
  std::string text;
  uint8_t attr;
};

// Writes the pieces one after another from inside column 1, cutting at the
// window's right edge.
void line(int row, std::initializer_list<Piece> pieces) {
  // Needs an open window, which the shows ensure by returning early when openSample fails.
  const scr::WindowInfo* win = scr::currentWindow();
  int col = 1;
  for (const Piece& p : pieces) {
    // With 57 columns inside the frame, a piece at column 1 has room for 56 characters.
    const int room = win->innerCols - col;
    if (room <= 0) return;
    std::string text = p.text;
    if (static_cast<int>(text.size()) > room) text.resize(static_cast<std::size_t>(room));
    if (!text.empty()) scr::writeAt(row, col, text, p.attr);
    col += static_cast<int>(text.size());
  }
}

// A name field of the record: up to its terminator, never past its size.
std::string field(const char* s, std::size_t size) { return std::string(s, strnlen(s, size)); }

// A run of double horizontals between two end pieces (either may be 0).
std::string run(uint8_t first, int n, uint8_t last) {
  // n counts the horizontals alone: run(0xC9, 21, 0xBB) is 23 characters long.
  std::string s;
  if (first) s += static_cast<char>(first);
  s.append(static_cast<std::size_t>(n), '\xCD');
  if (last) s += static_cast<char>(last);
  return s;
}

// Opens the sample window; false when it cannot (nothing is drawn then).
bool openSample() {
  scr::WindowLayout ws;
  ws.rect = {kSampleTop, kSampleLeft, kSampleBottom, kSampleRight};
  ws.box = scheme::sampleBox;
  ws.border = scheme::sampleBorder;
  ws.attr = 0x07;
  int handle = 0;
  if (scr::openWindow(ws, &handle) != scr::kOk) handle = 0;
  // Pushed even when it is 0, so that the hide paired with a failed show takes this entry and not
  // that of an earlier sample.
  openSamples.push_back(handle);
  return handle != 0;
}

}  // namespace

void SHOWSIMPLE(std::string_view dateText, std::string_view timeText) {
  if (!openSample()) return;
  const uint8_t* c = BoardOptions.Simple_Clr;
  const uint8_t text = c[CLR_TEXT];
  // The label takes 26 of the 56 columns, so a 39-character board name shows only its first 30.
  line(1, {{"Bulletin Board News from: ", text},
           {field(BoardOptions.Bbs_Name, sizeof BoardOptions.Bbs_Name), c[CLR_BBS_NAME]}});
  // In the bulletin's own words (export/layouts/simple_item).
  line(2, {{"Brought to you by your SysOp: ", text},
           {field(BoardOptions.Sysop_Name, sizeof BoardOptions.Sysop_Name), c[CLR_SYSOP_NAME]}});
  line(3, {{"at ", text},
           {std::string(timeText) + " ", c[CLR_DATE_TIME]},
           {"on ", text},
           {std::string(dateText), c[CLR_DATE_TIME]}});
  line(5, {{"Subject: ", text}, {"Simple News Colors", c[CLR_NEWS_TITLE]}});
  line(7, {{"This is a sample of what your simple news", text}});
  line(8, {{"format will look like in ANSI colors", text}});
  line(9, {{std::string(36, '='), c[CLR_SEPARATOR]}});
}

void SHOWPAPER() {
  if (!openSample()) return;
  const uint8_t* c = BoardOptions.Paper_Clr;
  const uint8_t edges = c[CLR_PAPER_EDGES], t1 = c[CLR_PAPER_TEXT1], t2 = c[CLR_PAPER_TEXT2];
  // Each edge is 8 characters, so a middle of 40 fills the row: 8 + 40 + 8 = 56.
  const std::string left = "\xB3  O  | ", right = " |  O  \xB3";
  auto row = [&](int r, std::initializer_list<Piece> middle) {
    std::vector<Piece> all{{left, edges}};
    all.insert(all.end(), middle);
    all.push_back({right, edges});
    int col = 1;
    for (const Piece& p : all) {
      scr::writeAt(r, col, p.text, p.attr);
      col += static_cast<int>(p.text.size());
    }
  };
  const std::string blank(40, ' ');
  row(1, {{blank, t1}});
  // The filler makes up the 40 columns: 15 for the date, 17 blanks, 8 for the time. A changed text
  // needs its filler changed too, or the right edge moves.
  row(2, {{"August 25, 1991", c[CLR_DATE_TIME]}, {std::string(17, ' '), t1},
          {"18:43:31", c[CLR_DATE_TIME]}});
  row(3, {{"Bulletin Board News from: ", t1}, {"Your BBS", c[CLR_BBS_NAME]},
          {std::string(6, ' '), t1}});
  // The two text colours alternate in bands of three rows: 1-3 in the first, 4-6 in the second,
  // and so on.
  row(4, {{"Brought to you by your sysop: ", t2}, {"Your Name", c[CLR_SYSOP_NAME]}, {" ", t2}});
  row(5, {{blank, t2}});
  row(6, {{std::string(9, ' '), t2}, {"Printer Paper News Colors", c[CLR_NEWS_TITLE]},
          {std::string(6, ' '), t2}});
  row(7, {{blank, t1}});
  row(8, {{"This is a sample of the printer paper   ", t1}});
  row(9, {{"news format in ANSI colors.             ", t1}});
  row(10, {{blank, t2}});
  row(11, {{std::string(40, '-'), t2}});
}

void SHOWHEADER() {
  if (!openSample()) return;
  const uint8_t* c = BoardOptions.Header_Clr;
  const uint8_t sep = c[CLR_SEPARATOR], text = c[CLR_TEXT], dt = c[CLR_DATE_TIME];
  const std::string indent = "   ";
  line(1, {{indent, 0x07},
           {run(0xC9, 21, 0xBB), sep},
           {std::string(11, ' '), 0x07},
           {run(0xC9, 13, 0xBB), sep}});
  // This row joins the boxes above and below by column: its first run ends at column 4 under the
  // left corner, and the middle run spans columns 26 to 38, from one box's right side to the next
  // one's left. The date text must stay 21 characters and the time text 13, the inner widths of
  // the boxes.
  line(2, {{run(0, 3, 0xB9), sep},
           {"  September 10, 1946 ", dt},
           {run(0xCC, 11, 0xB9), sep},
           {" 14:31:54.01 ", dt},
           {run(0xCC, 2, 0), sep}});
  line(3, {{indent, 0x07},
           {run(0xC8, 21, 0xBC), sep},
           {std::string(11, ' '), 0x07},
           {run(0xC8, 13, 0xBC), sep}});
  line(5, {{indent, 0x07}, {"Bulletin Board News from:  ", text},
           {field(BoardOptions.Bbs_Name, sizeof BoardOptions.Bbs_Name), c[CLR_BBS_NAME]}});
  line(6, {{indent, 0x07}, {"Issued by: Your SysOp, ", text},
           {field(BoardOptions.Sysop_Name, sizeof BoardOptions.Sysop_Name), c[CLR_SYSOP_NAME]}});
  line(7, {{indent, 0x07}, {"Concerning: ", text}, {"Header News Sample", c[CLR_NEWS_TITLE]}});
  line(9, {{indent, 0x07}, {"This is a sample of the header format ANSI color", text}});
  line(10, {{indent, 0x07}, {"scheme and layout", text}});
  line(11, {{run(0, 56, 0), sep}});
}

void HIDESAMPLE() {
  if (openSamples.empty()) return;
  const int handle = openSamples.back();
  openSamples.pop_back();
  // A 0 stands for a show that drew nothing, so there is no window to close.
  if (handle != 0) scr::closeWindowsTo(handle);
}
