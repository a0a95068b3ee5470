// Closing an index and failing writes: nodes first, header last, no header
// when a node could not be written, a half-done change never reaches the
// file (nor, in a session, over what the session had), changes of earlier
// calls survive a failed find, and a node on disk
// never names a child whose changes only the cache holds.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "db/tfslot.h"
#include "tests/db/db_test_util.h"
#include "tests/db/index_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using kvtest::Bytes;
using kvtest::readFile;

namespace {

// Writes at or past `limit` bytes fail while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit r = saved_;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

// 46 keys: leaves 1, 2 and 4 under root 3; the changed leaf 4 is cached.
int16_t grown() {
  EXPECT_EQ(TFICREATE("CLOSE", 8, 'C', 0, "Conf_Seq"), 0);
  const int16_t h = TFIOPEN("CLOSE");
  for (int i = 1; i <= 46; ++i) EXPECT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), 0);
  return h;
}

TEST(IndexClose, NoHeaderWhenANodeCannotBeWritten) {
  kvtest::TempDir dir;
  const int16_t h = grown();
  {
    FileSizeLimit limit(4 * 512);  // block 4 can no longer be written
    EXPECT_EQ(TFICLOSE(h), -1);
    EXPECT_EQ(TfErr, TFE_ICLOSE_FLUSH);
  }
  EXPECT_EQ(TfFile[h].kind(), TF_FREE);  // the slot is released all the same
  const Bytes f = readFile("CLOSE.ndx");
  EXPECT_EQ(idx::le32(f, 0), 1);  // the header still names the first root
  EXPECT_EQ(idx::le32(f, 4), 2);
}

TEST(IndexClose, HeaderAfterTheNodes) {
  kvtest::TempDir dir;
  const int16_t h = grown();
  ASSERT_EQ(TFICLOSE(h), 0);
  const Bytes f = readFile("CLOSE.ndx");
  EXPECT_EQ(idx::le32(f, 0), 3);
  EXPECT_EQ(idx::le32(f, 4), 5);
  EXPECT_EQ(idx::le32(f, 4 * 512), 16);  // keys 31-46 in leaf 4
  EXPECT_EQ(idx::entryAt(f, 4, 16, 8).key, idx::newsKey(1, 46));
}

TEST(IndexClose, AnotherKindsHandleIsLeftOpen) {
  kvtest::TempDir dir;
  TvarT fields[1] = {};
  std::snprintf(fields[0].fnam, sizeof fields[0].fnam, "NAME");
  fields[0].ftyp = 'C';
  fields[0].flen = 10;
  ASSERT_EQ(TFDCREATE("TABLE", 1, fields), 0) << TfErr;
  const int16_t t = TFDOPEN("TABLE");
  ASSERT_GT(t, 0) << TfErr;
  EXPECT_EQ(TFICLOSE(t), -1);
  EXPECT_EQ(TfErr, TFE_ICLOSE_HANDLE);
  EXPECT_EQ(TFIFLUSH(t), -1);
  EXPECT_EQ(TfErr, TFE_IFLUSH_HANDLE);
  // The table still works and closes normally.
  EXPECT_GT(TFDNEWREC(t), 0);
  EXPECT_EQ(TFDCLOSE(t), 0) << TfErr;
}

int walkCount(int16_t h) {
  char key[16];
  int n = 0;
  for (int32_t r = TFIFIRST(h, key); r > 0; r = TFINEXT(h, key)) ++n;
  return n;
}

