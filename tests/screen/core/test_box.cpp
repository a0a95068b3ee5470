// The frame characters of every box type, as the operator sees them: in
// the order top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right, cross, left T, right T, top T, bottom T.
#include <gtest/gtest.h>

#include <string>

#include "screen/core/box.h"
#include "text/cp437.h"

namespace {

TEST(Box, GlyphsOfEveryType) {
  const std::u32string expected[scr::kBoxTypes] = {
      U"┌─┐││└─┘┼├┤┬┴",
      U"╔═╗║║╚═╝╬╠╣╦╩",
      U"╓─╖║║╙─╜╫╟╢╥╨",
      U"╒═╕││╘═╛╪╞╡╤╧",
      U"▄▄▄▌▐▀▀▀▌▌▐▄▀",
      U"             ",
  };
  for (int type = 0; type < scr::kBoxTypes; ++type) {
    SCOPED_TRACE(type);
    const scr::BoxChars* b = scr::boxChars(type);
    ASSERT_NE(b, nullptr);
    const uint8_t bytes[] = {b->topLeft, b->top,     b->topRight, b->left, b->right,
                             b->bottomLeft, b->bottom, b->bottomRight, b->cross,
                             b->leftT,   b->rightT,  b->topT,     b->bottomT};
    std::u32string shown;
    for (uint8_t byte : bytes) shown += cp437::toUnicode(byte);
    EXPECT_TRUE(shown == expected[type]);
  }
}

TEST(Box, TypesOutsideTheSixAreRefused) {
  for (int type : {-1, 6, 255}) {
    EXPECT_EQ(scr::boxChars(type), nullptr) << type;
    EXPECT_FALSE(scr::boxHasFrame(type)) << type;
  }
  for (int type = 0; type < scr::kBoxTypes; ++type)
    EXPECT_EQ(scr::boxHasFrame(type), type != scr::kBoxNone) << type;
}

}  // namespace
