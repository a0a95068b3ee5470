// Edge cases of adding, removing, finding and walking keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfslot.h"
#include "tests/db/index_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using kvtest::Bytes;
using kvtest::readFile;

namespace {

using Pairs = std::vector<std::pair<std::string, int32_t>>;

class Index : public ::testing::Test {
 protected:
  kvtest::TempDir dir;
  int16_t h = -1;
  char key[128] = {};

  // Every test leaves the slot table as it found it.
  void TearDown() override {
    for (int16_t s = 1; s < TF_SLOTS; ++s)
      if (TfFile[s].kind() == TF_INDEX) TFICLOSE(s);
  }

  void open(int keyLen = 8) {
    ASSERT_EQ(TFICREATE("EDGE", keyLen, 'C', 0, "Edge"), 0);
    h = TFIOPEN("EDGE");
    ASSERT_GT(h, 0);
  }
  void reopen() {
    ASSERT_EQ(TFICLOSE(h), 0);
    h = TFIOPEN("EDGE");
    ASSERT_GT(h, 0);
  }
  void put(const std::string& k, int32_t rec) { ASSERT_EQ(TFIPUTKEY(h, k.c_str(), rec), 0) << TfErr; }
  Pairs forward() {
    Pairs out;
    for (int32_t r = TFIFIRST(h, key); r > 0; r = TFINEXT(h, key)) out.emplace_back(key, r);
    return out;
  }
  Pairs backward() {
    Pairs out;
    for (int32_t r = TFILAST(h, key); r > 0; r = TFIPREV(h, key)) out.emplace_back(key, r);
    return out;
  }
  // News keys of conference 1, sequence 1..n, record number = sequence.
  void fill(int n) {
    for (int i = 1; i <= n; ++i) put(idx::newsKey(1, i), i);
  }
};

TEST_F(Index, SameKeyAndRecordStoredOnce_OtherRecordsOrderedByNumber) {
  open();
  const std::string k = idx::newsKey(3, 9);
  for (int32_t rec : {7, 7, 12, 2, 12, 7}) {
    EXPECT_EQ(TFIPUTKEY(h, k.c_str(), rec), 0);
    EXPECT_EQ(TfErr, 0);
  }
  const Pairs want{{k, 2}, {k, 7}, {k, 12}};
  EXPECT_EQ(forward(), want);
  reopen();
  EXPECT_EQ(forward(), want);
}

TEST_F(Index, DescendingInsertionsWalkAscending) {
  open();
  constexpr int kKeys = 200;  // three levels with 29 entries a node
  for (int i = kKeys; i >= 1; --i) put(idx::newsKey(1, i), i);
  Pairs up, down;
  for (int i = 1; i <= kKeys; ++i) up.emplace_back(idx::newsKey(1, i), i);
  down.assign(up.rbegin(), up.rend());
  EXPECT_EQ(forward(), up);
  EXPECT_EQ(backward(), down);
  reopen();
  EXPECT_EQ(forward(), up);
  EXPECT_EQ(backward(), down);
}

TEST_F(Index, WalkEndsAreSticky_AndTurnBack) {
  for (int n : {1, 3, 100}) {
    SCOPED_TRACE(n);
    open();
    fill(n);
    const std::string last = idx::newsKey(1, n), first = idx::newsKey(1, 1);
    ASSERT_EQ(TFILAST(h, key), n);
    EXPECT_EQ(TFINEXT(h, key), 0);
    EXPECT_EQ(TFINEXT(h, key), 0);
    EXPECT_EQ(TFIPREV(h, key), n);
    EXPECT_EQ(key, last);
    ASSERT_EQ(TFIFIRST(h, key), 1);
    EXPECT_EQ(TFIPREV(h, key), 0);
    EXPECT_EQ(TFIPREV(h, key), 0);
    EXPECT_EQ(TFINEXT(h, key), 1);
    EXPECT_EQ(key, first);
    ASSERT_EQ(TFICLOSE(h), 0);
  }
}

TEST_F(Index, AddingPositionsTheWalkOnTheNewEntry) {
  open();
  fill(60);  // two levels
  for (int gap : {1, 14, 15, 16, 29, 31, 45, 60}) {
    SCOPED_TRACE(gap);
    ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, gap).c_str(), gap), 0);
    put(idx::newsKey(1, gap), gap);
    EXPECT_EQ(TFINEXT(h, key), gap < 60 ? gap + 1 : 0);
    put(idx::newsKey(1, gap), gap);  // already there: positioned on it
    EXPECT_EQ(TFIPREV(h, key), gap - 1);
  }
}

