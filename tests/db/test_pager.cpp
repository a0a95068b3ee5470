// The pager's one page cache holds a session's changed pages of every file
// beside the indexes' blocks: however small it is, no held page is lost
// before the commit, reads in the session see each one, and a rollback
// puts every original byte back.
#include <gtest/gtest.h>

#include <string>

#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfpager.h"
#include "db/tfsession.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

constexpr int kPages = 64;

struct CacheSize {
  explicit CacheSize(int blocks) { TfIndexCacheBlocks = blocks; }
  ~CacheSize() { TfIndexCacheBlocks = saved; }
  int saved = TfIndexCacheBlocks;
};

std::string pageText(char c) { return std::string(512, c); }

// Page p of the file as the case leaves it: the first writes a's, the
// session then puts 300 b's (page p even) or c's into the middle of each page.
std::string changed() {
  std::string all;
  for (int p = 0; p < kPages; ++p) {
    std::string page = pageText('a');
    page.replace(100, 300, 300, p % 2 ? 'c' : 'b');
    all += page;
  }
  return all;
}

std::string fileText(const char* name) {
  const kvtest::Bytes b = kvtest::readFile(name);
  return std::string(b.begin(), b.end());
}

TEST(Pager, HeldPagesOfAFileSurviveAnyCacheSizeUntilCommitOrRollback) {
  const struct {
    int cacheBlocks;
    bool commit;
  } cases[] = {{1, true}, {1, false}, {3, true}, {3, false}, {65536, true}, {65536, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cacheBlocks) + (c.commit ? " commit" : " rollback"));
    kvtest::TempDir dir;
    CacheSize size(c.cacheBlocks);
    int fd = TFLCREATE("DATA.BIN");
    ASSERT_GE(fd, 0);
    std::string original;
    for (int p = 0; p < kPages; ++p) original += pageText('a');
    ASSERT_EQ(TFLWRITE(fd, 0, original.data(), kPages * 512), kPages * 512);
    ASSERT_EQ(TFLCLOSE(fd), 0);
    // An index in the same session takes its blocks from the same cache.
    ASSERT_EQ(TFICREATE("KEYS", 8, 'C', 0, "K"), 0);
    const int16_t ix = TFIOPEN("KEYS");
    ASSERT_GT(ix, 0);

    ASSERT_EQ(TFSBEGIN("."), 0);
    fd = TFLOPEN("DATA.BIN");
    ASSERT_GE(fd, 0);
    for (int p = 0; p < kPages; ++p) {
      const std::string part(300, p % 2 ? 'c' : 'b');
      ASSERT_EQ(TFLWRITE(fd, p * 512 + 100, part.data(), 300), 300) << p;
      char key[9];
      std::snprintf(key, sizeof key, "%08d", p * 37 % 1000);
      ASSERT_EQ(TFIPUTKEY(ix, key, p + 1), 0) << p;
    }
    std::string seen(kPages * 512, '\0');
    ASSERT_EQ(TFLREAD(fd, 0, seen.data(), kPages * 512), kPages * 512);
    EXPECT_TRUE(seen == changed()) << "the session reads what it wrote";
    ASSERT_EQ(TFLCLOSE(fd), 0);
    ASSERT_EQ(TFICLOSE(ix), 0);
    if (c.commit) {
      ASSERT_EQ(TFSCOMMIT(), 0);
      EXPECT_TRUE(fileText("DATA.BIN") == changed());
    } else {
      TFSROLLBACK();
      EXPECT_TRUE(fileText("DATA.BIN") == original);
    }
  }
}

// A header written through the pager follows the changed pages of its file:
// the session's commit then stores both.
TEST(Pager, AHeaderGoesAfterTheChangedPagesOfItsFile) {
  kvtest::TempDir dir;
  int fd = TFLCREATE("PAGES.BIN");
  ASSERT_GE(fd, 0);
  const std::string before = pageText('a') + pageText('a');
  ASSERT_EQ(TFLWRITE(fd, 0, before.data(), 1024), 1024);
  ASSERT_EQ(TFLCLOSE(fd), 0);
  ASSERT_EQ(TFSBEGIN("."), 0);
  fd = TFLOPEN("PAGES.BIN");
  ASSERT_GE(fd, 0);
  tfPager().attach(fd, 0, 0);
  const std::string page = pageText('p'), header = pageText('h');
  ASSERT_TRUE(tfPager().writePages(fd, 1, reinterpret_cast<const uint8_t*>(page.data()), 1));
  EXPECT_TRUE(tfPager().hasChanged(fd)) << "in a session the page waits";
  ASSERT_TRUE(tfPager().writeHeader(fd, reinterpret_cast<const uint8_t*>(header.data()), 512));
  EXPECT_FALSE(tfPager().hasChanged(fd)) << "written before the header";
  ASSERT_EQ(TFLCLOSE(fd), 0);
  ASSERT_EQ(TFSCOMMIT(), 0);
  EXPECT_TRUE(fileText("PAGES.BIN") == header + page);
}

}  // namespace
