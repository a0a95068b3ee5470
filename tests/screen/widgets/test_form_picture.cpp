/*
 * Checks pictures, strings that describe input positions mixed with fixed text, through tables of
 * short examples. parsePicture turns such a string into a Picture, and the tests then read the
 * result: its widths, the screen columns of its positions and literals, and the characters a
 * position accepts. The last test covers toMixedText and toUpperText, which need no picture. The
 * tests share no state, and each table row parses into a fresh Picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/core/errors.h"
#include "screen/widgets/picture.h"

namespace {

struct ParseCase {
  const char* picture;
  int code;
  // Counts input positions, with a whole <...> group as one; displayWidth adds the quoted text.
  // "'Title: '###" gives 3 and 7 + 3 = 10.
  int width;
  int displayWidth;
};

TEST(Picture, ParsesWidthsAndRejectsMalformed) {
  const ParseCase cases[] = {
      {"%%%%", scr::kOk, 4, 4},
      {"<APW>", scr::kOk, 1, 1},
      {"<AID>**", scr::kOk, 3, 3},
      {"'Title: '###", scr::kOk, 3, 10},
      {"##'-'##", scr::kOk, 4, 5},
      {"WWWWPP", scr::kOk, 6, 6},
      {"", scr::kOk, 0, 0},
      {"<APW", scr::kBadFormat, 0, 0},
      {"<>", scr::kBadFormat, 0, 0},
      {"'open", scr::kBadFormat, 0, 0},
      {"#X#", scr::kBadFormat, 0, 0},
  };
  for (const ParseCase& c : cases) {
    scr::Picture p;
    EXPECT_EQ(scr::parsePicture(c.picture, p), c.code) << c.picture;
    // After a rejected picture p is not looked at, so the zero widths in those rows are
    // placeholders.
    if (c.code != scr::kOk) continue;
    EXPECT_EQ(p.width(), c.width) << c.picture;
    EXPECT_EQ(p.displayWidth, c.displayWidth) << c.picture;
  }
}

TEST(Picture, LiteralsTakeDisplayColumnsOnly) {
  scr::Picture p;
  ASSERT_EQ(scr::parsePicture("#'-'#", p), scr::kOk);
  ASSERT_EQ(p.width(), 2);
  EXPECT_EQ(p.column[0], 0);
  EXPECT_EQ(p.column[1], 2);
  ASSERT_EQ(p.literals.size(), 1u);
  // The literal is filed under its display column, the gap left between positions 0 and 2.
  EXPECT_EQ(p.literals[0].first, 1);
  EXPECT_EQ(p.literals[0].second, '-');
}

struct AcceptCase {
  const char* picture;
  char c;
  bool accepted;
};

TEST(Picture, EachPositionKindAcceptsItsCharacters) {
  const AcceptCase cases[] = {
      {"%", '5', true},  {"%", ' ', true},  {"%", 'a', false}, {"#", '0', true},
      {"#", ' ', false}, {"#", '-', false}, {"*", ' ', true},  {"*", '~', true},
      {"*", '\x7f', false}, {"*", '\x1f', false}, {"*", '\x82', true},
      {"W", 'a', true},  {"W", '\\', true}, {"W", ':', true},  {"W", '.', true},
      {"W", '*', true},  {"W", '?', true},  {"W", ' ', false}, {"W", ';', false},
      {"W", ',', false}, {"W", '=', false}, {"W", '+', false}, {"W", '<', false},
      {"W", '>', false}, {"W", '|', false}, {"W", '/', false}, {"W", '[', false},
      {"W", ']', false}, {"W", '"', false}, {"P", '/', true},  {"P", 'x', true},
      {"P", ';', false}, {"P", ' ', false}, {"<APW>", 'P', true}, {"<APW>", 'p', false},
      {"<APW>", 'X', false}, {"<AID>", 'D', true},
  };
  for (const AcceptCase& c : cases) {
    scr::Picture p;
    ASSERT_EQ(scr::parsePicture(c.picture, p), scr::kOk);
    // Where char is signed, '\x82' is negative; the cast makes it 130 before it reaches accepts.
    EXPECT_EQ(p.accepts(0, static_cast<uint8_t>(c.c)), c.accepted)
        << c.picture << " with char code " << int(static_cast<uint8_t>(c.c));
  }
}

// No letter is lowered, so "nIGHTOWL" becomes "NIGHTOWL". A digit does not start a word: "x9y"
// gives "X9y".
TEST(Picture, MixedCaseStartsWordsAfterBlanksAndPunctuation) {
  const std::pair<const char*, const char*> cases[] = {
      {"o'neil bbs", "O'Neil Bbs"},
      {"sysop jones", "Sysop Jones"},
      {"THE BIG BOARD", "THE BIG BOARD"},
      {"John McDonald", "John McDonald"},
      {"Caf\x82 Nightowl BBS", "Caf\x82 Nightowl BBS"},
      {"caf\x82 nIGHTOWL bBS", "Caf\x82 NIGHTOWL BBS"},
      {"mc-donald(s)x", "Mc-Donald(S)X"},
      {"a.b/c:d", "A.B/C:D"},
      {"x9y", "X9y"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(scr::toMixedText(in), out) << in;
  EXPECT_EQ(scr::toUpperText("abc xyz 1"), "ABC XYZ 1");
}

}  // namespace
