/*
 * Checks, cell by cell, the picture of coloured characters that is decoded from a bulletin in one
 * of five dialects, picked by the letters A, P, W, R and S. One table of cases feeds two tests,
 * which decode each entry first whole and then a byte at a time, so a new entry is covered by
 * both. The other tests build their own input for the background digits, the number of rows, the
 * row cap and the stop on endless erasing. Two small helpers read cells and treat a row the
 * picture lacks as blank, light grey on black.
 */
#include "export/layouts/bulletin_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Glyph bytes are copied unchanged, so box characters and control glyphs compare as raw bytes.
std::string rowText(const BulletinPicture& pic, size_t row) {
  std::string out;
  // A picture ends at the last row written to, so a row past its end reads as a full line of
  // blanks and a case can still take a substring of it.
  if (row >= pic.rows.size()) return std::string(kBulletinCols, ' ');
  for (const BulletinCell& c : pic.rows[row]) out += static_cast<char>(c.glyph);
  return out;
}

// Only the row is checked against the picture. The column must lie inside the row, so a case whose
// text runs past the last column would index out of range here.
uint8_t attrAt(const BulletinPicture& pic, size_t row, size_t col) {
  return row < pic.rows.size() ? pic.rows[row][col].attr : 0x07;
}

// "^" stands for byte 1 (Ctrl-A), so that a letter after it is never read
// as part of a hexadecimal escape.
std::string ctrlA(std::string text) {
  // Every caret is replaced, so text passed through here cannot hold a literal one.
  for (char& c : text)
    if (c == '^') c = '\x01';
  return text;
}

// One input and the one stretch of cells it is judged by. Cells outside that stretch are not
// compared, which is why some inputs appear twice with different positions, as the erasing cases
// do.
struct Case {
  const char* name;
  char codes;
  std::string bytes;
  size_t row, col;   // where `text` must stand
  std::string text;
  uint8_t attr;      // the attribute of every cell of `text`
};

