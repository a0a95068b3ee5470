// The code page 437 table under the screen and the data layer: every glyph
// leads back to its own byte, so text converted to CP437 shows as it was
// written; the UTF-8 forms of the glyphs; round trips for typed characters.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(uint8_t b) {
  std::string s;
  cp437::appendUtf8(s, b);
  return s;
}

}  // namespace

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

TEST(Cp437, GlyphsOfControlBytesAndSamples) {
  struct Case {
    uint8_t byte;
    const char* glyph;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0A, "◙"}, {0x1B, "←"}, {0x1F, "▼"},
      {0x41, "A"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xB0, "░"}, {0xDB, "█"},
      {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8(c.byte), c.glyph) << int(c.byte);
    EXPECT_EQ(cp437::utf8Length(c.byte), static_cast<int>(std::string(c.glyph).size()));
  }
}

TEST(Cp437, EveryByteOfTheUpperHalfRoundTripsAndIsDistinct) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    const char32_t u = cp437::toUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(cp437::typedByte(u), b) << b;
  }
  // Characters CP437 lacks, and control glyphs, are not typed bytes.
  for (char32_t u : {U'€', U'Ł', U'→', U'☺', U'\x7F', U'\x1B'})
    EXPECT_EQ(cp437::typedByte(u), -1) << static_cast<long>(u);
}
