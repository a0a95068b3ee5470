// Code page 437, the character set of every stored text and bulletin, and
// Unicode: the standard glyph table, including the graphic glyphs of bytes
// 0x01-0x1F and 0x7F. Below the screen layer so that KVINTAKE, which has no
// screen, converts news files with the same table the screen shows.
#pragma once
#include <cstdint>

namespace cp437 {

// The Unicode character of a byte's glyph (0x00 shows as a blank).
char32_t toUnicode(uint8_t byte);

// The byte whose glyph is ch, -1 when code page 437 has none. ASCII
// 0x20-0x7E gives itself; the graphic glyphs give their control bytes
// (U+2192 gives 0x1A), which callers that store text must not take.
int byteOf(char32_t ch);

}  // namespace cp437
