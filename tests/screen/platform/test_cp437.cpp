// The frame characters of every box type against their Unicode forms.
#include <gtest/gtest.h>

#include <string>

#include "screen/core/box.h"
#include "text/cp437.h"

namespace {

std::string utf8(uint8_t b) {
  std::string s;
  cp437::appendUtf8(s, b);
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

}  // namespace