TEST(IndexWriteFailure, HalfDoneSplitNeverReachesTheFile) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("CLOSE", 8, 'C', 0, "Conf_Seq"), 0);
  int16_t h = TFIOPEN("CLOSE");
  for (int i = 1; i <= 29; ++i) ASSERT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), 0);
  ASSERT_EQ(TFIFLUSH(h), 0);
  {
    FileSizeLimit limit(2 * 512);  // the split's new blocks 2 and 3 fail
    EXPECT_EQ(TFIPUTKEY(h, idx::newsKey(1, 30).c_str(), 30), -1);
    EXPECT_EQ(TfErr, TFE_IPUT_WRITENEW);
  }
  EXPECT_TRUE(TFINDEX(h)->level[0].beforeFirst);
  ASSERT_EQ(TFICLOSE(h), 0);
  const Bytes f = readFile("CLOSE.ndx");
  EXPECT_EQ(idx::le32(f, 0), 1);
  h = TFIOPEN("CLOSE");
  EXPECT_EQ(walkCount(h), 29);
  EXPECT_EQ(TFICLOSE(h), 0);
}

// In a session the index's pages are the session's own once flushed: a
// change given up half-way must leave them as the session had them, not as
// the file has them (empty) nor half-changed.
TEST(IndexWriteFailure, AChangeGivenUpInASessionLeavesTheSessionsPages) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("CLOSE", 8, 'C', 0, "Conf_Seq"), 0);
  ASSERT_EQ(TFSBEGIN("."), 0);
  int16_t h = TFIOPEN("CLOSE");
  for (int i = 1; i <= 29; ++i) ASSERT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), 0);
  ASSERT_EQ(TFIFLUSH(h), 0);  // the full root, held by the session
  // A next free block on the path (a damaged header) stops the split after
  // the root's entries were moved for it.
  TfIndexState& s = *TFINDEX(h);
  const int32_t next = s.freeBlock;
  s.freeBlock = s.root;
  EXPECT_EQ(TFIPUTKEY(h, idx::newsKey(1, 30).c_str(), 30), -1);
  EXPECT_EQ(TfErr, TFE_IPUT_WRITENEW);
  s.freeBlock = next;
  EXPECT_EQ(walkCount(h), 29);
  EXPECT_EQ(TFICHECK(h), 0) << TfErr;
  ASSERT_EQ(TFICLOSE(h), 0);
  ASSERT_EQ(TFSCOMMIT(), 0) << TfErr;
  h = TFIOPEN("CLOSE");
  EXPECT_EQ(walkCount(h), 29);
  EXPECT_EQ(TFICHECK(h), 0) << TfErr;
  EXPECT_EQ(TFICLOSE(h), 0);
}

TEST(IndexWriteFailure, FailedFindKeepsEarlierChanges) {
  kvtest::TempDir dir;
  const int16_t h = grown();  // the changed leaf 4 is cached
  char key[16];
  {
    FileSizeLimit limit(4 * 512);
    std::snprintf(key, sizeof key, "%s", idx::newsKey(1, 1).c_str());
    EXPECT_EQ(TFIFINDKEY(h, key), -1);  // leaf 1 would displace leaf 4
    EXPECT_EQ(TfErr, TFE_NODE_WRITE);
  }
  std::snprintf(key, sizeof key, "%s", idx::newsKey(1, 1).c_str());
  EXPECT_EQ(TFIFINDKEY(h, key), 1);
  ASSERT_EQ(TFICLOSE(h), 0);
  const int16_t r = TFIOPEN("CLOSE");
  EXPECT_EQ(walkCount(r), 46);
  EXPECT_EQ(TFICLOSE(r), 0);
}

// Keys of the index in walk order.
std::vector<std::string> walkKeys(int16_t h) {
  std::vector<std::string> keys;
  char key[128];  // the longest key and its NUL
  for (int32_t r = TFIFIRST(h, key); r > 0; r = TFINEXT(h, key)) keys.emplace_back(key);
  return keys;
}