// An attribute holds the foreground in its low four bits, the background in the next three and
// blink in the top bit. ANSI numbers colours in another order than the attribute: 33 is ANSI
// colour 3, which is 6 here, bold adds 8 to make 0x0E, and 44 is ANSI 4, which is 1 here, so the
// cell is 0x1E. With blink and a black background it is 0x8E. Reverse swaps the two colours, so
// red on blue, 0x14, becomes 0x41.
const Case kCases[] = {
    // ANSI colour.
    {"plain text", 'A', "Hi", 0, 0, "Hi", 0x07},
    {"export's yellow on blue", 'A', "\x1b[0;1;33;44mX", 0, 0, "X", 0x1E},
    {"export's blinking yellow", 'A', "\x1b[0;1;5;33;40mX", 0, 0, "X", 0x8E},
    {"dark grey as ANSI writes it is light grey", 'A', "\x1b[0;37;40mX", 0, 0, "X", 0x07},
    {"reset", 'A', "\x1b[0;1;37;44m\x1b[0mX", 0, 0, "X", 0x07},
    {"empty SGR resets", 'A', "\x1b[1;31m\x1b[mX", 0, 0, "X", 0x07},
    {"bold kept by a later colour", 'A', "\x1b[1m\x1b[34mX", 0, 0, "X", 0x09},
    {"bold and blink off", 'A', "\x1b[1;5;32m\x1b[22;25mX", 0, 0, "X", 0x02},
    {"reverse", 'A', "\x1b[0;31;44m\x1b[7mX", 0, 0, "X", 0x41},
    {"reverse off", 'A', "\x1b[0;31;44;7m\x1b[27mX", 0, 0, "X", 0x14},
    {"bright colours", 'A', "\x1b[92;104mX", 0, 0, "X", 0x1A},
    {"default colours", 'A', "\x1b[1;31;44m\x1b[39;49mX", 0, 0, "X", 0x0F},
    {"256 colours skipped", 'A', "\x1b[38;5;200;1mX", 0, 0, "X", 0x0F},
    {"true colour skipped", 'A', "\x1b[48;2;1;2;3;31mX", 0, 0, "X", 0x04},
    // ANSI cursor and erase.
    {"cursor forward", 'A', "A\x1b[5CB", 0, 0, "A     B", 0x07},
    {"cursor forward stops at the edge", 'A', "\x1b[200CZ", 0, 79, "Z", 0x07},
    {"cursor back", 'A', "ABC\x1b[2DX", 0, 0, "AXC", 0x07},
    {"cursor position", 'A', "\x1b[3;5HX", 2, 4, "X", 0x07},
    {"cursor position inside the screen", 'A', "\x1b[99;99HX", 24, 79, "X", 0x07},
    {"cursor position default", 'A', "ab\r\n\x1b[HX", 0, 0, "Xb", 0x07},
    {"cursor up stops at the top", 'A', "A\r\n\x1b[5AX", 0, 0, "X", 0x07},
    {"cursor down", 'A', "A\x1b[2BX", 2, 1, "X", 0x07},
    {"next line", 'A', "AB\x1b[2EX", 2, 0, "X", 0x07},
    {"previous line", 'A', "A\r\n\r\nBC\x1b[FX", 1, 0, "X", 0x07},
    {"to column", 'A', "ABCDEF\x1b[3GX", 0, 0, "ABXDEF", 0x07},
    {"to line", 'A', "A\x1b[4dX", 3, 1, "X", 0x07},
    {"erase characters", 'A', "ABCDEF\x1b[5D\x1b[2X", 0, 0, "A  DEF", 0x07},
    {"save and restore", 'A', "AB\x1b[sCD\x1b[uX", 0, 0, "ABXD", 0x07},
    {"erase to line end", 'A', "ABCDE\x1b[3D\x1b[44m\x1b[K", 0, 0, "AB", 0x07},
    {"erased cells take the colour", 'A', "ABCDE\x1b[3D\x1b[44m\x1b[K", 0, 2, std::string(78, ' '), 0x17},
    {"erase to line start", 'A', "ABCDE\x1b[2D\x1b[1K", 0, 0, "    E", 0x07},
    {"erase whole line", 'A', "ABC\x1b[2K", 0, 0, "   ", 0x07},
    {"erase below", 'A', "ABC\r\nDEF\x1b[1;2H\x1b[J", 1, 0, "   ", 0x07},
    {"erase below keeps what is before", 'A', "ABC\r\nDEF\x1b[1;2H\x1b[J", 0, 0, "A  ", 0x07},
    {"cleared screen is a new page", 'A', "Old\x1b[2J\x1b[HNew", 1, 0, "New", 0x07},
    {"old page stays", 'A', "Old\x1b[2J\x1b[HNew", 0, 0, "Old", 0x07},
    {"private sequence vanishes", 'A', "\x1b[?25lA", 0, 0, "A", 0x07},
    {"two-byte escape vanishes", 'A', "\x1b" "cA", 0, 0, "A", 0x07},
    {"sequence broken by a control", 'A', "\x1b[1\r\nA", 1, 0, "A", 0x07},
    // Controls and glyphs.
    {"CR returns", 'A', "ABC\rX", 0, 0, "XBC", 0x07},
    {"LF keeps the column", 'A', "AB\nC", 1, 2, "C", 0x07},
    {"CR LF", 'A', "AB\r\nC", 1, 0, "C", 0x07},
    {"81st character wraps", 'A', std::string(80, 'a') + "b", 1, 0, "b", 0x07},
    {"80 characters and CR LF give no blank row", 'A', std::string(80, 'a') + "\r\nc", 1, 0, "c", 0x07},
    {"tab", 'A', "A\tB", 0, 8, "B", 0x07},
    {"tab at the end", 'A', std::string(75, ' ') + "\tB", 0, 79, "B", 0x07},
    {"backspace", 'A', "AB\bX", 0, 0, "AX", 0x07},
    {"bell", 'A', "A\aB", 0, 0, "AB", 0x07},
    {"end of DOS text", 'A', "A\x1a" "B", 0, 0, "A ", 0x07},
    {"other controls are glyphs", 'A', "\x01\x02\x0c", 0, 0, "\x01\x02\x0c", 0x07},
    {"box characters", 'A', "\xC9\xCD\xBB", 0, 0, "\xC9\xCD\xBB", 0x07},
    // PCBoard.
    {"@X code", 'P', "@X1EA", 0, 0, "A", 0x1E},
    {"@X code in lower case", 'P', "@x8ea", 0, 0, "a", 0x8E},
    {"@X00 and @XFF around an item", 'P', "@X00@X1EA@XFFB", 0, 1, "B", 0x07},
    {"@XFF restores the colour before @X00", 'P', "@X4F@X00@X1EA@XFFB", 0, 1, "B", 0x4F},
    {"@X00 keeps the colour", 'P', "@X4F@X00A", 0, 0, "A", 0x4F},
    {"@X with no hex digits is text", 'P', "@XG1A", 0, 0, "@XG1A", 0x07},
    {"@ before a code", 'P', "@@X1EA", 0, 0, "@", 0x07},
    {"code after a lone @", 'P', "@@X1EA", 0, 1, "A", 0x1E},
    {"cut short at the end", 'P', "A@X1", 0, 0, "A@X1", 0x07},
    {"@X in an ANSI bulletin is text", 'A', "@X1EA", 0, 0, "@X1EA", 0x07},
    // Wildcat.
    {"@..@ code", 'W', "@1E@A", 0, 0, "A", 0x1E},
    {"@..@ blink", 'W', "@8E@A", 0, 0, "A", 0x8E},
    {"@..@ unclosed is text", 'W', "@1EA", 0, 0, "@1EA", 0x07},
    {"@..@ cut short", 'W', "@1E", 0, 0, "@1E", 0x07},
    {"mail address", 'W', "a@b.c", 0, 0, "a@b.c", 0x07},
    // Pipe codes.
    {"pipe yellow on blue", 'R', "|14|17A", 0, 0, "A", 0x1E},
    {"pipe blink background", 'R', "|14|24A", 0, 0, "A", 0x8E},
    {"pipe reset", 'R', "|14|24|07|16A", 0, 0, "A", 0x07},
    {"pipe white on grey, blinking", 'R', "|15|31A", 0, 0, "A", 0xFF},
    {"pipe foreground keeps the background", 'R', "|17|04A", 0, 0, "A", 0x14},
    {"pipe number above 31 is text", 'R', "|45A", 0, 0, "|45A", 0x07},
    {"pipe one digit is text", 'R', "|1A", 0, 0, "|1A", 0x07},
    {"pipe cut short", 'R', "A|", 0, 0, "A|", 0x07},
    {"pipe before a code", 'R', "||14A", 0, 0, "|", 0x07},
    {"pipe code after a lone pipe", 'R', "||14A", 0, 1, "A", 0x0E},
    // Ctrl-A codes.
    {"Ctrl-A yellow on blue", 'S', ctrlA("^N^H^Y^4A"), 0, 0, "A", 0x1E},
    {"Ctrl-A blinking yellow", 'S', ctrlA("^N^H^I^Y^0A"), 0, 0, "A", 0x8E},
    {"Ctrl-A normal", 'S', ctrlA("^H^I^R^4^NA"), 0, 0, "A", 0x07},
    {"Ctrl-A lower case", 'S', ctrlA("^h^yA"), 0, 0, "A", 0x0E},
    {"Ctrl-A every background digit", 'S', ctrlA("^1A^2B^3C^5D^6E^7F"), 0, 0, "A", 0x47},
    {"Ctrl-A digit 6 is cyan", 'S', ctrlA("^6A"), 0, 0, "A", 0x37},
    {"Ctrl-A other letters vanish", 'S', ctrlA("^ZA"), 0, 0, "A", 0x07},
    {"Ctrl-A cut short", 'S', ctrlA("A^"), 0, 0, "A ", 0x07},
    {"Ctrl-A L is a new page", 'S', ctrlA("Old^LNew"), 1, 0, "New", 0x07},
    {"byte 1 in another dialect is a glyph", 'R', "\x01", 0, 0, "\x01", 0x07},
};

