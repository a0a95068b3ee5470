// Code page 437 and Unicode for the screen: the glyph table of db/cp437.h
// and the UTF-8 form of a cell's glyph.
#pragma once
#include <cstdint>
#include <string>

namespace scr {

// The Unicode character shown for a CP437 byte (0x00 shows as a blank).
char32_t cp437ToUnicode(uint8_t byte);
// Appends the UTF-8 encoding of that character.
void appendCp437Utf8(std::string& out, uint8_t byte);
// Number of UTF-8 bytes appendCp437Utf8 writes for the byte.
int cp437Utf8Length(uint8_t byte);
// The CP437 byte for a typed Unicode character, -1 when CP437 has none.
// ASCII maps to itself; the graphic glyphs of 0x01-0x1F/0x7F are not keys
// and give -1.
int unicodeToCp437(char32_t ch);

}  // namespace scr
