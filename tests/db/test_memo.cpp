// Memo files: creation, block arithmetic, end marks, eight-bit text, limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db_test_util.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using kvtest::Bytes;
using kvtest::readFile;

namespace {

// A fresh memo file "M.dbt", open.
int16_t freshMemo() {
  // Checks here are EXPECT, since ASSERT needs a function returning void; a failed create or open
  // is reported, but the caller's test still runs on with the handle it gets.
  EXPECT_EQ(TFMCREATE("M"), 0);
  int16_t h = TFMOPEN("M");
  EXPECT_GT(h, 0);
  return h;
}

// Cycles through a to z, so the text holds neither a NUL nor an end mark. As 512 is not a multiple
// of 26, text read from the wrong block shows up as shifted letters.
std::string letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
  return s;
}

}  // namespace

// The extension in the given name is replaced: M.XYZ creates M.dbt. The five bytes are the next
// free block, 1, as a little-endian 32-bit number, then an end mark.
TEST(Memo, NewFileIsFiveBytes) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFMCREATE("M.XYZ"), 0);
  EXPECT_EQ(readFile("M.dbt"), (Bytes{0x01, 0x00, 0x00, 0x00, 0x1A}));
  // Creating again empties what was there.
  kvtest::writeFile("M.dbt", std::string(2000, 'q'));
  ASSERT_EQ(TFMCREATE("M"), 0);
  EXPECT_EQ(readFile("M.dbt").size(), 5u);
}