TEST_F(Index, RemovingTheOnlyKeyLeavesRootOneNextFreeTwo) {
  for (int n : {1, 30, 500}) {
    SCOPED_TRACE(n);
    open();
    fill(n);
    reopen();
    for (int i = n; i >= 1; --i) ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, i).c_str(), i), 0) << i;
    EXPECT_EQ(TFIFIRST(h, key), 0);
    EXPECT_EQ(TfErr, TFE_IFIRST_EMPTY);
    ASSERT_EQ(TFICLOSE(h), 0);
    const Bytes f = readFile("EDGE.ndx");
    EXPECT_EQ(idx::le32(f, 0), 1);
    EXPECT_EQ(idx::le32(f, 4), 2);
    EXPECT_EQ(idx::le32(f, 512), 0);  // the empty root
    // Blocks are taken again from 2 on, and the index works as new.
    h = TFIOPEN("EDGE");
    fill(40);
    EXPECT_EQ(forward().size(), 40u);
    ASSERT_EQ(TFICLOSE(h), 0);
    EXPECT_EQ(idx::le32(readFile("EDGE.ndx"), 0), 3);
  }
}

TEST_F(Index, RemovingALeafsLargestKeyUpdatesItsParent) {
  open();
  fill(30);  // leaves 1-15 (block 1) and 16-30 (block 2) under root block 3
  struct Case {
    int removed;
    int block;   // leaf whose entry in the root changes
    int entry;   // that entry, from 1
    int carried; // the key it carries afterwards
  };
  for (const Case c : {Case{15, 1, 1, 14}, Case{14, 1, 1, 13}, Case{13, 1, 1, 12}}) {
    SCOPED_TRACE(c.removed);
    ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, c.removed).c_str(), c.removed), 0);
    reopen();
    const Bytes f = readFile("EDGE.ndx");
    ASSERT_EQ(idx::le32(f, 0), 3);
    const idx::Entry e = idx::entryAt(f, 3, c.entry, 8);
    EXPECT_EQ(e.child, c.block);
    EXPECT_EQ(e.key, idx::newsKey(1, c.carried));
    EXPECT_EQ(e.recno, c.carried);
  }
  // A find between the leaves lands on the right leaf's first key.
  std::strcpy(key, idx::newsKey(1, 14).c_str());
  key[7] = '5';  // "   1  15": removed
  EXPECT_EQ(TFIFINDKEY(h, key), 16);
}

TEST_F(Index, RemovalFromAnEmptyIndexSucceedsWith2001) {
  open();
  EXPECT_EQ(TFIDELKEY(h, idx::newsKey(1, 1).c_str(), 1), 0);
  EXPECT_EQ(TfErr, TFE_IDELKEY_EMPTY);
  put(idx::newsKey(1, 1), 1);
  ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, 1).c_str(), 1), 0);
  EXPECT_EQ(TFIDELKEY(h, idx::newsKey(1, 1).c_str(), 1), 0);
  EXPECT_EQ(TfErr, TFE_IDELKEY_EMPTY);
}

