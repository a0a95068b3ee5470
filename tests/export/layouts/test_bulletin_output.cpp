#include "export/layouts/bulletin_output.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/options.h"
#include "tests/export/file_size_limit.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

std::string fileText(const std::string& path) {
  kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}

struct OutputTest : ::testing::Test {
  kvtest::TempDir dir;
  EXPORTJOB job;
  BulletinOutput out;

  void SetUp() override {
    DEFAULTOPTIONS();
    BoardOptions.Codes = 'A';
    job.ColourName = std::string("C");
    job.PlainName = std::string("P");
  }
  void item(const std::string& colour, const std::string& plain) {
    out.colour().put(colour);
    if (out.plain()) out.plain()->put(plain);
  }
};

// Small items wait in memory; an item that brings enough bytes sends all of
// them out, one write per file; closing sends the rest.
TEST_F(OutputTest, ItemsGoOutInLargeWrites) {
  const std::string big(BulletinOutput::kFlushAt, 'b');
  ASSERT_TRUE(out.open(job));
  const BulletinIo before = BULLETINIO();
  item("c1", "p1");
  ASSERT_TRUE(out.itemDone(job));
  EXPECT_EQ(fileText("C"), "");
  EXPECT_EQ(fileText("P"), "");
  item(big, "p2");
  ASSERT_TRUE(out.itemDone(job));
  item("c3", "p3");
  ASSERT_TRUE(out.itemDone(job));
  ASSERT_TRUE(out.close(job));
  EXPECT_EQ(fileText("C"), "c1" + big + "c3");
  EXPECT_EQ(fileText("P"), "p1p2p3");
  // Two writes each, two closes, and the disk set to work on the large write.
  EXPECT_EQ(BULLETINIO().syscalls - before.syscalls, 7u);
  EXPECT_EQ(BULLETINIO().bytes - before.bytes, big.size() + 10);
}

// When either file cannot store a write, both are left with the whole items
// they held before it: a write at the close, or one a large item makes,
// whose failure that item's end tells.
TEST_F(OutputTest, FailedWriteLeavesBothFilesAtWholeItems) {
  struct Case {
    std::string colourBefore, plainBefore;
    const char* failed;
    size_t itemSize;
    rlim_t cap;  // the file size the system allows
  };
  const size_t big = BulletinOutput::kFlushAt;
  const Case cases[] = {
      {std::string(50, 'c'), "", "C", 20, 60},  // plain stored, colour cut partway
      {"", std::string(50, 'p'), "P", 20, 60},  // plain cut partway, colour not tried
      {std::string(big, 'c'), "", "C", big / 2, big + big / 4},
      {"", std::string(big, 'p'), "P", big / 2, big + big / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed);
    SCOPED_TRACE(c.itemSize);
    kvtest::writeFile("C", c.colourBefore);
    kvtest::writeFile("P", c.plainBefore);
    BulletinOutput o;
    job.FailedFile.clear();
    ASSERT_TRUE(o.open(job));
    const BulletinIo before = BULLETINIO();
    o.colour().put(std::string(c.itemSize, 'C'));
    o.plain()->put(std::string(c.itemSize, 'P'));
    {
      kvexport::FileSizeLimit cap(c.cap);
      ASSERT_TRUE(cap.ok());
      // A large item (both copies together kFlushAt) is written as it ends
      // and fails there; a small one at the close.
      const bool itemStored = o.itemDone(job);
      const bool closed = o.close(job);
      EXPECT_EQ(itemStored, 2 * c.itemSize < big);
      EXPECT_FALSE(itemStored && closed);
    }
    EXPECT_EQ(job.FailedFile, c.failed);
    EXPECT_EQ(fileText("C"), c.colourBefore);
    EXPECT_EQ(fileText("P"), c.plainBefore);
    EXPECT_EQ(BULLETINIO().bytes, before.bytes);
  }
}

// Two names of one file: every item goes out at once, its plain copy first,
// as if each item had opened and closed the file itself.
TEST_F(OutputTest, OneFileUnderBothNames) {
  job.PlainName = "./C";
  ASSERT_TRUE(out.open(job));
  item("c1", "p1");
  ASSERT_TRUE(out.itemDone(job));
  EXPECT_EQ(fileText("C"), "p1c1");
  item("c2", "p2");
  ASSERT_TRUE(out.itemDone(job));
  ASSERT_TRUE(out.close(job));
  EXPECT_EQ(fileText("C"), "p1c1p2c2");
}

// The one-file dialects write the coloured copy into PlainName alone.
TEST_F(OutputTest, OneFileDialects) {
  for (char codes : {'P', 'W', 'R', 'S'}) {
    SCOPED_TRACE(codes);
    BoardOptions.Codes = codes;
    BulletinOutput o;
    ASSERT_TRUE(o.open(job));
    EXPECT_EQ(o.plain(), nullptr);
    o.colour().put("coded");
    ASSERT_TRUE(o.itemDone(job));
    ASSERT_TRUE(o.close(job));
    EXPECT_EQ(fileText("P"), "coded");
    EXPECT_FALSE(kvtest::fileExists("C"));
    std::remove("P");
  }
}

// A file that cannot be opened names itself and leaves nothing open.
TEST_F(OutputTest, FileThatCannotBeOpened) {
  struct Case {
    const char* colour;
    const char* plain;
    const char* failed;
  };
  const Case cases[] = {{"none/C", "P", "none/C"}, {"C", "none/P", "none/P"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed);
    job.ColourName = c.colour;
    job.PlainName = c.plain;
    BulletinOutput o;
    EXPECT_FALSE(o.open(job));
    EXPECT_FALSE(o.isOpen());
    EXPECT_EQ(job.FailedFile, c.failed);
  }
}

}  // namespace
