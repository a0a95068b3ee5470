// A bulletin's bytes as a caller's 80-column terminal shows them: rows of
// 80 cells, each a code page 437 glyph byte and a PC text attribute
// (foreground bits 0-3, background bits 4-6, blink bit 7). Pure: no screen,
// no files; the View screen and any other reader of bulletins share it.
//
//   BulletinPicture pic = DECODEBULLETIN(bytes, 'A');
//   pic.rows[r][c].glyph, pic.rows[r][c].attr; pic.cut when rows were dropped
//
// Bounded: at most `maxRows` rows are kept (kBulletinMaxRows by default,
// 160 bytes a row). Decoding stops when a byte is read while the cursor is
// past the last row kept, or once erasing has painted kBulletinMaxErase
// cells; `cut` says so. Any byte sequence decodes; nothing is ever rejected.
//
// Every dialect (the board's Codes letter):
//   text       each byte is its CP437 glyph, in the current attribute; the
//              81st character of a line goes to the next row, as an
//              80-column terminal wraps (a line of exactly 80 characters
//              and CR LF gives no blank row)
//   CR LF      CR to column 0, LF one row down in the same column
//   BS TAB     one column left; to the next multiple of 8 (at most 79)
//   BEL        nothing;  SUB (26) ends the file, as DOS text ends there
//   ESC [ ...  ANSI: SGR "m" (0 reset to 0x07, 1/22 bright, 5/25 blink,
//              7/27 reverse, 30-37 39 foreground, 40-47 49 background,
//              90-97 100-107 bright colours, 38/48 extended skipped),
//              cursor A B C D E F G d H f s u, erase J K X; other
//              sequences vanish.
//              Cursor moves stay inside the 25-row screen a caller has:
//              its top follows the output down; "2J" (and Ctrl-A L)
//              starts a new page below all rows so far, which stay.
//              Erased cells become blanks in the current attribute.
//   other C0   shown as their CP437 glyph, as on a PC
// Then the dialect's own codes (a code that is cut short or malformed is
// shown as the text it is):
//   'A' ANSI     nothing more (the escapes above)
//   'P' PCBoard  "@X" hh sets the attribute (hex, either case); @X00
//                keeps the colour and remembers it, @XFF restores it
//   'W' Wildcat  "@" hh "@" sets the attribute
//   'R' pipe     "|" dd: 00-15 foreground, 16-23 background (blink off),
//                24-31 background with blink; other numbers are text
//   'S' Ctrl-A   byte 1 then: N normal (0x07), H bright, I blink,
//                K B G C R M Y W foreground, 0-7 background in ANSI
//                order, L new page; letters in either case; others vanish
// Any other letter decodes the escapes and controls only (a plain copy).
//
// Charset Utf8 reads the UTF-8 copy of a bulletin (export/layouts/utf8_copy.h):
// bytes below 0x80 are taken as they are, and each UTF-8 character as the
// CP437 byte whose glyph it is, so the copy decodes cell for cell as the
// bulletin it was made from. A malformed sequence, or a character CP437
// has no glyph for, shows as "?".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kBulletinCols = 80;
inline constexpr int kBulletinScreenRows = 25;
inline constexpr size_t kBulletinMaxRows = 20000;
inline constexpr size_t kBulletinMaxErase = size_t{1} << 26;

struct BulletinCell {
  uint8_t glyph = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const BulletinCell&, const BulletinCell&) = default;
};

using BulletinRow = std::array<BulletinCell, kBulletinCols>;

enum class BulletinCharset { Cp437, Utf8 };

struct BulletinPicture {
  std::vector<BulletinRow> rows;  // up to the last row anything was put on
  bool cut = false;               // the bytes held more than was kept
};

// Decodes bytes given in pieces of any size, as they are read.
class BulletinDecoder {
 public:
  explicit BulletinDecoder(char codes, size_t maxRows = kBulletinMaxRows,
                           BulletinCharset charset = BulletinCharset::Cp437);

  void feed(std::string_view bytes);
  // True once no later byte can change the picture (cap reached, or SUB).
  bool done() const { return stopped_; }
  // Where the next glyph lands: its row, and its column (80 when the row
  // is full and the next glyph wraps).
  size_t cursorRow() const { return row_; }
  int cursorCol() const { return col_; }
  // The picture; a code left open at the end is shown as its text (but a
  // lone Ctrl-A as nothing).
  BulletinPicture finish();

 private:
  enum class State { Ground, Esc, Csi, Code };

  void step(uint8_t b);
  void utf8Byte(uint8_t b);
  void ground(uint8_t b);
  void codeByte(uint8_t b);
  void failCode(uint8_t b);
  void csiEnd(uint8_t final);
  void sgr();
  void glyph(uint8_t g);
  void lineFeed();
  void newPage();
  BulletinRow* rowAt(size_t row);
  void erase(size_t row, int from, int to);
  uint8_t drawAttr() const;
  int param(size_t i, int otherwise) const;

  char codes_;
  size_t maxRows_;
  BulletinPicture pic_;
  State state_ = State::Ground;
  std::string pending_;  // the bytes of a dialect code read so far
  std::vector<int> params_;
  bool csiPrivate_ = false;

  size_t row_ = 0, top_ = 0;  // cursor row and the screen's top row
  int col_ = 0;               // 80: just past the last column, wrap pending
  size_t savedRow_ = 0;
  int savedCol_ = 0;
  uint8_t attr_ = 0x07;
  uint8_t rememberedAttr_ = 0x07;  // PCBoard @X00 / @XFF
  bool reverse_ = false;
  size_t erased_ = 0;
  bool stopped_ = false;
  bool utf8_ = false;
  char32_t utf8Char_ = 0;  // the character being read, and its bytes to come
  int utf8Left_ = 0;
  int utf8Len_ = 0;
};

// The whole picture of one bulletin.
BulletinPicture DECODEBULLETIN(std::string_view bytes, char codes,
                               size_t maxRows = kBulletinMaxRows,
                               BulletinCharset charset = BulletinCharset::Cp437);
