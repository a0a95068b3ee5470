/*
 * Checks how bulletin text is gathered in memory with CR LF line ends and then appended to a file.
 * Text is put into an open file's buffer and reaches the disk at a flush or at the close, so write
 * errors show up there and not at the put. The tests also cover a failed open, a write stored only
 * in part, and deletion.
 */
#include "export/layouts/bulletin_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/export/file_size_limit.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(BulletinText, NewlinesBecomeCrLfOtherBytesStay) {
  BulletinText t;
  t.put("a\nb");
  t.put('\n');
  t.put(std::string_view("\r\xCD\x1a", 3));
  t.nl();
  EXPECT_EQ(t.bytes(), std::string("a\r\nb\r\n\r\xCD\x1a\r\n"));
}

TEST(BulletinFile, AppendsEachItemWhole) {
  kvtest::TempDir dir;
  kvtest::writeFile("B", std::string("old"));
  for (const char* item : {"first\n", "second\n"}) {
    BulletinFile f;
    ASSERT_TRUE(f.open("B"));
    f.text().put(item);
    // The counters are running totals, so they are read just before the close and compared by
    // difference.
    BulletinIo before = BULLETINIO();
    ASSERT_TRUE(f.close());
    // The one extra byte is the CR added before the newline: "first" and its newline are 6 bytes,
    // stored as 7.
    EXPECT_EQ(BULLETINIO().bytes - before.bytes, std::string(item).size() + 1);
    EXPECT_EQ(BULLETINIO().syscalls - before.syscalls, 2u);  // one write, one close
  }
  kvtest::Bytes want;
  for (char c : std::string("oldfirst\r\nsecond\r\n")) want.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(kvtest::readFile("B"), want);
}

TEST(BulletinFile, MissingDirectoryCannotBeOpened) {
  kvtest::TempDir dir;
  BulletinFile f;
  EXPECT_FALSE(f.open("nowhere/B"));
  // Closing a file that never opened reports failure too.
  EXPECT_FALSE(f.close());
  EXPECT_FALSE(kvtest::fileExists("nowhere/B"));
}

TEST(BulletinFile, FullDeviceIsAFailedItem) {
  if (!kvtest::fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  BulletinFile f;
  // The device opens normally and refuses every write, so the error can first appear at the close.
  ASSERT_TRUE(f.open("/dev/full"));
  f.text().put("an item\n");
  EXPECT_FALSE(f.close());
}

std::string fileText(const char* path) {
  kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}

// Items gather until flushed; a flush that can store only part of its bytes
// leaves the file as it was before that flush, and the file stays usable.
TEST(BulletinFile, PartlyStoredFlushIsCutBack) {
  kvtest::TempDir dir;
  kvtest::writeFile("B", std::string("old"));
  BulletinFile f;
  ASSERT_TRUE(f.open("B"));
  f.text().put("one\n");
  ASSERT_TRUE(f.flush());
  // The three bytes of "old" and the five of "one" with CR LF make 8.
  EXPECT_EQ(f.stored(), 8);
  {
    // With 8 bytes stored and a limit of 20, only 12 of the 30 new bytes fit, so the write stops
    // partway. The block ends the limit before the next item.
    kvexport::FileSizeLimit cap(20);
    ASSERT_TRUE(cap.ok());
    f.text().put(std::string(30, 'x'));
    EXPECT_FALSE(f.flush());
  }
  EXPECT_EQ(fileText("B"), "oldone\r\n");
  EXPECT_EQ(f.stored(), 8);
  f.text().put("two\n");
  EXPECT_TRUE(f.close());
  // The failed item was dropped from the buffer as well, or its bytes would stand before "two".
  EXPECT_EQ(fileText("B"), "oldone\r\ntwo\r\n");
}

TEST(BulletinFile, DeleteIgnoresMissingFiles) {
  kvtest::TempDir dir;
  kvtest::writeFile("B", std::string("x"));
  EXPECT_TRUE(DELETEBULLETIN("B"));
  EXPECT_FALSE(kvtest::fileExists("B"));
  EXPECT_TRUE(DELETEBULLETIN("B"));
  ASSERT_EQ(::mkdir("D", 0777), 0);
  EXPECT_FALSE(DELETEBULLETIN("D"));  // a directory is not a bulletin
  EXPECT_TRUE(DELETEBULLETIN(""));    // a blank name names no file
  EXPECT_TRUE(kvtest::fileExists("D"));
}

}  // namespace
