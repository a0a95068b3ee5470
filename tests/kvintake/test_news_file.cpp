/*
 * Writes short texts to f.nws, reads them back through NewsFile and compares the pieces that come
 * out. A reader is opened once and then asked for pieces until it returns false. Tables of cases
 * fix the line ends, the cut at 78 characters and the conversion to CP437, while generated texts
 * hold the byte path and the UTF-8 path to the same cuts.
 */
#include "kvintake/news_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using Pieces = std::vector<std::string>;

Pieces piecesOf(const std::string& content) {
  kvtest::writeFile("f.nws", content);
  NewsFile f;
  EXPECT_TRUE(f.open("f.nws"));
  Pieces out;
  std::string p;
  while (f.piece(p)) out.push_back(p);
  // The end stays the end.
  EXPECT_FALSE(f.piece(p));
  return out;
}

// A piece ends at a line end or after 78 characters, and a cut at 78 leaves the line end unread.
// So 78 characters and LF give the full piece and then an empty one, while 100 characters give 78
// and 22, the LF going with the 22. At the end of the file no empty piece follows.
TEST(NewsFile, Pieces) {
  kvtest::TempDir dir;
  const std::string s78(78, 'x');
  const std::string s100 = std::string(78, 'a') + std::string(22, 'b');
  // Literals are split after \x1A because a hex escape takes in every hex digit that follows:
  // \x1Ac would be read as one escape.
  const struct {
    const char* what;
    std::string content;
    Pieces want;
  } cases[] = {
      {"empty file", "", {}},
      {"LF lines", "a\nbb\n", {"a", "bb"}},
      {"CR LF lines", "a\r\nbb\r\n", {"a", "bb"}},
      {"mixed line ends", "a\r\nbb\ncc", {"a", "bb", "cc"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"empty lines", "\n\n", {"", ""}},
      {"lone CR stays", "a\rb\n", {"a\rb"}},
      {"CR at the end", "a\r", {"a\r"}},
      {"CR before CR LF", "a\r\r\nb\n", {"a\r", "b"}},
      {"CRs before CR LF", "a\r\r\r\nb\r\n", {"a\r\r", "b"}},
      {"0x1A ends the file", std::string("a\nb\x1A" "c\nd\n"), {"a", "b"}},
      {"0x1A after CR", std::string("a\r\x1A" "b\n"), {"a\r"}},
      {"0x1A at start", std::string("\x1A" "a\n"), {}},
      {"77 characters", std::string(77, 'y') + "\n", {std::string(77, 'y')}},
      {"exactly 78", s78 + "\nz\n", {s78, "", "z"}},
      {"exactly 78 with CR LF", s78 + "\r\nz\r\n", {s78, "", "z"}},
      {"exactly 78 at end of file", s78, {s78}},
      {"lone CR as the 78th", std::string(77, 'y') + "\rx\n", {std::string(77, 'y') + "\r", "x"}},
      {"CR LF after 77", std::string(77, 'y') + "\r\nx", {std::string(77, 'y'), "x"}},
      {"CR LF after 78", s78 + "\r\nx", {s78, "", "x"}},
      {"CR as the 78th, then CR LF", std::string(77, 'y') + "\r\r\n",
       {std::string(77, 'y') + "\r", ""}},
      {"100 characters", s100 + "\n", {std::string(78, 'a'), std::string(22, 'b')}},
      {"156 characters", std::string(156, 'q') + "\n",
       {std::string(78, 'q'), std::string(78, 'q'), ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(piecesOf(c.content), c.want) << c.what;
}

// A file of bytes and a UTF-8 file are read by different paths: the same
// lines end, CRs and cuts give the same pieces through both. Each text of
// a, CR and LF ends in "\x82" as a byte file and in "é" (CP437 0x82) as
// UTF-8.
TEST(NewsFile, BytesAndUtf8CutTheSamePieces) {
  kvtest::TempDir dir;
  // The fixed seed draws the same texts on each run, so a failing round can be repeated from its
  // number.
  uint32_t seed = 12345;
  // Steps the seed modulo 2^32 and returns its bits 16 to 30, a value from 0 to 32767.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 400; ++round) {
    // Rounds of long lines and rounds of many line ends, with TABs and
    // NULs among them (their columns count in the piece either way).
    const unsigned ends = round % 2 ? 30 : 2;  // CRs and LFs per 100 characters
    std::string body;
    const unsigned len = next() % 400;
    for (unsigned i = 0; i < len; ++i) {
      const unsigned r = next() % 100;
      // With ends at 2, r = 0 gives LF, 1 gives CR, 3 and 6 give NUL, 2, 4, 5 and 7 give TAB, and
      // 8 to 99 give 'a'.
      body += r >= ends + 6 ? 'a' : r >= ends ? (r % 3 ? '\t' : '\0') : r % 2 ? '\r' : '\n';
    }
    // A lone 0x82 is not valid UTF-8, which keeps this file on the byte path.
    const Pieces bytes = piecesOf(body + "\x82");
    const Pieces utf8 = piecesOf(body + "\xC3\xA9");
    ASSERT_EQ(bytes, utf8) << "round " << round;
  }
}

// UTF-8 files are converted to CP437 as they are read; anything else is
// CP437 bytes as they stand.
TEST(NewsFile, CharacterSets) {
  kvtest::TempDir dir;
  std::string e78, e78cp;
  for (int i = 0; i < 78; ++i) e78 += "\xC3\xA9", e78cp += '\x82';
  // Pure ASCII reports utf8 false, as it reads the same either way. Each character without a CP437
  // form becomes one '?' and adds one to unmapped, whatever its length in bytes.
  const struct {
    const char* what;
    std::string content;
    bool utf8;
    int unmapped;
    Pieces want;
  } cases[] = {
      {"plain ASCII", "Cafe\n", false, 0, {"Cafe"}},
      {"UTF-8 letters and signs", "Caf\xC3\xA9 \xC3\xB1\xC3\xBC \xC2\xA3\xC2\xB1\n", true, 0,
       {"Caf\x82 \xA4\x81 \x9C\xF1"}},
      {"UTF-8 box characters", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x91\n", true, 0, {"\xC9\xCD\xBA"}},
      {"no CP437 form", "\xE2\x82\xAC 5\n\xF0\x9F\x98\x80\n", true, 2, {"? 5", "?"}},
      {"glyphs of control bytes", "\xE2\x86\x92\xE2\x98\xBA\xE2\x8C\x82\xC3\xA9\n", true, 3,
       {"???\x82"}},
      {"ASCII controls stay, a TAB to the next multiple of 8", "a\tb\x01\xC3\xA9\n", true, 0,
       {"a       b\x01\x82"}},
      {"a TAB never crosses the piece's end", std::string(77, 'x') + "\t\tz\n", false, 0,
       {std::string(77, 'x') + " ", "        z"}},
      {"byte order mark dropped", "\xEF\xBB\xBFTitle\n\xEF\xBB\xBF\n", true, 1, {"Title", "?"}},
      {"78 CP437 characters from 156 bytes", e78 + "\nz\n", true, 0, {e78cp, "", "z"}},
      {"CP437 bytes", "Caf\x82 \xCD\xBA\n", false, 0, {"Caf\x82 \xCD\xBA"}},
      {"cut character", "Caf\xC3\n", false, 0, {"Caf\xC3"}},
      {"overlong form", "\xC0\xAF\xC3\xA9\n", false, 0, {"\xC0\xAF\xC3\xA9"}},
      {"surrogate", "\xED\xA0\x80\n", false, 0, {"\xED\xA0\x80"}},
      {"past U+10FFFF", "\xF4\x90\x80\x80\n", false, 0, {"\xF4\x90\x80\x80"}},
      {"0x1A ends a UTF-8 file", "\xC3\xA9\n\x1A\xFF\n", true, 0, {"\x82"}},
      {"CR LF in UTF-8", "\xC3\xA9\r\n\xC3\xA9\r\xC3\xA9\n", true, 0, {"\x82", "\x82\r\x82"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::writeFile("f.nws", c.content);
    NewsFile f;
    ASSERT_TRUE(f.open("f.nws"));
    // Checked before the first piece is read: the character set is already settled by open.
    EXPECT_EQ(f.utf8(), c.utf8);
    Pieces got;
    std::string p;
    while (f.piece(p)) got.push_back(p);
    EXPECT_EQ(got, c.want);
    // Compared after the last piece, since characters are counted as they are converted.
    EXPECT_EQ(f.unmapped(), c.unmapped);
  }
}

// After a failed open, piece must report the end rather than need an open file.
TEST(NewsFile, MissingFileDoesNotOpen) {
  kvtest::TempDir dir;
  NewsFile f;
  EXPECT_FALSE(f.open("absent.nws"));
  std::string p;
  EXPECT_FALSE(f.piece(p));
}

}  // namespace