TEST(BulletinDecode, CellsOfEachCase) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BulletinPicture pic = DECODEBULLETIN(c.bytes, c.codes);
    // The substring is clipped at the end of the row, so expected text that would run past the
    // edge fails as a mismatch in length.
    EXPECT_EQ(rowText(pic, c.row).substr(c.col, c.text.size()), c.text);
    // Each cell is checked by itself, so a colour that changes partway through the text is
    // reported with its column.
    for (size_t i = 0; i < c.text.size(); ++i)
      EXPECT_EQ(attrAt(pic, c.row, c.col + i), c.attr) << "cell " << c.col + i;
    // Every entry of the table must stay within the default row limit, or it fails here even when
    // its cells are right.
    EXPECT_FALSE(pic.cut);
  }
}

// The background digits of Ctrl-A codes run in ANSI order.
TEST(BulletinDecode, CtrlABackgroundsInAnsiOrder) {
  // The digits are arranged so that column n should get background n. Digit 4, ANSI blue, stands
  // in column 1 and must give 0x17, while digit 1, ANSI red, stands in column 4 and must give
  // 0x47.
  const BulletinPicture pic = DECODEBULLETIN(ctrlA("^0a^4b^2c^6d^1e^5f^3g^7h"), 'S');
  for (int pc = 0; pc < 8; ++pc)
    EXPECT_EQ(attrAt(pic, 0, static_cast<size_t>(pc)), 0x07 | pc << 4) << pc;
}