TEST_F(Index, RemovingWhatIsNotThereFailsWithTfErrZeroAndKeepsEverything) {
  open();
  fill(100);
  const Pairs before = forward();
  struct Case {
    std::string key;
    int32_t rec;
  };
  const std::vector<Case> cases{{idx::newsKey(1, 5), 6},   // key there, other record
                                {idx::newsKey(1, 101), 101},  // above every key
                                {idx::newsKey(0, 1), 1},      // below every key
                                {idx::newsKey(2, 50), 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(TFIDELKEY(h, c.key.c_str(), c.rec), -1);
    EXPECT_EQ(TfErr, 0);
  }
  // Keys added just before are still there after the failures, and on disk.
  EXPECT_EQ(forward(), before);
  reopen();
  EXPECT_EQ(forward(), before);
}

TEST_F(Index, RecordNumberBelowOneIsRefusedBeforeAnythingChanges) {
  open();
  fill(40);
  reopen();
  const Bytes before = readFile("EDGE.ndx");
  for (int32_t rec : {0, -1, INT32_MIN}) {
    EXPECT_EQ(TFIPUTKEY(h, idx::newsKey(1, 3).c_str(), rec), -1);
    EXPECT_EQ(TfErr, TFE_IPUT_RECNO);
  }
  ASSERT_EQ(TFICLOSE(h), 0);
  EXPECT_EQ(readFile("EDGE.ndx"), before);
}

TEST_F(Index, FindAboveEveryKeyFails2103_ThenNextGivesTheFirst) {
  open();
  for (int n : {5, 200}) {
    SCOPED_TRACE(n);
    fill(n);
    std::strcpy(key, idx::newsKey(9, 1).c_str());
    EXPECT_EQ(TFIFINDKEY(h, key), -1);
    EXPECT_EQ(TfErr, TFE_IFIND_NONE);
    EXPECT_EQ(TFINEXT(h, key), 1);
    EXPECT_EQ(std::string(key), idx::newsKey(1, 1));
  }
  // The keys added before the failed find reach the file.
  reopen();
  EXPECT_EQ(forward().size(), 200u);
}

TEST_F(Index, ConferencePrefixFindsItsFirstItemOrTheNextConference) {
  open();
  int32_t rec = 0;
  for (int conf : {3, 7, 12})
    for (int seq = 1; seq <= 40; ++seq) put(idx::newsKey(conf, seq), ++rec);
  struct Case {
    int conf;
    int32_t rec;       // expected record
    int foundConf;
  };
  for (const Case c : {Case{7, 41, 7}, Case{3, 1, 3}, Case{5, 41, 7}, Case{8, 81, 12},
                       Case{1, 1, 3}}) {
    SCOPED_TRACE(c.conf);
    // Four characters of conference number and a NUL; the rest is garbage
    // that must not be looked at.
    std::memset(key, 'Z', sizeof key);
    std::snprintf(key, 5, "%4d", c.conf);
    EXPECT_EQ(TFIFINDKEY(h, key), c.rec);
    EXPECT_EQ(std::string(key), idx::newsKey(c.foundConf, 1));
  }
  std::snprintf(key, 5, "%4d", 13);
  EXPECT_EQ(TFIFINDKEY(h, key), -1);
  EXPECT_EQ(TfErr, TFE_IFIND_NONE);
}

TEST_F(Index, FindContinuesTheWalkBothWays) {
  open();
  fill(100);
  for (int at : {1, 15, 16, 50, 100}) {
    SCOPED_TRACE(at);
    std::strcpy(key, idx::newsKey(1, at).c_str());
    ASSERT_EQ(TFIFINDKEY(h, key), at);
    EXPECT_EQ(TFINEXT(h, key), at < 100 ? at + 1 : 0);
    std::strcpy(key, idx::newsKey(1, at).c_str());
    ASSERT_EQ(TFIFINDKEY(h, key), at);
    EXPECT_EQ(TFIPREV(h, key), at - 1);
  }
}

TEST_F(Index, AfterARemovalTheWalkGoesOnFromTheGap) {
  // One level (10 keys), two levels (100) and three (1000), removing first,
  // middle, leaf-boundary and last keys.
  for (int n : {10, 100, 1000}) {
    open();
    fill(n);
    for (int gone : {1, 2, n / 2, 15, 16, n - 1, n}) {
      SCOPED_TRACE(std::to_string(n) + " remove " + std::to_string(gone));
      if (gone > n) continue;
      ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, gone).c_str(), gone), 0);
      // Next: the first remaining key above; previous: the last below.
      Pairs all = forward();
      int32_t after = 0, before = 0;
      for (const auto& [k, r] : all) {
        if (r > gone && after == 0) after = r;
        if (r < gone) before = r;
      }
      put(idx::newsKey(1, gone), gone);
      ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, gone).c_str(), gone), 0);
      EXPECT_EQ(TFINEXT(h, key), after);
      put(idx::newsKey(1, gone), gone);
      ASSERT_EQ(TFIDELKEY(h, idx::newsKey(1, gone).c_str(), gone), 0);
      EXPECT_EQ(TFIPREV(h, key), before);
      put(idx::newsKey(1, gone), gone);
    }
    ASSERT_EQ(TFICLOSE(h), 0);
  }
}

TEST_F(Index, ShorterStoredKeyIsRemovedByAKeyMatchingUpToItsNul) {
  open();
  put("AB", 4);  // stored as "AB" and six NUL bytes
  put("ABCDEFGH", 5);
  EXPECT_EQ(TFIDELKEY(h, "ABQQQQQQ", 4), 0);
  const Pairs want{{"ABCDEFGH", 5}};
  EXPECT_EQ(forward(), want);
}

TEST_F(Index, SignedByteOrder) {
  open(2);
  put("\x80" "a", 1);
  put("\x7F" "a", 2);
  put("a" "\xFF", 3);
  put("aa", 4);
  put(" a", 5);
  const Pairs want{{"\x80" "a", 1}, {" a", 5}, {"a" "\xFF", 3}, {"aa", 4}, {"\x7F" "a", 2}};
  EXPECT_EQ(forward(), want);
}

