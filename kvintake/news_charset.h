// The character set of a news text file. Stored texts and bulletins are
// CP437; news files written today are mostly UTF-8. A file that is valid
// UTF-8 and holds a byte above 127 is taken as UTF-8 and converted; any
// other file is CP437 bytes as they stand (plain ASCII reads the same
// either way).
#pragma once

#include <cstdint>

// Reads UTF-8 one byte at a time.
class Utf8Reader {
 public:
  enum Step { More, Char, Broken };
  // Takes the next byte. Char: ch() is a complete character. More: the
  // character goes on. Broken: the bytes so far are no UTF-8 (overlong
  // forms, surrogates and values past U+10FFFF included); the reader starts
  // afresh with the next byte.
  Step feed(uint8_t byte);
  char32_t ch() const { return ch_; }
  // True while a character is begun and not complete.
  bool inside() const { return left_ > 0; }

 private:
  char32_t ch_ = 0;
  int left_ = 0;             // continuation bytes still to come
  uint8_t low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
};

// The CP437 byte that a character of a UTF-8 news file is stored as, or -1
// when it has no CP437 form. ASCII stays itself, as in a CP437 file; a
// character whose CP437 form is one of the control bytes (the graphic
// glyphs of 0x01-0x1F and 0x7F: "→" would be the memo's end mark 0x1A) has
// no form a text can hold.
int NEWSCP437(char32_t ch);

// The byte order mark some editors put first in a UTF-8 file; it is no
// part of the title.
inline constexpr char32_t NEWS_BOM = 0xFEFF;
