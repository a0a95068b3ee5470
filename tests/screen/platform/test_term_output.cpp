// The frame differ: the bytes it produces, played into a small model of an
// xterm-like terminal, must leave exactly the next frame on the display; a
// changed cell costs at most one cursor move, one attribute change and its
// glyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/platform/cell_screen.h"
#include "screen/platform/term_output.h"
#include "text/cp437.h"

namespace {

using scr::CellScreen;

// What the model terminal shows in one cell.
struct Shown {
  std::string glyph = " ";
  int fg = -1, bg = -1;  // ANSI 0-15, -1 default
  bool bold = false, blink = false, reverse = false;
};

struct Tokens {
  // `other` collects what is neither a move, a colour nor a glyph: private modes, cursor shape,
  // clearing and the bell.
  int moves = 0, sgrs = 0, glyphs = 0, other = 0;
};

// Plays bytes into an 80-column terminal of `rows` rows.
class ModelTerminal {
 public:
  explicit ModelTerminal(int rows) : rows_(rows), grid_(rows * 80) {}

  // Returns the counts for this call only, while grid, cursor and colours carry over, so frames
  // can be played one after another as on a real display. A sequence must be whole within one
  // call, as no parser state is kept between calls.
  Tokens play(const std::string& s) {
    Tokens t;
    std::size_t i = 0;
    while (i < s.size()) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b == 0x1B) {
        EXPECT_LT(i + 1, s.size());
        EXPECT_EQ(s[i + 1], '[') << "only CSI expected";
        std::size_t j = i + 2;
        std::string params;
        // The space is accepted because the cursor shape sequence has one before its final byte:
        // ESC [ 2 space q gives the parameters "2 " and the final q.
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?' || s[j] == ' '))
          params += s[j++];
        const char fin = s[j];
        csi(params, fin, t);
        i = j + 1;
      } else if (b == '\r') {
        col_ = 0;
        wrap_ = false;
        ++t.moves;
        ++i;
        if (i < s.size() && s[i] == '\n') {  // CR LF: one move to the next line
          if (row_ < rows_ - 1) ++row_;
          ++i;
        }
      } else if (b == '\n') {
        // A bare line feed keeps the column. On the bottom row the cursor stays where it is; the
        // model does not scroll.
        if (row_ < rows_ - 1) ++row_;
        wrap_ = false;
        ++t.moves;
        ++i;
      } else if (b == '\a') {
        ++t.other;
        ++i;
      } else {
        EXPECT_GE(b, 0x20) << "raw control byte sent";
        // The lead byte tells the length of the UTF-8 character, for example 0xE2 means three
        // bytes, so that one glyph counts once and fills one cell.
        std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        put(s.substr(i, len));
        ++t.glyphs;
        i += len;
      }
    }
    return t;
  }

  const Shown& at(int r, int c) const { return grid_[r * 80 + c]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursorVisible() const { return visible_; }

 private:
  // A missing number becomes -1: an empty string gives {-1} and "5;" gives {5, -1}. csi() replaces
  // it by the default of the sequence, and sgr() takes it as a reset.
  std::vector<int> nums(const std::string& p) {
    std::vector<int> v;
    int cur = -1;
    for (char c : p) {
      if (c >= '0' && c <= '9') {
        cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      } else if (c == ';') {
        v.push_back(cur);
        cur = -1;
      }
    }
    v.push_back(cur);
    return v;
  }

  void csi(const std::string& p, char fin, Tokens& t) {
    if (!p.empty() && p[0] == '?') {
      ++t.other;
      if (p + fin == "?25l") visible_ = false;
      if (p + fin == "?25h") visible_ = true;
      return;
    }
    if (fin == 'q') {
      ++t.other;
      return;
    }
    std::vector<int> n = nums(p);
    // Missing and zero parameters both fall back to the default, so ESC [ H goes to the top left
    // and ESC [ C moves one column.
    auto arg = [&](std::size_t k, int def) { return k < n.size() && n[k] > 0 ? n[k] : def; };
    // This holds for colour changes too: after a glyph in column 79, a colour change followed by
    // another glyph overwrites column 79 instead of going on to the next row.
    wrap_ = false;
    switch (fin) {
      case 'H':
        row_ = arg(0, 1) - 1;
        col_ = arg(1, 1) - 1;
        ++t.moves;
        break;
      case 'A': row_ -= arg(0, 1); ++t.moves; break;
      case 'B': row_ += arg(0, 1); ++t.moves; break;
      case 'C': col_ += arg(0, 1); ++t.moves; break;
      case 'D': col_ -= arg(0, 1); ++t.moves; break;
      case 'J':
        // Blanks the whole grid in default colours whatever the parameter says, and leaves the
        // cursor in place.
        for (Shown& s : grid_) s = Shown{};
        ++t.other;
        break;
      case 'm':
        sgr(n);
        ++t.sgrs;
        break;
      default: ADD_FAILURE() << "unexpected CSI final " << fin;
    }
    // Moves are not clamped at the edges as a terminal would do it; a differ that relies on
    // clamping fails here.
    EXPECT_TRUE(row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < 80) << row_ << "," << col_;
  }

  // Parameters act from left to right, so the leading 0 in 0;1;37;44 clears the old look before
  // bold, foreground 7 and background 4 are set. The bright foregrounds 90-97 are stored as 8-15.
  void sgr(const std::vector<int>& n) {
    for (int v : n) {
      if (v <= 0) cur_ = Shown{};
      else if (v == 1) cur_.bold = true;
      else if (v == 22) cur_.bold = false;
      else if (v == 5) cur_.blink = true;
      else if (v == 25) cur_.blink = false;
      else if (v == 7) cur_.reverse = true;
      else if (v == 27) cur_.reverse = false;
      else if (v >= 30 && v <= 37) cur_.fg = v - 30;
      else if (v >= 90 && v <= 97) cur_.fg = v - 90 + 8;
      else if (v >= 40 && v <= 47) cur_.bg = v - 40;
      else ADD_FAILURE() << "unexpected SGR " << v;
    }
  }

  void put(const std::string& glyph) {
    if (wrap_) {
      col_ = 0;
      if (row_ < rows_ - 1) ++row_;
      wrap_ = false;
    }
    Shown s = cur_;
    s.glyph = glyph;
    grid_[row_ * 80 + col_] = s;
    // The wrap is put off: after column 79 the cursor stays there, and only the next glyph moves
    // to the following row. Because of this the bottom right cell can be written without
    // disturbing anything else.
    if (col_ == 79) wrap_ = true;
    else ++col_;
  }

  int rows_;
  std::vector<Shown> grid_;
  int row_ = 0, col_ = 0;
  bool wrap_ = false, visible_ = true;
  Shown cur_;
};

