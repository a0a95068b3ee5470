// The block cache beneath the node cache: paths read once are not read
// again, changes made inside a session reach the file only when flushed,
// closed or committed, and whatever the cache size and whether a session is
// open, the index file ends with the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfsession.h"
#include "tests/db/index_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

struct CacheSize {
  explicit CacheSize(int blocks) { TfIndexCacheBlocks = blocks; }
  ~CacheSize() { TfIndexCacheBlocks = saved; }
  int saved = TfIndexCacheBlocks;
};

// Ends a session left open by a failed step while still in its directory.
struct EndSession {
  ~EndSession() {
    if (TFSACTIVE()) TFSROLLBACK();
  }
};

int16_t freshIndex() {
  EXPECT_EQ(TFICREATE("BLOCKS", 8, 'C', 0, "Conf_Seq"), 0);
  return TFIOPEN("BLOCKS");
}

std::string key(int i) { return idx::newsKey(i / 1000 + 1, i % 1000); }

TEST(BlockCache, PathsReadOnceAreNotReadAgain) {
  kvtest::TempDir dir;
  int16_t h = freshIndex();
  ASSERT_GT(h, 0);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(TFIPUTKEY(h, key(i * 7 % 3000).c_str(), i + 1), 0);
  ASSERT_EQ(TFICLOSE(h), 0);
  h = TFIOPEN("BLOCKS");
  ASSERT_GT(h, 0);
  char k[16];
  int seen = 0;
  for (int32_t r = TFIFIRST(h, k); r > 0; r = TFINEXT(h, k)) ++seen;
  ASSERT_EQ(seen, 3000);
  const uint64_t r0 = TfNodeReads;
  for (int i = 0; i < 3000; i += 37) {
    std::strcpy(k, key(i).c_str());
    ASSERT_GT(TFIFINDKEY(h, k), 0) << i;
  }
  for (int32_t r = TFILAST(h, k); r > 0; r = TFIPREV(h, k)) --seen;
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(TfNodeReads, r0) << "every block was held since the first walk";
  ASSERT_EQ(TFICLOSE(h), 0);
}

TEST(BlockCache, ChangesInsideASessionWaitForTheFlush) {
  kvtest::TempDir dir;
  EndSession end;
  int16_t h = freshIndex();
  ASSERT_GT(h, 0);
  const kvtest::Bytes empty = kvtest::readFile("BLOCKS.ndx");
  ASSERT_EQ(TFSBEGIN("."), 0);
  const uint64_t w0 = TfNodeWrites;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(TFIPUTKEY(h, key(i).c_str(), i + 1), 0);
  EXPECT_EQ(TfNodeWrites, w0) << "splits keep their blocks in the cache";
  ASSERT_EQ(TFIFLUSH(h), 0);
  EXPECT_GT(TfNodeWrites, w0);
  EXPECT_LT(TfNodeWrites - w0, 5u) << "contiguous blocks go out in one transfer";
  // New blocks are appended; the header and the old root wait for the commit.
  const kvtest::Bytes flushed = kvtest::readFile("BLOCKS.ndx");
  ASSERT_GT(flushed.size(), empty.size());
  EXPECT_TRUE(std::equal(empty.begin(), empty.end(), flushed.begin()));
  ASSERT_EQ(TFSCOMMIT(), 0);
  ASSERT_EQ(TFICLOSE(h), 0);
  h = TFIOPEN("BLOCKS");
  char k[16];
  int seen = 0;
  for (int32_t r = TFIFIRST(h, k); r > 0; r = TFINEXT(h, k)) ASSERT_EQ(r, ++seen);
  EXPECT_EQ(seen, 2000);
  ASSERT_EQ(TFICLOSE(h), 0);
}

// The same additions, removals, flushes and reopenings in each mode; the
// walk is checked against a model and the files compared byte for byte.
kvtest::Bytes runMixed(int cacheBlocks, bool sessions) {
  kvtest::TempDir dir;
  EndSession end;
  CacheSize size(cacheBlocks);
  std::mt19937 rng(2024);
  std::set<std::pair<std::string, int32_t>> model;
  int16_t h = freshIndex();
  if (sessions) {
    EXPECT_EQ(TFSBEGIN("."), 0);
  }
  for (int step = 0; step < 6000; ++step) {
    const int i = static_cast<int>(rng() % 4000);
    const auto rec = static_cast<int32_t>(rng() % 3 + 1);
    if (rng() % 3 != 0) {
      EXPECT_EQ(TFIPUTKEY(h, key(i).c_str(), rec), 0) << step;
      model.insert({key(i), rec});
    } else if (model.erase({key(i), rec})) {
      EXPECT_EQ(TFIDELKEY(h, key(i).c_str(), rec), 0) << step;
    }
    if (step % 701 == 0) {
      EXPECT_EQ(TFIFLUSH(h), 0);
    }
    if (step % 1500 == 1499) {
      EXPECT_EQ(TFICLOSE(h), 0);
      if (sessions) {
        EXPECT_EQ(TFSCOMMIT(), 0);
        EXPECT_EQ(TFSBEGIN("."), 0);
      }
      h = TFIOPEN("BLOCKS");
    }
  }
  char k[16];
  auto it = model.begin();
  for (int32_t r = TFIFIRST(h, k); r > 0; r = TFINEXT(h, k), ++it) {
    if (it == model.end()) {
      ADD_FAILURE() << "more keys than the model";
      break;
    }
    EXPECT_EQ(std::string(k, 8), it->first);
    EXPECT_EQ(r, it->second);
  }
  EXPECT_TRUE(it == model.end());
  EXPECT_EQ(TFICLOSE(h), 0);
  if (sessions) {
    EXPECT_EQ(TFSCOMMIT(), 0);
  }
  return kvtest::readFile("BLOCKS.ndx");
}