TEST(Memo, BlocksAndEndBytes) {
  struct Case {
    size_t len;
    // Blocks are (len + 2) / 512 rounded up, as both end marks must fit: 510 + 2 fills one block
    // exactly, 511 + 2 = 513 needs two, and 5000 + 2 needs ten.
    int32_t blocks;
  } cases[] = {{1, 1}, {510, 1}, {511, 2}, {512, 2}, {1022, 2}, {1023, 3}, {1024, 3}, {5000, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    kvtest::TempDir dir;
    int16_t h = freshMemo();
    const std::string text = letters(c.len);
    int32_t first = 0, second = 0;
    ASSERT_EQ(TFMWRITE(h, &first, text.c_str()), 0);
    // The second text shows where the first one's blocks end, because it starts at the next free
    // block.
    ASSERT_EQ(TFMWRITE(h, &second, "next"), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1 + c.blocks) << "the text and both its end marks";
    ASSERT_EQ(TFMCLOSE(h), 0);

    Bytes b = readFile("M.dbt");
    // Block 0 is the header, the first text takes c.blocks and "next" takes one, so the next free
    // block is 2 + c.blocks.
    EXPECT_EQ(dbtest::le32(b, 0), uint32_t(2 + c.blocks));
    EXPECT_EQ(b[4], 0x1A);
    for (size_t i = 5; i < 512; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(std::string(b.begin() + 512, b.begin() + 512 + c.len), text);
    EXPECT_EQ(b[512 + c.len], 0x1A);
    EXPECT_EQ(b[512 + c.len + 1], 0x1A);
    size_t nextAt = 512u * (1 + c.blocks);
    for (size_t i = 512 + c.len + 2; i < nextAt; ++i) ASSERT_EQ(b[i], 0) << "filler at " << i;
    // The last text is not padded to a full block: the file ends after its 4 characters and 2 end
    // marks.
    ASSERT_EQ(b.size(), nextAt + 6);
    EXPECT_EQ(std::string(b.begin() + nextAt, b.end()), "next\x1a\x1a");

    h = TFMOPEN("M");
    // One byte more than the text, for the NUL. The question marks would show in the comparison if
    // the read left the NUL out.
    std::string back(c.len + 1, '?');
    ASSERT_EQ(TFMREAD(h, first, back.data()), 0);
    EXPECT_EQ(back.c_str(), text);
    int16_t len = -1;
    ASSERT_EQ(TFMLEN(h, first, &len), 0);
    EXPECT_EQ(len, int16_t(c.len));
    TFMCLOSE(h);
  }
}

TEST(Memo, WhatIsStoredOfAText) {
  // A text stops at its first end mark, and one line feed right before that mark is dropped;
  // without a mark, as in "line\n", the line feed stays. Literals are split after a hex escape
  // where the next letters or digits would otherwise be read as part of it.
  struct Case {
    std::string in, stored;
  } cases[] = {
      {"ab\n\x1a", "ab"},                  // the last line's line feed goes
      {"ab", "ab"},                        // ends at the NUL
      {"one\ntwo\n\x1a" "after", "one\ntwo"},
      {"\xb3" "x\xff\x80", "\xb3" "x\xff\x80"},  // CP437 bytes stay as they are
      {"Caf\x82 \xf1" "1h\n\x1a" "cut", "Caf\x82 \xf1" "1h"},
      {"line\n", "line\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    kvtest::TempDir dir;
    int16_t h = freshMemo();
    int32_t block = 0;
    ASSERT_EQ(TFMWRITE(h, &block, c.in.c_str()), 0);
    Bytes b = readFile("M.dbt");
    std::string stored(b.begin() + 512, b.end());
    EXPECT_EQ(stored, c.stored + "\x1a\x1a");
    char back[64];
    ASSERT_EQ(TFMREAD(h, block, back), 0);
    EXPECT_EQ(std::string(back), c.stored.substr(0, c.stored.find('\0')));
    TFMCLOSE(h);
  }
}

// Every byte from 1 to 255 but the end mark goes through unchanged, also
// across a block boundary, and reads back the same through the length scan.
TEST(Memo, EveryByteButTheEndMarkIsKept) {
  kvtest::TempDir dir;
  int16_t h = freshMemo();
  std::string text;
  // Three rounds of 254 bytes make 762, enough to run past the 512-byte block boundary.
  for (int round = 0; round < 3; ++round)
    for (int b = 1; b < 256; ++b)
      if (b != 0x1A) text += static_cast<char>(b);
  int32_t block = 0;
  ASSERT_EQ(TFMWRITE(h, &block, text.c_str()), 0);
  ASSERT_EQ(TFMCLOSE(h), 0);
  Bytes b = readFile("M.dbt");
  ASSERT_EQ(b.size(), 512 + text.size() + 2);
  EXPECT_EQ(std::string(b.begin() + 512, b.begin() + 512 + static_cast<long>(text.size())), text);

  h = TFMOPEN("M");
  std::string back(text.size() + 1, '?');
  ASSERT_EQ(TFMREAD(h, block, back.data()), 0);
  EXPECT_EQ(back.c_str(), text);
  int16_t len = -1;
  ASSERT_EQ(TFMLEN(h, block, &len), 0);
  EXPECT_EQ(len, static_cast<int16_t>(text.size()));
  TFMCLOSE(h);
}

TEST(Memo, EmptyTextWritesNothing) {
  kvtest::TempDir dir;
  int16_t h = freshMemo();
  // An empty text, one that begins with the end mark and a null pointer all succeed without
  // storing anything. The 77 shows that the block number is left as the caller had it.
  for (const char* text : {"", "\x1a" "abc", static_cast<const char*>(nullptr)}) {
    int32_t block = 77;
    ASSERT_EQ(TFMWRITE(h, &block, text), 0);
    EXPECT_EQ(block, 77);
  }
  ASSERT_EQ(TFMCLOSE(h), 0);
  EXPECT_EQ(readFile("M.dbt").size(), 5u);
}

TEST(Memo, TextLimitIs30000Characters) {
  kvtest::TempDir dir;
  int16_t h = freshMemo();
  // One character over the limit: the write still returns 0 and silently drops the last letter, so
  // the caller gets no sign of the cut.
  const std::string text = letters(30001);
  int32_t block = 0;
  ASSERT_EQ(TFMWRITE(h, &block, text.c_str()), 0);
  std::string back(30001, '?');
  ASSERT_EQ(TFMREAD(h, block, back.data()), 0);
  EXPECT_EQ(back.c_str(), text.substr(0, 30000));
  TFMCLOSE(h);

  // A stored text without an end within 30000 characters fails to read.
  Bytes b = readFile("M.dbt");
  // The resize cuts off both end marks, leaving exactly 30000 characters. One more z then puts the
  // only end mark after 30001.
  b.resize(512 + 30000, 'z');
  b.push_back('z');
  b.push_back(0x1A);
  kvtest::writeFile("M.dbt", b);
  h = TFMOPEN("M");
  TfErr = 0;
  EXPECT_EQ(TFMREAD(h, 1, back.data()), -1);
  EXPECT_EQ(TfErr, TFE_MREAD_LONG);
  // Even when it fails, the read has filled the buffer with 30000 characters and a NUL, so a
  // caller needs room for 30001 bytes.
  EXPECT_EQ(std::strlen(back.c_str()), 30000u);
  int16_t len = 0;
  EXPECT_EQ(TFMLEN(h, 1, &len), -1);
  EXPECT_EQ(TfErr, TFE_MLEN_LONG);
  TFMCLOSE(h);
}

TEST(Memo, BlockZeroAndBlocksPastTheEndReadEmpty) {
  kvtest::TempDir dir;
  int16_t h = freshMemo();
  int32_t block = 0;
  ASSERT_EQ(TFMWRITE(h, &block, "kept"), 0);
  // The header block, the first block after the stored text and one far beyond the file. Each
  // reads as an empty text with success, not as an error.
  for (int32_t b : {0, 2, 1000}) {
    char text[8] = "junk";
    ASSERT_EQ(TFMREAD(h, b, text), 0) << b;
    EXPECT_STREQ(text, "") << b;
    int16_t len = 9;
    ASSERT_EQ(TFMLEN(h, b, &len), 0);
    EXPECT_EQ(len, 0);
  }
  TFMCLOSE(h);
}

TEST(Memo, TextWithoutEndMarkEndsAtTheEndOfTheFile) {
  kvtest::TempDir dir;
  Bytes b(512, 0);
  // Names block 2 as next free, so block 1 counts as used although the file stops 6 bytes into it.
  b[0] = 2;
  for (char c : std::string("no end")) b.push_back(uint8_t(c));
  kvtest::writeFile("M.dbt", b);
  int16_t h = TFMOPEN("M");
  ASSERT_GT(h, 0);
  char text[16];
  ASSERT_EQ(TFMREAD(h, 1, text), 0);
  EXPECT_STREQ(text, "no end");
  // A new text goes after the last block the header names.
  int32_t block = 0;
  ASSERT_EQ(TFMWRITE(h, &block, "x"), 0);
  EXPECT_EQ(block, 2);
  TFMCLOSE(h);
  Bytes after = readFile("M.dbt");
  // Block 2 starts at 1024, so the file grows across the rest of block 1 before taking "x" and its
  // two end marks.
  EXPECT_EQ(after.size(), 1024u + 3);
  EXPECT_EQ(std::string(after.begin() + 512, after.begin() + 518), "no end");
}

TEST(Memo, NextFreeBlockReachesTheFileAtClose) {
  kvtest::TempDir dir;
  int16_t h = freshMemo();
  int32_t block = 0;
  ASSERT_EQ(TFMWRITE(h, &block, letters(700).c_str()), 0);
  // Until the close, the file still holds the old number 1. The 700 characters and 2 end marks
  // take two blocks, so the close stores 3.
  EXPECT_EQ(dbtest::le32(readFile("M.dbt"), 0), 1u);
  ASSERT_EQ(TFMCLOSE(h), 0);
  EXPECT_EQ(dbtest::le32(readFile("M.dbt"), 0), 3u);
}

TEST(Memo, ThroughTheTableHandle) {
  kvtest::TempDir dir;
  auto fields = dbtest::newsFields();
  ASSERT_EQ(TFDCREATE("NEWSTEXT", 7, fields.data()), 0);
  int16_t h = TFDOPEN("NEWSTEXT");
  ASSERT_GT(h, 0);
  int32_t block = 0;
  ASSERT_EQ(TFDMEMOWRITE(h, &block, "first line\nsecond\n\x1a"), 0);
  EXPECT_EQ(block, 1);
  int16_t len = 0;
  ASSERT_EQ(TFDMEMOLEN(h, block, &len), 0);
  // 10 characters, a line feed and 6 characters; the line feed before the end mark is not counted.
  EXPECT_EQ(len, 17);
  char text[32];
  ASSERT_EQ(TFDMEMOREAD(h, block, text), 0);
  EXPECT_STREQ(text, "first line\nsecond");
  ASSERT_EQ(TFDCLOSE(h), 0);
  // Closing the table also stores the memo file's next free block.
  EXPECT_EQ(dbtest::le32(readFile("NEWSTEXT.dbt"), 0), 2u);
}

TEST(Memo, FileReachingPastTheNextFreeBlockIsWrittenFromThatBlock) {
  kvtest::TempDir dir;
  // As an older writer left it: a text of 511 characters in block 1, its
  // second end mark spilled into block 2, and block 2 named as next free.
  Bytes b(512, 0);
  b[0] = 2;
  // The text starts at 512, so its first end mark is at 1023, the last byte of block 1, and the
  // second at 1024. Writing "y" to block 2 replaces only that second mark, and block 1 still reads
  // back whole.
  b.insert(b.end(), 511, 'x');
  b.push_back(0x1A);
  b.push_back(0x1A);
  kvtest::writeFile("M.dbt", b);
  int16_t h = TFMOPEN("M");
  ASSERT_GT(h, 0);
  int32_t block = 0;
  ASSERT_EQ(TFMWRITE(h, &block, "y"), 0);
  EXPECT_EQ(block, 2);
  char text[600];
  ASSERT_EQ(TFMREAD(h, 1, text), 0);
  EXPECT_EQ(std::string(text), std::string(511, 'x'));
  ASSERT_EQ(TFMREAD(h, 2, text), 0);
  EXPECT_STREQ(text, "y");
  ASSERT_EQ(TFMCLOSE(h), 0);
  Bytes after = readFile("M.dbt");
  EXPECT_EQ(after.size(), 1024u + 3);
  EXPECT_EQ(dbtest::le32(after, 0), 3u);
}
