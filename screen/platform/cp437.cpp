/*
 * Converts between CP437 bytes and Unicode through the shared table, and writes glyphs as UTF-8 of
 * up to three bytes.
 */
#include "screen/platform/cp437.h"

#include "db/cp437.h"

namespace scr {

char32_t cp437ToUnicode(uint8_t byte) { return cp437::toUnicode(byte); }

int cp437Utf8Length(uint8_t byte) {
  char32_t u = cp437ToUnicode(byte);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

void appendCp437Utf8(std::string& out, uint8_t byte) {
  char32_t u = cp437ToUnicode(byte);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    // Two-byte form: U+00E9 gives 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

int unicodeToCp437(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  if (ch < 0x80) return -1;
  const int b = cp437::byteOf(ch);
  // Results below 0x80 are refused, so a typed graphic symbol cannot turn into a control code.
  return b >= 0x80 ? b : -1;
}

}  // namespace scr
