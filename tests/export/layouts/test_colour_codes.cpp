/*
 * Checks the colour codes that PUTSTART, PUTCOLOR and PUTRESET append to a text buffer for the
 * dialect letters A, P, W, R and S. Hand-written tables hold whole codes for chosen attributes,
 * and a second form built with snprintf is compared over the range 0 to 255 for the dialects other
 * than S. An attribute byte holds the foreground in bits 0 to 3, the background in bits 4 to 6 and
 * blink in bit 7.
 */
#include "export/layouts/colour_codes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string colour(char codes, uint8_t attr) {
  BulletinText out;
  PUTCOLOR(out, codes, attr);
  return out.bytes();
}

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

// The codes as printf forms give them, for every attribute: the number
// dialects' digits and hex letters, widths and the optional ANSI parts.
std::string printed(char codes, uint8_t attr) {
  // The attribute counts blue as 1 and red as 4, ANSI the other way round, so the table swaps bits
  // 0 and 2: foreground 4 gives 30 + 1 = 31, and 0x1E gives 33 on 44.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  char code[40] = {};
  switch (codes) {
    case 'A':
      // Foreground 8 takes 37 without the bold part, which starts at 9. 0x8E is foreground 14 on 0
      // with blink, so both optional parts appear: 0;1;5;33;40.
      std::snprintf(code, sizeof code, "\x1b[0;%s%s%02d;%02dm", fg >= 9 ? "1;" : "",
                    (attr & 0x80) != 0 ? "5;" : "", fg == 8 ? 37 : 30 + kAnsi[fg & 7],
                    40 + kAnsi[bg]);
      break;
    case 'P': std::snprintf(code, sizeof code, "@X%02X", static_cast<unsigned>(attr)); break;
    case 'W': std::snprintf(code, sizeof code, "@%02X@", static_cast<unsigned>(attr)); break;
    case 'R':
      // Blink moves the background from 16-23 to 24-31: 0xF1 has foreground 1 and background 7,
      // which gives |01|31.
      std::snprintf(code, sizeof code, "|%02d|%02d", fg, ((attr & 0x80) != 0 ? 24 : 16) + bg);
      break;
    default: break;
  }
  return code;
}

TEST(ColourCodes, EveryAttributeAsThePrintfFormsGiveIt) {
  // S is left out because printed has no case for it and would return an empty string. The
  // attribute counter is an int, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (char codes : {'A', 'P', 'W', 'R'})
    for (int attr = 0; attr < 256; ++attr)
      EXPECT_EQ(colour(codes, static_cast<uint8_t>(attr)),
                printed(codes, static_cast<uint8_t>(attr)))
          << codes << " " << attr;
}

// Ctrl-A codes written with "^" for byte 1.
std::string ctrlA(const char* text) {
  std::string out(text);
  for (char& c : out)
    if (c == '^') c = '\x01';
  return out;
}

struct NewColourCase {
  uint8_t attr;
  const char* pipe;
  const char* ctrlA;
};

const NewColourCase kNewCases[] = {
    {0x07, "|07|16", "^N^W^0"},    {0x04, "|04|16", "^N^R^0"},
    {0x08, "|08|16", "^N^H^K^0"},  {0x0F, "|15|16", "^N^H^W^0"},
    {0x1E, "|14|17", "^N^H^Y^4"},  {0x70, "|00|23", "^N^K^7"},
    {0x8E, "|14|24", "^N^H^I^Y^0"}, {0xA0, "|00|26", "^N^I^K^2"},
    {0xF1, "|01|31", "^N^I^B^7"},  {0x00, "|00|16", "^N^K^0"},
    {0x87, "|07|24", "^N^I^W^0"},  {0x0A, "|10|16", "^N^H^G^0"},
    {0x78, "|08|23", "^N^H^K^7"},  {0xFF, "|15|31", "^N^H^I^W^7"},
};

TEST(ColourCodes, PipeAndCtrlACodesOfTheAttribute) {
  for (const NewColourCase& c : kNewCases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(colour('R', c.attr), c.pipe);
    EXPECT_EQ(colour('S', c.attr), ctrlA(c.ctrlA));
  }
}

// Every background digit of the Ctrl-A codes, in ANSI order, and the
// pipe background in both blink ranges.
TEST(ColourCodes, EveryBackgroundOfPipeAndCtrlA) {
  const char ansiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  for (int bg = 0; bg < 8; ++bg) {
    SCOPED_TRACE(bg);
    const auto attr = static_cast<uint8_t>(bg << 4 | 7);
    // The last ^ of the literal becomes byte 1 in front of the digit.
    EXPECT_EQ(colour('S', attr), ctrlA("^N^W^") + ansiDigit[bg]);
    EXPECT_EQ(colour('R', attr), "|07|" + std::to_string(16 + bg));
    EXPECT_EQ(colour('R', static_cast<uint8_t>(attr | 0x80)), "|07|" + std::to_string(24 + bg));
  }
}

TEST(ColourCodes, DarkGreyIsLightGreyInAnsiOnEveryBackground) {
  for (int bg = 0; bg < 8; ++bg) {
    SCOPED_TRACE(bg);
    EXPECT_EQ(colour('A', static_cast<uint8_t>(bg << 4 | 8)),
              colour('A', static_cast<uint8_t>(bg << 4 | 7)));
  }
}

// A code is written again even when the colour has not changed, so callers get no merging of equal
// neighbours.
TEST(ColourCodes, RepeatedAttributeGivesTwoWholeCodes) {
  for (char codes : {'A', 'P', 'W', 'R', 'S'}) {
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
  const Case cases[] = {{'A', "", "\x1b[0m"}, {'P', "@X00", "@XFF"}, {'W', "", ""},
                        {'R', "", "|07|16"},   {'S', "", "\x01N"}};
  for (const Case& c : cases) {
    BulletinText start, reset;
    PUTSTART(start, c.codes);
    PUTRESET(reset, c.codes);
    EXPECT_EQ(start.bytes(), c.start) << c.codes;
    EXPECT_EQ(reset.bytes(), c.reset) << c.codes;
  }
}

// One buffer collects the start code, 256 colours and the reset, so a single stray byte fails the
// check. Lower-case dialect letters count as unknown.
TEST(ColourCodes, OtherLettersWriteNothing) {
  for (char codes : {'N', 'a', 'p', 'w', 'r', 's', ' ', '\0'}) {
    BulletinText out;
    PUTSTART(out, codes);
    for (int attr = 0; attr < 256; ++attr) PUTCOLOR(out, codes, static_cast<uint8_t>(attr));
    PUTRESET(out, codes);
    EXPECT_EQ(out.bytes(), "") << static_cast<int>(codes);
  }
}

}  // namespace