TEST(BlockCache, FileBytesAreTheSameWhateverTheCacheSizeAndSessions) {
  const kvtest::Bytes plain = runMixed(TfIndexCacheBlocks, false);
  ASSERT_GT(plain.size(), 512u * 50);
  const struct {
    int blocks;
    bool sessions;
  } modes[] = {{1, false}, {3, true}, {8, true}, {TfIndexCacheBlocks, true}};
  for (const auto& m : modes) {
    SCOPED_TRACE(std::to_string(m.blocks) + (m.sessions ? " blocks, sessions" : " blocks"));
    EXPECT_TRUE(runMixed(m.blocks, m.sessions) == plain);
  }
}

// count keys into each index, a key into each in turn; handle h takes the
// keys in its own order.
void putAll(const std::vector<int16_t>& handles, int count) {
  for (int i = 0; i < count; ++i)
    for (size_t h = 0; h < handles.size(); ++h)
      ASSERT_EQ(TFIPUTKEY(handles[h], key((i * 7 + static_cast<int>(h) * 13) % count).c_str(),
                          i + 1),
                0)
          << i;
}

// Two indexes in one session share the cache: what eviction writes of one
// reaches that file, never the other.
TEST(BlockCache, TwoIndexesInOneCacheEachEndWithTheirOwnBytes) {
  kvtest::Bytes alone[2];
  {
    kvtest::TempDir dir;
    for (int n = 0; n < 2; ++n) {
      const std::string name = n == 0 ? "ONE" : "TWO";
      ASSERT_EQ(TFICREATE(name.c_str(), 8, 'C', 0, "Conf_Seq"), 0);
      const int16_t h = TFIOPEN(name.c_str());
      ASSERT_GT(h, 0);
      std::vector<int16_t> handles(2, -1);
      handles[static_cast<size_t>(n)] = h;
      // The same keys as below, one index at a time.
      for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(TFIPUTKEY(h, key((i * 7 + n * 13) % 1500).c_str(), i + 1), 0);
      ASSERT_EQ(TFICLOSE(h), 0);
      alone[n] = kvtest::readFile(name + ".ndx");
    }
  }
  kvtest::TempDir dir;
  EndSession end;
  CacheSize size(3);
  ASSERT_EQ(TFICREATE("ONE", 8, 'C', 0, "Conf_Seq"), 0);
  ASSERT_EQ(TFICREATE("TWO", 8, 'C', 0, "Conf_Seq"), 0);
  const std::vector<int16_t> handles = {TFIOPEN("ONE"), TFIOPEN("TWO")};
  ASSERT_GT(handles[0], 0);
  ASSERT_GT(handles[1], 0);
  ASSERT_EQ(TFSBEGIN("."), 0);
  putAll(handles, 1500);
  ASSERT_EQ(TFSCOMMIT(), 0);
  ASSERT_EQ(TFICLOSE(handles[0]), 0);
  ASSERT_EQ(TFICLOSE(handles[1]), 0);
  EXPECT_TRUE(kvtest::readFile("ONE.ndx") == alone[0]);
  EXPECT_TRUE(kvtest::readFile("TWO.ndx") == alone[1]);
}

// The cache keeps a file's blocks only while a handle of it is open: the
// next file opened under the same descriptor number reads its own.
TEST(BlockCache, AClosedIndexLeavesNoBlocksForTheNextFile) {
  kvtest::TempDir dir;
  int16_t h = freshIndex();
  ASSERT_GT(h, 0);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(TFIPUTKEY(h, key(i).c_str(), i + 1), 0);
  char k[16];
  int seen = 0;
  for (int32_t r = TFIFIRST(h, k); r > 0; r = TFINEXT(h, k)) ++seen;
  ASSERT_EQ(seen, 3000);
  ASSERT_EQ(TFICLOSE(h), 0);
  ASSERT_EQ(TFICREATE("OTHER", 8, 'C', 0, "Conf_Seq"), 0);
  h = TFIOPEN("OTHER");
  ASSERT_GT(h, 0);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(TFIPUTKEY(h, key(5000 + i).c_str(), i + 1), 0);
  seen = 0;
  for (int32_t r = TFIFIRST(h, k); r > 0; r = TFINEXT(h, k)) {
    ASSERT_EQ(std::string(k, 8), key(5000 + seen)) << seen;
    ++seen;
  }
  EXPECT_EQ(seen, 3000);
  ASSERT_EQ(TFICLOSE(h), 0);
}

}  // namespace
