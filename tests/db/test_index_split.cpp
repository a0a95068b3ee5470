// Where a full node splits: the halves of a leaf for each place of the new
// key, with odd and even node capacities, and an inner node's split under a
// new root, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "tests/db/index_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using kvtest::Bytes;
using kvtest::readFile;

namespace {

// Key number k, right-justified in 4 characters and padded to the key length.
std::string keyOf(int k, int keyLen) {
  std::string s = idx::newsKey(0, k).substr(4);
  s.resize(keyLen, 'x');
  return s;
}

TEST(IndexSplit, LeafHalvesForEachPlace) {
  // Capacity n = 504 / (key length + 9). Expected halves worked out by hand
  // from h = n / 2, raised by one when h + 1 < place and n is odd; the new
  // key goes left when place <= h.
  struct Case {
    int keyLen, n, place, left, right;
  } cases[] = {
      {8, 29, 30, 15, 15}, {8, 29, 1, 15, 15},  {8, 29, 14, 15, 15}, {8, 29, 15, 14, 16},
      {8, 29, 16, 15, 15}, {47, 9, 6, 5, 5},    {47, 9, 5, 4, 6},    {100, 4, 5, 2, 3},
      {100, 4, 1, 3, 2},   {100, 4, 3, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.keyLen << " place " << c.place);
    kvtest::TempDir dir;
    ASSERT_EQ(TFICREATE("SPLIT", c.keyLen, 'C', 0, "K"), 0);
    const int16_t h = TFIOPEN("SPLIT");
    ASSERT_GT(h, 0);
    // A full leaf of keys 2, 4, ..., 2n; the new key 2 * place - 1 lands at `place`.
    for (int i = 1; i <= c.n; ++i) ASSERT_EQ(TFIPUTKEY(h, keyOf(2 * i, c.keyLen).c_str(), 2 * i), 0);
    const int added = 2 * c.place - 1;
    ASSERT_EQ(TFIPUTKEY(h, keyOf(added, c.keyLen).c_str(), added), 0);
    ASSERT_EQ(TFICLOSE(h), 0);

    const Bytes f = readFile("SPLIT.ndx");
    ASSERT_EQ(f.size(), 4u * 512);
    EXPECT_EQ(idx::le32(f, 0), 3);
    EXPECT_EQ(idx::le32(f, 4), 4);
    EXPECT_EQ(idx::countAt(f, 1), c.left);
    EXPECT_EQ(idx::countAt(f, 2), c.right);
    // Both leaves in order, the new key among them.
    std::string prev;
    int seen = 0;
    for (int block = 1; block <= 2; ++block) {
      for (int i = 1; i <= idx::countAt(f, block); ++i) {
        const idx::Entry e = idx::entryAt(f, block, i, c.keyLen);
        EXPECT_EQ(e.child, 0);
        EXPECT_EQ(e.key, keyOf(e.recno, c.keyLen));
        EXPECT_LT(prev, e.key);
        prev = e.key;
        ++seen;
      }
    }
    EXPECT_EQ(seen, c.n + 1);
    // The root: one key on disk, each entry carrying its leaf's last entry.
    EXPECT_EQ(idx::countAt(f, 3), 1);
    for (int i = 1; i <= 2; ++i) {
      const idx::Entry r = idx::entryAt(f, 3, i, c.keyLen);
      const idx::Entry last = idx::entryAt(f, i, idx::countAt(f, i), c.keyLen);
      EXPECT_EQ(r.child, i);
      EXPECT_EQ(r.recno, last.recno);
      EXPECT_EQ(r.key, last.key);
      EXPECT_EQ(r.after, 0);
    }
  }
}

TEST(IndexSplit, InnerNodeSplitsUnderANewRoot) {
  // Keys of 100 bytes: 4 entries a node. Ascending keys 1..11, worked by hand:
  // leaves 1 [1 2], 2 [3 4], 4 [5 6], 5 [7 8], 6 [9 10 11]; the old root 3
  // splits at its fifth entry (h = 2, n even): block 3 keeps [1→2, 2→4], the
  // new node 7 gets [4→6, 5→8, 6→11], and the new root 8 holds
  // [3 with key 4, 7 with key 11].
  constexpr int kLen = 100;
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("INNER", kLen, 'C', 0, "K"), 0);
  const int16_t h = TFIOPEN("INNER");
  ASSERT_GT(h, 0);
  for (int k = 1; k <= 11; ++k) ASSERT_EQ(TFIPUTKEY(h, keyOf(k, kLen).c_str(), 100 + k), 0);
  ASSERT_EQ(TFICLOSE(h), 0);

  const Bytes f = readFile("INNER.ndx");
  EXPECT_EQ(idx::le32(f, 0), 8);
  EXPECT_EQ(idx::le32(f, 4), 9);
  ASSERT_EQ(f.size(), 9u * 512);
  struct Node {
    int block, storedCount;
    std::vector<std::pair<int, int>> entries;  // (child, key number)
  } nodes[] = {
      {1, 2, {{0, 1}, {0, 2}}},          {2, 2, {{0, 3}, {0, 4}}},
      {4, 2, {{0, 5}, {0, 6}}},          {5, 2, {{0, 7}, {0, 8}}},
      {6, 3, {{0, 9}, {0, 10}, {0, 11}}}, {3, 1, {{1, 2}, {2, 4}}},
      {7, 2, {{4, 6}, {5, 8}, {6, 11}}}, {8, 1, {{3, 4}, {7, 11}}},
  };
  for (const Node& n : nodes) {
    SCOPED_TRACE(n.block);
    EXPECT_EQ(idx::countAt(f, n.block), n.storedCount);
    for (size_t i = 0; i < n.entries.size(); ++i) {
      const idx::Entry e = idx::entryAt(f, n.block, int(i) + 1, kLen);
      EXPECT_EQ(e.child, n.entries[i].first) << i;
      EXPECT_EQ(e.recno, 100 + n.entries[i].second) << i;
      EXPECT_EQ(e.key, keyOf(n.entries[i].second, kLen)) << i;
      EXPECT_EQ(e.after, 0) << i;
    }
  }
}

}  // namespace
