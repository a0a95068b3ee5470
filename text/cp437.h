// Code page 437, the character set of every stored text and bulletin, and
// Unicode: the standard glyph table, including the graphic glyphs of bytes
// 0x01-0x1F and 0x7F, and the UTF-8 form of a glyph. The one table of the
// programs: the screen shows it, KVINTAKE converts news files with it, the
// exports write their UTF-8 copies with it.
#pragma once
#include <cstdint>
#include <string>

namespace cp437 {

// The Unicode character of a byte's glyph (0x00 shows as a blank).
char32_t toUnicode(uint8_t byte);

// The byte whose glyph is ch, -1 when code page 437 has none. ASCII
// 0x20-0x7E gives itself; the graphic glyphs give their control bytes
// (U+2192 gives 0x1A), which callers that store text must not take.
int byteOf(char32_t ch);

// The byte a typed character stands for, -1 when there is none: ASCII
// 0x20-0x7E and the glyphs of 0x80-0xFF. The graphic glyphs of the control
// bytes and of 0x7F are not keys.
int typedByte(char32_t ch);

// Appends the UTF-8 encoding of a byte's glyph.
void appendUtf8(std::string& out, uint8_t byte);
// The number of bytes appendUtf8 appends for the byte.
int utf8Length(uint8_t byte);

}  // namespace cp437
