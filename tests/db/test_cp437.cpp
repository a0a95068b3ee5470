// The code page 437 table below the screen: every glyph leads back to its
// own byte, so text converted to CP437 shows as it was written.
#include "db/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437Table, EveryGlyphLeadsBackToItsByte) {
  for (int b = 1; b <= 0xFF; ++b)
    EXPECT_EQ(cp437::byteOf(cp437::toUnicode(static_cast<uint8_t>(b))), b) << b;
  // The blank that 0x00 shows is the blank 0x20.
  EXPECT_EQ(cp437::byteOf(cp437::toUnicode(0)), 0x20);
}

TEST(Cp437Table, CharactersWithoutAGlyph) {
  struct Case {
    char32_t ch;
    int byte;
  } cases[] = {
      {U'é', 0x82}, {U'ñ', 0xA4}, {U'ü', 0x81}, {U'£', 0x9C}, {U'±', 0xF1},
      {U'═', 0xCD}, {U'║', 0xBA}, {U'╔', 0xC9}, {U'→', 0x1A}, {U'⌂', 0x7F},
      {U'€', -1},   {U'Ł', -1},   {U'\t', -1},  {U'\x7F', -1}, {U'\U0001F600', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437::byteOf(c.ch), c.byte) << static_cast<long>(c.ch);
}
