// UTF-8 reading and the CP437 form of news file characters.
#include "kvintake/news_charset.h"

#include "text/cp437.h"

Utf8Reader::Step Utf8Reader::feed(uint8_t b) {
  if (left_ > 0) {
    if (b < low_ || b > high_) {
      left_ = 0;
      low_ = 0x80;
      high_ = 0xBF;
      return Broken;
    }
    ch_ = (ch_ << 6) | (b & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    return --left_ > 0 ? More : Char;
  }
  if (b < 0x80) {
    ch_ = b;
    return Char;
  }
  // The lead byte fixes the length and, for the first continuation byte,
  // the range that keeps out overlong forms, surrogates and values past
  // U+10FFFF.
  if (b >= 0xC2 && b <= 0xDF) {
    ch_ = b & 0x1F;
    left_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    ch_ = b & 0x0F;
    left_ = 2;
    if (b == 0xE0) low_ = 0xA0;
    if (b == 0xED) high_ = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    ch_ = b & 0x07;
    left_ = 3;
    if (b == 0xF0) low_ = 0x90;
    if (b == 0xF4) high_ = 0x8F;
  } else {
    return Broken;
  }
  return More;
}

int NEWSCP437(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  const int b = cp437::byteOf(ch);
  if (b < 0x20 || b == 0x7F) return -1;
  return b;
}