// PC colours have blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits swap:
// PC 4, red, is ANSI 1. The table is written out here so that the check does not lean on
// scr::ansiColour().
const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The display must show this frame's glyphs in its colours.
void expectShows(const ModelTerminal& term, const CellScreen& frame, const scr::OutputStyle& style) {
  for (int r = 0; r < frame.rows(); ++r)
    for (int c = 0; c < 80; ++c) {
      const scr::Cell& cell = frame.at(r, c);
      const Shown& s = term.at(r, c);
      std::string glyph;
      cp437::appendUtf8(glyph, cell.ch);
      // A failed ASSERT leaves only this function, at the first wrong cell; the calling test goes
      // on.
      ASSERT_EQ(s.glyph, glyph) << r << "," << c;
      const int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
      ASSERT_EQ(s.blink, (cell.attr & 0x80) != 0) << r << "," << c;
      if (style.colour) {
        int shownFg = s.fg;
        // Without bright colours the intensity travels as bold. For 0x4E the terminal holds
        // foreground 3 and bold, 3 + 8 = 11, which equals 8 plus the ANSI number 3 of PC colour 6.
        if (!style.brightColours && s.bold) shownFg += 8;
        ASSERT_EQ(shownFg, (fg & 8) + kPcToAnsi[fg & 7]) << r << "," << c;
        ASSERT_EQ(s.bg, kPcToAnsi[bg]) << r << "," << c;
      } else {
        // Without colour no foreground may ever have been set, and any background other than black
        // must show as reverse video.
        ASSERT_EQ(s.fg, -1);
        ASSERT_EQ(s.reverse, bg != 0) << r << "," << c;
        ASSERT_EQ(s.bold, (fg & 8) != 0) << r << "," << c;
      }
    }
}

CellScreen sampleScreen() {
  CellScreen s(25);
  s.fill(' ', 0x17);
  for (int c = 0; c < 80; ++c) s.put(0, c, c == 0 ? 0xD5 : c == 79 ? 0xB8 : 0xCD, 0x71);
  s.putText(1, 2, "File      Create    Edit    Export", 0x1F);
  // 0x01, 0x7F and 0x9B are glyphs in CP437 but control codes to a terminal, so they have to go
  // out as the UTF-8 of their glyphs; play() rejects raw bytes below 0x20.
  s.putText(12, 20, "Korvelan \x01\x7f\x9b", 0x4E);
  s.put(24, 79, 0xDB, 0x8E);
  s.put(5, 79, 'x', 0x70);
  s.setCursorVisible(false);
  return s;
}

