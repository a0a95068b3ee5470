// The UTF-8 copy of a bulletin decodes to the bulletin's very cells, in
// pieces of any size; malformed UTF-8 shows as "?", never as a control.
#include <gtest/gtest.h>

#include <string>

#include "export/layouts/bulletin_decode.h"
#include "export/layouts/utf8_copy.h"

namespace {

std::string copyOf(std::string_view bulletin) {
  std::string out;
  UTF8COPY(bulletin, out);
  return out;
}

// Every byte but SUB as text, sixteen to a line.
std::string everyByte() {
  std::string s;
  for (int b = 0; b < 256; ++b) {
    if (b == 26) continue;
    s += static_cast<char>(b);
    if (b % 16 == 15) s += "\r\n";
  }
  return s;
}

TEST(Utf8Copy, DecodesCellForCellAsTheBulletin) {
  const std::string cases[] = {
      everyByte(),
      // Colours, blink, reverse, cursor moves and erasing among glyphs.
      "\x1b[0;1;33;44m\xc9\xcd\xcd\xbb\x1b[5m Caf\x82 \x1b[7m\xb0\xb1\xb2\x1b[27;25m\r\n"
      "\x1b[2;5H\x9c\x1b[K\x1b[3C\xe1\x1b[s\x1b[1A\xf8\x1b[u\x1b[0m\x7f\x01\x02",
      // A glyph byte where an escape expects its next byte.
      "\x1b\xc4\x1b[3\xb3m\x1b[1;\x02" "31m\xdb",
      // The end mark stops both the same way.
      "before\x1a\x1b[31mafter",
  };
  for (const std::string& bulletin : cases) {
    SCOPED_TRACE(bulletin);
    const std::string copy = copyOf(bulletin);
    const BulletinPicture want = DECODEBULLETIN(bulletin, 'A');
    const BulletinPicture whole = DECODEBULLETIN(copy, 'A', kBulletinMaxRows, BulletinCharset::Utf8);
    EXPECT_EQ(whole.rows, want.rows);
    // Read a byte at a time, as a reader's pieces may split any character.
    BulletinDecoder bytes('A', kBulletinMaxRows, BulletinCharset::Utf8);
    for (char c : copy) bytes.feed(std::string_view(&c, 1));
    EXPECT_EQ(bytes.finish().rows, want.rows);
    // The escapes and ASCII are the bulletin's own bytes.
    std::string ascii;
    for (char c : copy)
      if (static_cast<unsigned char>(c) < 0x80) ascii += c;
    std::string bulletinAscii;
    for (char c : bulletin) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x20 && b < 0x7F) bulletinAscii += c;
      if (b == 0 || b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 26 || b == 27)
        bulletinAscii += c;
    }
    EXPECT_EQ(ascii, bulletinAscii);
  }
}

TEST(Utf8Copy, GlyphsAreTheirUnicodeCharacters) {
  EXPECT_EQ(copyOf("\x01\x7f\x82\xc9\xdb\xe1\xff"),
            "\u263a\u2302\u00e9\u2554\u2588\u00df\u00a0");
  EXPECT_EQ(copyOf("\x1b[1;31mA\r\n\t\x08\x07\x1a"), "\x1b[1;31mA\r\n\t\x08\x07\x1a");
}

TEST(Utf8Copy, MalformedUtf8ShowsAsQuestionMarks) {
  struct Case {
    const char* bytes;
    const char* glyphs;  // the first row's glyphs, trailing blanks cut
  };
  const Case cases[] = {
      {"a\xc3" "b", "a?b"},            // lead byte without its continuation
      {"a\x80" "b", "a?b"},            // continuation without a lead
      {"\xc0\xaf", "?"},               // overlong "/"
      {"\xed\xa0\x80", "?"},           // a surrogate
      {"\xf4\x90\x80\x80", "?"},       // past U+10FFFF
      {"\xe2\x82\xac", "?"},           // the euro: no CP437 glyph
      {"\xe2\x86\x92x", "\x1a" "x"},   // the arrow is SUB's glyph, not an end
      {"\xe2\x86\x90\xe2\x97\x98", "\x1b\x08"},  // ESC's and BS's glyphs
      {"z\xe2\x82", "z?"},             // cut short by the end of the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const BulletinPicture pic = DECODEBULLETIN(c.bytes, 'A', kBulletinMaxRows, BulletinCharset::Utf8);
    ASSERT_FALSE(pic.rows.empty());
    std::string glyphs;
    for (const BulletinCell& cell : pic.rows[0]) glyphs += static_cast<char>(cell.glyph);
    while (!glyphs.empty() && glyphs.back() == ' ') glyphs.pop_back();
    EXPECT_EQ(glyphs, c.glyphs);
  }
}

TEST(Utf8Copy, NamedFromTheAnsiName) {
  struct Case {
    const char *path, *ansi, *want;
  };
  const Case cases[] = {
      {"out", "NEWS.ANS", "out/NEWS.UTF8.ANS"},
      {"/srv/bbs/", "NEWSA  ", "/srv/bbs/NEWSA.UTF8.ANS"},
      {"", "bull.clr", "bull.UTF8.ANS"},
      {"out", "   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UTF8COPYNAME(c.path, c.ansi), c.want) << c.ansi;
}

}  // namespace
