// The node cache: one buffer per level, kept across calls; changed nodes
// reach the file when displaced, flushed or closed, and a dropped cache
// writes nothing. Transfers are counted in node blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfslot.h"
#include "tests/db/index_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using kvtest::readFile;

namespace {

class Cache : public ::testing::Test {
 protected:
  kvtest::TempDir dir;
  int16_t h = -1;
  char key[16] = {};
  uint64_t r0 = 0, w0 = 0;

  void SetUp() override {
    ASSERT_EQ(TFICREATE("CACHE", 8, 'C', 0, "Conf_Seq"), 0);
    h = TFIOPEN("CACHE");
    ASSERT_GT(h, 0);
  }
  void TearDown() override {
    for (int16_t s = 1; s < TF_SLOTS; ++s)
      if (TfFile[s].kind() == TF_INDEX) TFICLOSE(s);
  }
  void put(int i) { ASSERT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), 0) << TfErr; }
  void mark() {
    r0 = TfNodeReads;
    w0 = TfNodeWrites;
  }
  uint64_t reads() const { return TfNodeReads - r0; }
  uint64_t writes() const { return TfNodeWrites - w0; }
  void reopen() {
    ASSERT_EQ(TFICLOSE(h), 0);
    h = TFIOPEN("CACHE");
    ASSERT_GT(h, 0);
  }
};

TEST_F(Cache, CachedPathsReadNothing) {
  for (int i = 1; i <= 500; ++i) put(i);  // three levels
  reopen();
  mark();
  ASSERT_EQ(TFIFIRST(h, key), 1);
  EXPECT_EQ(reads(), 3u);  // root, inner node, leaf
  mark();
  EXPECT_EQ(TFIFIRST(h, key), 1);
  EXPECT_EQ(TFINEXT(h, key), 2);
  std::strcpy(key, idx::newsKey(1, 5).c_str());
  EXPECT_EQ(TFIFINDKEY(h, key), 5);
  EXPECT_EQ(TFIPREV(h, key), 4);
  EXPECT_EQ(reads(), 0u);
  EXPECT_EQ(writes(), 0u);
}

TEST_F(Cache, ChangedNodeIsWrittenWhenDisplacedFlushedOrClosed) {
  for (int i = 1; i <= 100; ++i) put(i);
  ASSERT_EQ(TFIFLUSH(h), 0);
  mark();
  ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, 3).c_str(), 3), 0);  // first leaf, room left
  EXPECT_EQ(writes(), 0u);
  ASSERT_EQ(TFILAST(h, key), 100);  // the last leaf displaces the first
  EXPECT_EQ(writes(), 1u);
  mark();
  ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, 99).c_str(), 99), 0);
  ASSERT_EQ(TFIFLUSH(h), 0);
  EXPECT_EQ(writes(), 1u);
  mark();
  ASSERT_EQ(TFIFLUSH(h), 0);
  EXPECT_EQ(writes(), 0u);  // nothing changed since
  ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, 98).c_str(), 98), 0);
  reopen();
  // Each removal reached the file: a find lands on the next key kept.
  for (const auto& [gone, next] : {std::pair{3, 4}, std::pair{98, 100}, std::pair{99, 100}}) {
    std::strcpy(key, idx::newsKey(1, gone).c_str());
    EXPECT_EQ(TFIFINDKEY(h, key), next);
  }
}

TEST_F(Cache, SplitsWriteTheirNewNodesAtOnce) {
  for (int i = 1; i <= 29; ++i) put(2 * i);  // a full root leaf, even keys
  mark();
  put(59);  // root split, new key in the right half
  EXPECT_EQ(writes(), 2u);  // new leaf and new root in one transfer, then the old leaf
  mark();
  for (int i = 61; i <= 88; i += 2) put(i);  // fill the right leaf: nothing written
  EXPECT_EQ(writes(), 0u);
  put(3);  // into the left leaf: the changed right leaf is displaced
  EXPECT_EQ(writes(), 1u);
  mark();
  for (int i = 5; i <= 29; i += 2) put(i);  // the left leaf is full again
  EXPECT_EQ(writes(), 0u);
  put(1);  // splits it with the new key on the left
  EXPECT_EQ(writes(), 1u);  // only the new right half
  reopen();
  int seen = 0;
  int32_t last = 0;
  for (int32_t r = TFIFIRST(h, key); r > 0; r = TFINEXT(h, key)) {
    EXPECT_GT(r, last);
    last = r;
    ++seen;
  }
  EXPECT_EQ(seen, 29 + 1 + 14 + 1 + 13 + 1);
}

TEST_F(Cache, DroppedCacheWritesNothing) {
  for (int i = 1; i <= 10; ++i) put(i);
  reopen();
  const kvtest::Bytes before = readFile("CACHE.ndx");
  put(11);
  ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, 2).c_str(), 2), 0);
  EXPECT_EQ(TFPUTNODE(h), 0);
  EXPECT_TRUE(TFINDEX(h)->level[0].beforeFirst);
  ASSERT_EQ(TFICLOSE(h), 0);
  EXPECT_EQ(readFile("CACHE.ndx"), before);
}

TEST_F(Cache, GetNodeLoadsIntoTheCurrentLevel) {
  for (int i = 1; i <= 30; ++i) put(i);
  reopen();
  TfIndexState& s = *TFINDEX(h);
  s.curLevel = 1;
  mark();
  ASSERT_EQ(TFGETNODE(h, 2), 0);
  EXPECT_EQ(reads(), 1u);
  EXPECT_TRUE(s.level[1].loaded);
  EXPECT_EQ(s.level[1].block, 2);
  EXPECT_EQ(s.level[1].pos, 1);
  EXPECT_EQ(idx::countAt(readFile("CACHE.ndx"), 2), s.level[1].node[0]);
  ASSERT_EQ(TFGETNODE(h, 2), 0);  // already held
  EXPECT_EQ(reads(), 1u);
  s.curLevel = 0;
  ASSERT_EQ(TFGETNODE(h, 3), 0);  // the root: inner, one key on disk, two entries
  EXPECT_EQ(tfCount(s.level[0].node), 2);
  EXPECT_EQ(TFGETNODE(h, 40), -1);  // beyond the file
  EXPECT_EQ(TfErr, TFE_NODE_READ);
  EXPECT_FALSE(s.level[0].loaded);
}

}  // namespace