TEST(IndexWriteFailure, ChangesLostAfterARootSplitLeaveAnOrderedTree) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("CLOSE", 8, 'C', 0, "Conf_Seq"), 0);
  int16_t h = TFIOPEN("CLOSE");
  std::vector<std::string> kept;
  for (int i = 20; i <= 48; ++i) {
    kept.push_back(idx::newsKey(1, i));
    ASSERT_EQ(TFIPUTKEY(h, kept.back().c_str(), i), 0);
  }
  ASSERT_EQ(TFIFLUSH(h), 0);  // the full root leaf is in block 1
  // The root splits with the new key in the old (left) node, under a new root.
  kept.insert(kept.begin(), idx::newsKey(1, 1));
  ASSERT_EQ(TFIPUTKEY(h, kept.front().c_str(), 1), 0);
  ASSERT_NE(TFINDEX(h)->root, 1);
  // More keys in the left leaf, then a split of it that cannot be written.
  for (int i = 2; i <= 15; ++i) ASSERT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), 0);
  {
    FileSizeLimit limit(4 * 512);
    EXPECT_EQ(TFIPUTKEY(h, idx::newsKey(1, 16).c_str(), 16), -1);
    EXPECT_EQ(TfErr, TFE_IPUT_WRITENEW);
  }
  TFICLOSE(h);
  h = TFIOPEN("CLOSE");
  ASSERT_GT(h, 0);
  const std::vector<std::string> keys = walkKeys(h);
  // Whatever was lost, the file holds each key once, in order, and every key
  // that was in place when the split reached the file.
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]) << i;
  for (const std::string& k : kept)
    EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
  EXPECT_EQ(TFICLOSE(h), 0);
}

TEST(IndexClose, CloseAllAfterAFailedNodeWriteKeepsTheHeaderAndClosesTheRest) {
  kvtest::TempDir dir;
  auto fields = dbtest::newsFields();
  ASSERT_EQ(TFDCREATE("NEWSTEXT", 7, fields.data()), 0);
  const int16_t t = TFDOPEN("NEWSTEXT");
  ASSERT_GT(t, 0) << TfErr;
  int32_t block = 0;
  ASSERT_EQ(TFDMEMOWRITE(t, &block, "text\n\x1a"), 0);
  char rec[99] = {};
  std::memcpy(rec + 95, &block, 4);
  const int32_t no = TFDNEWREC(t);
  ASSERT_EQ(TFDWRITE(t, no, rec, TF_LIVE), 0);

  grown();  // its changed leaf 4 lies past the limit below
  Bytes header = readFile("CLOSE.ndx");
  header.resize(512);
  ASSERT_EQ(TFICREATE("SMALL", 8, 'C', 0, "Conf_Seq"), 0);
  const int16_t small = TFIOPEN("SMALL");
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(TFIPUTKEY(small, idx::newsKey(2, i).c_str(), i), 0);

  TfErr = TFE_IPUT_WRITENEW;  // the failure that led here
  {
    FileSizeLimit limit(4 * 512);
    TFCLOSEALL();
  }
  EXPECT_EQ(TfErr, TFE_IPUT_WRITENEW);
  for (int16_t h = 1; h < TF_SLOTS; ++h) EXPECT_EQ(TfFile[h].kind(), TF_FREE) << h;

  // The index whose node could not be written keeps the header it had.
  const Bytes f = readFile("CLOSE.ndx");
  EXPECT_TRUE(std::equal(header.begin(), header.end(), f.begin()));
  // Everything else was closed and brought up to date.
  EXPECT_EQ(dbtest::le32(readFile("NEWSTEXT.dbf"), 4), uint32_t(no));
  EXPECT_EQ(dbtest::le32(readFile("NEWSTEXT.dbt"), 0), uint32_t(block + 1));
  const int16_t r = TFIOPEN("SMALL");
  EXPECT_EQ(walkCount(r), 3);
  EXPECT_EQ(TFICLOSE(r), 0);
}

// Keys of 100 bytes (4 entries a node): the number right-justified in 4
// characters, padded with 'x'.
std::string wideKey(int k) {
  std::string s = idx::newsKey(0, k).substr(4);
  s.resize(100, 'x');
  return s;
}