TEST(TermOutput, FullFrameThenChangesLeaveTheNextFrame) {
  struct Edit {
    const char* what;
    void (*apply)(CellScreen&);
  } edits[] = {
      {"nothing", [](CellScreen&) {}},
      {"one glyph", [](CellScreen& s) { s.put(10, 10, 'Q', 0x17); }},
      {"one colour", [](CellScreen& s) { s.setAttr(1, 2, 0x4E); }},
      {"last column then next row", [](CellScreen& s) {
         s.put(6, 79, 'a', 0x17);
         s.put(7, 0, 'b', 0x17);
       }},
      {"bottom right", [](CellScreen& s) { s.put(24, 79, 0xB0, 0x07); }},
      {"gap in a row", [](CellScreen& s) {
         s.put(3, 5, 'a', 0x17);
         s.put(3, 7, 'b', 0x17);
         s.put(3, 60, 'c', 0x17);
       }},
      {"backwards on a row", [](CellScreen& s) {
         s.put(8, 40, 'a', 0x1E);
         s.put(9, 3, 'b', 0x1E);
       }},
      {"blink off and on", [](CellScreen& s) {
         s.setAttr(24, 79, 0x0E);
         s.put(20, 20, '*', 0xCF);
       }},
      {"window", [](CellScreen& s) {
         for (int r = 3; r <= 7; ++r)
           for (int c = 1; c <= 15; ++c) s.put(r, c, r == 3 ? 0xCD : ' ', r == 3 ? 0x71 : 0x17);
       }},
      {"same column further down", [](CellScreen& s) {
         s.put(10, 10, 'a', 0x17);
         s.put(12, 11, 'b', 0x17);
         s.put(13, 11, 'c', 0x17);
       }},
      {"cursor above the last change", [](CellScreen& s) {
         s.put(20, 5, 'a', 0x17);
         s.setCursorVisible(true);
         s.setCursor(15, 6);
       }},
      {"whole screen", [](CellScreen& s) { s.fill(0xB1, 0x13); }},
  };
  for (bool colour : {true, false})
    for (bool bright : {true, false}) {
      scr::OutputStyle style;
      style.colour = colour;
      style.brightColours = bright;
      for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.what) + (colour ? " colour" : " mono") + (bright ? " bright" : " bold"));
        CellScreen first = sampleScreen();
        ModelTerminal term(25);
        // Carries over what renderFrame() knows of the terminal between frames. It must stay
        // paired with `term`: every string rendered with it has to be played there, in order, or
        // the next difference starts from a wrong cursor or colour.
        scr::TermState state;
        // Null stands for no previous frame, so everything on the display has to be drawn.
        term.play(scr::renderFrame(nullptr, first, state, style));
        expectShows(term, first, style);
        CellScreen next = first;
        e.apply(next);
        const std::string bytes = scr::renderFrame(&first, next, state, style);
        term.play(bytes);
        expectShows(term, next, style);
        // A hidden cursor may rest anywhere, so its position is checked only when it can be seen.
        if (next.cursorVisible()) {
          EXPECT_EQ(term.row(), next.cursorRow());
          EXPECT_EQ(term.col(), next.cursorCol());
        }
        // Converted to std::string because comparing two char pointers would compare addresses.
        if (std::string(e.what) == "nothing") {
          EXPECT_EQ(bytes, "");
        }
      }
    }
}

TEST(TermOutput, OneChangedCellCostsOneMoveOneColourAndTheGlyph) {
  struct Case {
    int row, col;
    uint8_t attr;
  } cases[] = {{0, 0, 0x17}, {12, 40, 0x17}, {12, 40, 0x4E}, {24, 79, 0x70},
               {5, 78, 0x1F}, {6, 0, 0x8E},  {13, 41, 0x17}, {11, 39, 0x71}};
  // Where the terminal's cursor and colours were left by the previous frame.
  const int starts[][2] = {{12, 40}, {12, 41}, {0, 0}, {24, 0}};
  for (const Case& c : cases)
    for (const auto& st : starts) {
      SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col) + " from " +
                   std::to_string(st[0]) + "," + std::to_string(st[1]));
      scr::OutputStyle style;
      CellScreen first = sampleScreen();
      first.setCursorVisible(true);
      first.setCursor(st[0], st[1]);
      ModelTerminal term(25);
      scr::TermState state;
      term.play(scr::renderFrame(nullptr, first, state, style));
      CellScreen next = first;
      next.setCursorVisible(false);
      // Hiding the cursor is sent as a frame of its own, so its mode sequence does not count
      // against the single change measured below, where `other` must be 0.
      term.play(scr::renderFrame(&first, next, state, style));  // hide only
      CellScreen changed = next;
      changed.put(c.row, c.col, 'Z', c.attr);
      const std::string bytes = scr::renderFrame(&next, changed, state, style);
      const Tokens t = term.play(bytes);
      expectShows(term, changed, style);
      // Writing unchanged cells again stands in for a move when shorter.
      const int extraGlyphs = t.glyphs - 1;
      EXPECT_GE(extraGlyphs, 0);
      // Either one move or a run of rewritten cells may lead to the target, not both.
      EXPECT_LE(t.moves + (extraGlyphs > 0 ? 1 : 0), 1);
      EXPECT_LE(t.sgrs, 1);
      EXPECT_EQ(t.other, 0);
      // The bound is the longest absolute move, 8 bytes, plus the colour sequence and one byte for
      // the Z; a rewritten run must fit into it as well.
      EXPECT_LE(bytes.size(), std::string("\x1b[25;80H").size() +
                                  scr::sgrFor(c.attr, style).size() + 1);
    }
}