TEST_F(Index, HandlesThatAreNotAnOpenIndex) {
  open();
  const int16_t closed = h;
  ASSERT_EQ(TFICLOSE(h), 0);
  for (int16_t bad : {int16_t(-1), int16_t(0), int16_t(15), closed}) {
    SCOPED_TRACE(bad);
    auto fails = [](int32_t result, int16_t err) {
      EXPECT_EQ(result, -1) << err;
      EXPECT_EQ(TfErr, err);
    };
    fails(TFIPUTKEY(bad, "A", 1), TFE_IPUT_HANDLE);
    fails(TFIDELKEY(bad, "A", 1), TFE_IDELKEY_HANDLE);
    fails(TFIFINDKEY(bad, key), TFE_IFIND_HANDLE);
    fails(TFIFIRST(bad, key), TFE_IFIRST_HANDLE);
    fails(TFINEXT(bad, key), TFE_INEXT_HANDLE);
    fails(TFILAST(bad, key), TFE_ILAST_HANDLE);
    fails(TFIPREV(bad, key), TFE_IPREV_HANDLE);
    fails(TFIFLUSH(bad), TFE_IFLUSH_HANDLE);
    fails(TFICLOSE(bad), TFE_ICLOSE_HANDLE);
  }
}

TEST_F(Index, OpenFailures) {
  EXPECT_EQ(TFIOPEN("MISSING"), -1);
  EXPECT_EQ(TfErr, TFE_IOPEN_OPEN);
  open();
  std::vector<int16_t> held{h};
  for (int16_t s; (s = TFIOPEN("EDGE")) > 0;) held.push_back(s);
  EXPECT_EQ(TfErr, TFE_IOPEN_SLOT);
  EXPECT_EQ(held.size(), 14u);
  for (int16_t s : held) EXPECT_EQ(TFICLOSE(s), 0);
}

TEST_F(Index, FlushWritesChangedNodesAndKeepsThemCached) {
  open();
  fill(100);
  ASSERT_EQ(TFIFLUSH(h), 0);
  // The nodes are on disk; the header gets its root at close.
  const Bytes flushed = readFile("EDGE.ndx");
  ASSERT_EQ(TFICLOSE(h), 0);
  const Bytes closed = readFile("EDGE.ndx");
  ASSERT_EQ(flushed.size(), closed.size());
  EXPECT_TRUE(std::equal(flushed.begin() + 512, flushed.end(), closed.begin() + 512));
  EXPECT_NE(idx::le32(flushed, 0), idx::le32(closed, 0));
}

TEST_F(Index, ThirtyTwoLevelsAreTheLimit) {
  // A path of 31 full inner nodes above a full leaf, keys of 100 bytes
  // (four entries a node): blocks 3..33 are levels 0..30, block 2 the leaf,
  // block 1 a leaf under every other entry.
  open(100);
  ASSERT_EQ(TFICLOSE(h), 0);
  constexpr int kEntry = 109;
  Bytes f = readFile("EDGE.ndx");
  f.resize(34 * 512, 0);
  idx::put32(f, 0, 3);
  idx::put32(f, 4, 34);
  auto setEntry = [&](int block, int i, int32_t child, int32_t rec, const std::string& k) {
    const size_t at = 512 * size_t(block) + 4 + size_t(i - 1) * kEntry;
    idx::put32(f, at, child);
    idx::put32(f, at + 4, rec);
    std::memcpy(&f[at + 8], k.data(), k.size());
  };
  f[512] = 1;
  setEntry(1, 1, 0, 1, "A");
  f[2 * 512] = 4;
  for (int i = 1; i <= 4; ++i) setEntry(2, i, 0, 10 + i, "B" + std::to_string(i));
  for (int level = 0; level <= 30; ++level) {
    const int block = 3 + level;
    f[512 * block] = 3;  // three keys, four entries
    for (int i = 1; i <= 3; ++i) setEntry(block, i, 1, 1, "A");
    setEntry(block, 4, level == 30 ? 2 : block + 1, 14, "B4");
  }
  kvtest::writeFile("EDGE.ndx", f);

  h = TFIOPEN("EDGE");
  ASSERT_GT(h, 0);
  ASSERT_EQ(TFILAST(h, key), 14);
  EXPECT_EQ(std::string(key), "B4");
  EXPECT_EQ(TFIPREV(h, key), 13);
  // Splitting every node of the path would need a 33rd level.
  EXPECT_EQ(TFIPUTKEY(h, "C", 20), -1);
  EXPECT_EQ(TfErr, TFE_IPUT_ROOTMEM);
  std::strcpy(key, "B3");
  EXPECT_EQ(TFIFINDKEY(h, key), 13);
  // Removing from the deepest leaf works, and makes room again.
  ASSERT_EQ(TFIDELKEY(h, "B1", 11), 0);
  EXPECT_EQ(TFIPUTKEY(h, "C", 20), 0);
  ASSERT_EQ(TFILAST(h, key), 20);
  ASSERT_EQ(TFICLOSE(h), 0);
}

}  // namespace
