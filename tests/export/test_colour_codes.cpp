/*
 * Pins down the exact bytes that PUTCOLOR, PUTSTART and PUTRESET append to a BulletinText for the
 * dialect letters 'A', 'P' and 'W', and that other letters append nothing. A table pairs attribute
 * bytes with the code expected in each dialect, and colour() produces one code from a fresh buffer
 * for the comparisons.
 */
#include "export/colour_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string colour(char codes, uint8_t attr) {
  BulletinText out;
  PUTCOLOR(out, codes, attr);
  return out.bytes();
}

// The attribute is a PC colour byte: bits 0-2 foreground, bit 3 bright, bits 4-6 background, bit 7
// blink. ANSI numbers the colours differently, so 0x1E (bright 6 on 1) becomes 1;33;44.
struct ColourCase {
  uint8_t attr;
  const char* ansi;
  const char* pcboard;
  const char* wildcat;
};

// "\x1b" is the escape byte 27.
const ColourCase kCases[] = {
    {0x07, "\x1b[0;37;40m", "@X07", "@07@"},
    {0x04, "\x1b[0;31;40m", "@X04", "@04@"},
    {0x08, "\x1b[0;37;40m", "@X08", "@08@"},
    {0x0F, "\x1b[0;1;37;40m", "@X0F", "@0F@"},
    {0x1E, "\x1b[0;1;33;44m", "@X1E", "@1E@"},
    {0x70, "\x1b[0;30;47m", "@X70", "@70@"},
    {0x8E, "\x1b[0;1;5;33;40m", "@X8E", "@8E@"},
    {0xA0, "\x1b[0;5;30;42m", "@XA0", "@A0@"},
    {0xF1, "\x1b[0;5;34;47m", "@XF1", "@F1@"},
    {0x00, "\x1b[0;30;40m", "@X00", "@00@"},
    {0x87, "\x1b[0;5;37;40m", "@X87", "@87@"},
    {0x0A, "\x1b[0;1;32;40m", "@X0A", "@0A@"},
    {0x78, "\x1b[0;37;47m", "@X78", "@78@"},
    {0xFF, "\x1b[0;1;5;37;47m", "@XFF", "@FF@"},
};

TEST(ColourCodes, EachDialectWritesTheCodeOfTheAttribute) {
  for (const ColourCase& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(colour('A', c.attr), c.ansi);
    EXPECT_EQ(colour('P', c.attr), c.pcboard);
    EXPECT_EQ(colour('W', c.attr), c.wildcat);
  }
}

// Foreground 8 gives 37 without the bold parameter, so 0x18 and 0x17 share one ANSI code.
TEST(ColourCodes, DarkGreyIsLightGreyInAnsiOnEveryBackground) {
  for (int bg = 0; bg < 8; ++bg) {
    SCOPED_TRACE(bg);
    EXPECT_EQ(colour('A', static_cast<uint8_t>(bg << 4 | 8)),
              colour('A', static_cast<uint8_t>(bg << 4 | 7)));
  }
}

// An unchanged attribute is still written out in full; PUTCOLOR does not drop the repeat.
TEST(ColourCodes, RepeatedAttributeGivesTwoWholeCodes) {
  for (char codes : {'A', 'P', 'W'}) {
    BulletinText out;
    PUTCOLOR(out, codes, 0x1E);
    PUTCOLOR(out, codes, 0x1E);
    EXPECT_EQ(out.bytes(), colour(codes, 0x1E) + colour(codes, 0x1E)) << codes;
  }
}

TEST(ColourCodes, StartAndResetPerDialect) {
  struct Case {
    char codes;
    const char* start;
    const char* reset;
  };
  const Case cases[] = {{'A', "", "\x1b[0m"}, {'P', "@X00", "@XFF"}, {'W', "", ""}};
  for (const Case& c : cases) {
    BulletinText start, reset;
    PUTSTART(start, c.codes);
    PUTRESET(reset, c.codes);
    EXPECT_EQ(start.bytes(), c.start) << c.codes;
    EXPECT_EQ(reset.bytes(), c.reset) << c.codes;
  }
}

TEST(ColourCodes, OtherLettersWriteNothing) {
  for (char codes : {'N', 'a', 'p', 'w', ' ', '\0'}) {
    BulletinText out;
    PUTSTART(out, codes);
    // Everything goes into one buffer, so a stray byte from any attribute fails the comparison
    // below.
    for (int attr = 0; attr < 256; ++attr) PUTCOLOR(out, codes, static_cast<uint8_t>(attr));
    PUTRESET(out, codes);
    EXPECT_EQ(out.bytes(), "") << static_cast<int>(codes);
  }
}

}  // namespace