TEST(TermOutput, TypingAtTheCursorNeedsNoMove) {
  scr::OutputStyle style;
  CellScreen first = sampleScreen();
  first.setCursorVisible(true);
  first.setCursor(5, 10);
  ModelTerminal term(25);
  scr::TermState state;
  term.play(scr::renderFrame(nullptr, first, state, style));
  EXPECT_EQ(term.row(), 5);
  EXPECT_EQ(term.col(), 10);
  EXPECT_TRUE(term.cursorVisible());
  std::string text = "hello";
  CellScreen prev = first;
  for (std::size_t i = 0; i < text.size(); ++i) {
    CellScreen next = prev;
    next.put(5, 10 + static_cast<int>(i), static_cast<uint8_t>(text[i]), 0x17);
    // The new cursor position is just where the terminal's own cursor lands after the glyph, so no
    // move is needed after it either.
    next.setCursor(5, 11 + static_cast<int>(i));
    const std::string bytes = scr::renderFrame(&prev, next, state, style);
    const Tokens t = term.play(bytes);
    // The first may need the colour; after it only the glyph goes out.
    if (i > 0) {
      // Compares the exact bytes: the colour is already set by the first character and must not be
      // sent again.
      EXPECT_EQ(bytes, std::string(1, text[i]));
    }
    EXPECT_EQ(t.moves, 0);
    EXPECT_EQ(t.glyphs, 1);
    EXPECT_EQ(term.col(), 11 + static_cast<int>(i));
    prev = next;
  }
}

TEST(TermOutput, CursorVisibilityAndShape) {
  scr::OutputStyle style;
  CellScreen a(25);
  a.setCursorVisible(false);
  scr::TermState state;
  ModelTerminal term(25);
  term.play(scr::renderFrame(nullptr, a, state, style));
  EXPECT_FALSE(term.cursorVisible());
  CellScreen b = a;
  b.setCursorVisible(true);
  b.setCursor(3, 7);
  b.setCursorShape(scr::CursorShape::Insert);
  const std::string bytes = scr::renderFrame(&a, b, state, style);
  term.play(bytes);
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_EQ(term.row(), 3);
  EXPECT_EQ(term.col(), 7);
  EXPECT_NE(bytes.find("\x1b[2 q"), std::string::npos);
  // Same frame again: nothing to send.
  EXPECT_EQ(scr::renderFrame(&b, b, state, style), "");
}

TEST(TermOutput, ColourNumbersAndAttributes) {
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(scr::ansiColour(pc), expected[pc]);
  scr::OutputStyle style;
  struct Case {
    uint8_t attr;
    const char* bright;
    const char* bold;
  } cases[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0;37;40m"},
      {0x1F, "\x1b[0;97;44m", "\x1b[0;1;37;44m"},
      {0x4E, "\x1b[0;93;41m", "\x1b[0;1;33;41m"},
      {0x71, "\x1b[0;34;47m", "\x1b[0;34;47m"},
      {0x8C, "\x1b[0;91;40;5m", "\x1b[0;1;31;40;5m"},
  };
  // Every sequence starts with 0, so nothing from the previous cell's look remains. 0x8C is
  // foreground 12, ANSI 1 and bright, on black with blink: 91, or 1 and 31 where bold stands for
  // bright, then 40 and 5.
  for (const Case& c : cases) {
    style.brightColours = true;
    EXPECT_EQ(scr::sgrFor(c.attr, style), c.bright);
    style.brightColours = false;
    EXPECT_EQ(scr::sgrFor(c.attr, style), c.bold);
  }
  // Without colours only the looks of mono-mapped attributes remain.
  struct MonoCase {
    uint8_t attr;
    const char* sgr;
  } mono[] = {{0x07, "\x1b[0m"}, {0x0F, "\x1b[0;1m"}, {0x70, "\x1b[0;7m"},
              {0x7F, "\x1b[0;1;7m"}, {0x87, "\x1b[0;5m"}};
  style.colour = false;
  for (const MonoCase& c : mono) EXPECT_EQ(scr::sgrFor(c.attr, style), c.sgr);
}

}  // namespace
