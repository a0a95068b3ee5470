// Code page 437 glyphs: the frame characters of every box type against
// their Unicode forms, round trips for typed characters.
#include <gtest/gtest.h>

#include <string>

#include "screen/core/box.h"
#include "screen/platform/cp437.h"

namespace {

std::string utf8(uint8_t b) {
  std::string s;
  scr::appendCp437Utf8(s, b);
  return s;
}

TEST(Cp437, BoxTypesDrawTheirGlyphs) {
  // Top-left, top, top-right, left, right, bottom-left, bottom,
  // bottom-right, cross, left T, right T, top T, bottom T.
  const char* expected[scr::kBoxTypes] = {
      "┌─┐││└─┘┼├┤┬┴", "╔═╗║║╚═╝╬╠╣╦╩", "╓─╖║║╙─╜╫╟╢╥╨",
      "╒═╕││╘═╛╪╞╡╤╧", "▄▄▄▌▐▀▀▀▌▌▐▄▀", "             ",
  };
  for (int t = 0; t < scr::kBoxTypes; ++t) {
    const scr::BoxChars& b = *scr::boxChars(t);
    const uint8_t order[] = {b.topLeft, b.top,   b.topRight, b.left,  b.right,
                             b.bottomLeft, b.bottom, b.bottomRight, b.cross,
                             b.leftT, b.rightT, b.topT, b.bottomT};
    std::string got;
    for (uint8_t ch : order) got += utf8(ch);
    EXPECT_EQ(got, expected[t]) << "box type " << t;
  }
  EXPECT_EQ(scr::boxChars(6), nullptr);
  EXPECT_EQ(scr::boxChars(-1), nullptr);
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
    EXPECT_EQ(scr::cp437Utf8Length(c.byte), static_cast<int>(std::string(c.glyph).size()));
  }
}

TEST(Cp437, EveryByteOfTheUpperHalfRoundTripsAndIsDistinct) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    const char32_t u = scr::cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(scr::unicodeToCp437(u), b) << b;
  }
  // Characters CP437 lacks, and control glyphs, are not typed bytes.
  for (char32_t u : {U'€', U'Ł', U'→', U'☺', U'\x7F', U'\x1B'})
    EXPECT_EQ(scr::unicodeToCp437(u), -1) << static_cast<long>(u);
}

}  // namespace