TEST(IndexWriteFailure, AParentNeverReachesTheFileBeforeItsSplitChild) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("WIDE", 100, 'C', 0, "K"), 0);
  int16_t h = TFIOPEN("WIDE");
  for (int k = 100; k <= 1100; k += 100) ASSERT_EQ(TFIPUTKEY(h, wideKey(k).c_str(), k), 0);
  ASSERT_EQ(TFICLOSE(h), 0);
  // Three levels: root 8 over inner nodes 3 and 7; leaf 2 [300 400] under 3.
  h = TFIOPEN("WIDE");
  for (int k : {310, 320, 330, 340, 325}) ASSERT_EQ(TFIPUTKEY(h, wideKey(k).c_str(), k), 0);
  // Leaf 2 split into 2 and 9, then leaf 9 split with the new key in its
  // left half: leaf 9 and its parent 3 are changed in the cache only.
  const TfIndexState& s = *TFINDEX(h);
  ASSERT_EQ(s.level[1].block, 3);
  ASSERT_TRUE(s.level[1].changed);
  ASSERT_EQ(s.level[2].block, 9);
  ASSERT_TRUE(s.level[2].changed);
  {
    FileSizeLimit limit(9 * 512);  // leaf 9 can no longer be written
    char key[128];
    std::snprintf(key, sizeof key, "%s", wideKey(1000).c_str());
    EXPECT_EQ(TFIFINDKEY(h, key), -1);  // a path under node 7 displaces 3 and 9
    EXPECT_EQ(TfErr, TFE_NODE_WRITE);
    TFICLOSE(h);
  }
  h = TFIOPEN("WIDE");
  ASSERT_GT(h, 0);
  const std::vector<std::string> keys = walkKeys(h);
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]) << i;
  for (const std::string& k : keys) {
    char key[128];
    std::snprintf(key, sizeof key, "%s", k.c_str());
    EXPECT_GT(TFIFINDKEY(h, key), 0) << k;
    EXPECT_EQ(std::string(key), k);
  }
  EXPECT_EQ(TFICLOSE(h), 0);
}

TEST(IndexWriteFailure, ASplitWritesTheChildrenItNamesFirst) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("WIDE", 100, 'C', 0, "K"), 0);
  int16_t h = TFIOPEN("WIDE");
  std::vector<int> all;
  for (int k = 100; k <= 700; k += 100) all.push_back(k);
  for (int k : all) ASSERT_EQ(TFIPUTKEY(h, wideKey(k).c_str(), k), 0);
  ASSERT_EQ(TFICLOSE(h), 0);  // leaves 1, 2, 4 under root 3
  h = TFIOPEN("WIDE");
  // Leaf 4 splits (root 3 is then full), leaf 1 fills up, and 105 splits it
  // with the new key on the left, which splits the root in turn.
  for (int k : {800, 900, 110, 120, 105}) {
    all.push_back(k);
    ASSERT_EQ(TFIPUTKEY(h, wideKey(k).c_str(), k), 0);
  }
  ASSERT_NE(TFINDEX(h)->root, 3);
  {
    FileSizeLimit limit(512);  // no node can be written any more
    char key[128];
    std::snprintf(key, sizeof key, "%s", wideKey(900).c_str());
    TFIFINDKEY(h, key);
    TFICLOSE(h);
  }
  h = TFIOPEN("WIDE");
  ASSERT_GT(h, 0);
  const std::vector<std::string> keys = walkKeys(h);
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]) << i;
  // Every node reached the file before the limit: nothing is lost.
  EXPECT_EQ(keys.size(), all.size());
  for (int k : all) {
    char key[128];
    std::snprintf(key, sizeof key, "%s", wideKey(k).c_str());
    EXPECT_EQ(TFIFINDKEY(h, key), k);
  }
  EXPECT_EQ(TFICLOSE(h), 0);
}

}  // namespace