// Codes get split at every possible place here, so the decoder has to carry a half-read sequence
// from one feed to the next.
TEST(BulletinDecode, PiecesOfAnySizeGiveTheSamePicture) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BulletinPicture whole = DECODEBULLETIN(c.bytes, c.codes);
    BulletinDecoder bytewise(c.codes);
    // The view covers a loop variable that is gone after this iteration, so the decoder has to
    // take the byte in before feed returns.
    for (char b : c.bytes) bytewise.feed(std::string_view(&b, 1));
    // A code cut short, such as "A@X1", can only be settled once no more bytes will come, so the
    // picture is taken from finish after the last feed.
    const BulletinPicture pieces = bytewise.finish();
    EXPECT_EQ(pieces.rows, whole.rows);
  }
}

TEST(BulletinDecode, RowsEndAtTheLastOneWrittenTo) {
  // Line ends move the cursor without writing, so the three trailing ones add no rows.
  EXPECT_EQ(DECODEBULLETIN("A\r\n\r\n\r\n", 'A').rows.size(), 1u);
  // The blank row between A and B is kept, because a later row is written to: A, blank and B make
  // three.
  EXPECT_EQ(DECODEBULLETIN("A\r\n\r\nB", 'A').rows.size(), 3u);
  EXPECT_TRUE(DECODEBULLETIN("", 'A').rows.empty());
}

TEST(BulletinDecode, RowCapKeepsTheFirstRows) {
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += "line " + std::to_string(i) + "\r\n";
  // The tenth line end puts the cursor on an eleventh row, but nothing is written there, so
  // exactly ten lines fit a cap of ten uncut.
  const BulletinPicture exact = DECODEBULLETIN(lines, 'A', 10);
  EXPECT_EQ(exact.rows.size(), 10u);
  EXPECT_FALSE(exact.cut);

  // One more line writes to the eleventh row, which must be dropped and reported as cut.
  const BulletinPicture more = DECODEBULLETIN(lines + "line 10\r\n", 'A', 10);
  EXPECT_EQ(more.rows.size(), 10u);
  EXPECT_TRUE(more.cut);
  EXPECT_EQ(rowText(more, 9).substr(0, 6), "line 9");

  // One giant line wraps into rows until the cap.
  const BulletinPicture giant = DECODEBULLETIN(std::string(80 * 50, 'x'), 'A', 10);
  // The 4000 characters would fill 50 rows of 80, of which the first ten remain.
  EXPECT_EQ(giant.rows.size(), 10u);
  EXPECT_TRUE(giant.cut);
  // A cursor sent below the cap stops the picture as well.
  const BulletinPicture down = DECODEBULLETIN("\x1b[20BX", 'A', 10);
  // The number of rows left by a jump past the cap is not fixed, only that it stays within the cap
  // and that the cut is reported.
  EXPECT_LE(down.rows.size(), 10u);
  EXPECT_TRUE(down.cut);
}

TEST(BulletinDecode, EndlessErasingStops) {
  // A background is set first, so that each erase has coloured cells to fill.
  std::string erases = "\x1b[44m";
  for (int i = 0; i < 25; ++i) erases += std::string(80, 'x');
  // The 2000 characters fill 25 rows exactly, and the cursor goes home before another character
  // could wrap onto a 26th.
  erases += "\x1b[H";
  std::string many;
  // Each of these short sequences erases from the cursor to the end of the screen, 2000 cells, so
  // 40000 of them would ask for 80 million cell writes from a small input.
  for (int i = 0; i < 40000; ++i) many += "\x1b[J";
  const BulletinPicture pic = DECODEBULLETIN(erases + many, 'A');
  // The cut shows that decoding gave up early, although the row count never passed one screen.
  EXPECT_TRUE(pic.cut);
  EXPECT_EQ(pic.rows.size(), 25u);
}

}  // namespace
