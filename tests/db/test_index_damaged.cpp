// Damaged index files: error codes, no crash, no endless walk, and the file
// left as it was; TFICHECK names the invariant each damage breaks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfslot.h"
#include "tests/db/index_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using kvtest::Bytes;
using kvtest::readFile;
using kvtest::writeFile;

namespace {

// Builds a small sound index, alters its bytes in memory, writes them back and runs the index
// calls over the result. Damage to nodes must let the open succeed and fail at a later read;
// damage to the header must stop the open itself. Afterwards the file is compared with the damaged
// image, so a stray write shows up. The damages address blocks and entries by the layout that
// sound() leaves, so a different split would move their targets.
constexpr int kKeys = 30;  // leaves 1-15 in block 1, 16-30 in block 2, root block 3

// Reads the bytes after TFICLOSE, because the header takes its root at close. ASSERT macros need a
// void function, so a failure here is recorded and the caller carries on.
Bytes sound() {
  EXPECT_EQ(TFICREATE("BAD", 8, 'C', 0, "Conf_Seq"), 0);
  const int16_t h = TFIOPEN("BAD");
  for (int i = 1; i <= kKeys; ++i) EXPECT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), 0);
  EXPECT_EQ(TFICLOSE(h), 0);
  return readFile("BAD.ndx");
}

// A block starts with a 4-byte count; an entry for an 8-byte key takes 17 bytes, with child,
// record number and key in that order. Entries count from 1: entryAt(3, 2) is 1536 + 4 + 17 =
// 1557, the root's right child.
size_t entryAt(int block, int i) { return 512 * size_t(block) + 4 + size_t(i - 1) * 17; }

// Both entries name the same child, so a descent reaches it whichever side it takes. The file
// grows if the block lies past its end; blocks behind it are kept.
void makeInner(Bytes& f, int block, int32_t child) {
  f.resize(std::max(f.size(), 512 * size_t(block + 1)));
  f[512 * size_t(block)] = 1;  // one key, two entries
  idx::put32(f, entryAt(block, 1), child);
  idx::put32(f, entryAt(block, 2), child);
}

struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;
};

class DamagedNodes : public ::testing::TestWithParam<Damage> {
 protected:
  // The slot table outlives a test, so an index left open by a failed case would take a slot from
  // later ones.
  void TearDown() override {
    for (int16_t s = 1; s < TF_SLOTS; ++s)
      if (TfFile[s].kind() == TF_INDEX) TFICLOSE(s);
  }
};

// Steps until the walk ends; it must end with the node error, and soon.
void walkFails(int16_t h, bool forward) {
  char key[16];
  int32_t r = forward ? TFIFIRST(h, key) : TFILAST(h, key);
  // A sound walk ends after 30 keys; the limit of 1000 turns a cycle into a failed check on r
  // instead of a hang.
  for (int steps = 0; r > 0 && steps < 1000; ++steps) r = forward ? TFINEXT(h, key) : TFIPREV(h, key);
  EXPECT_EQ(r, -1) << (forward ? "forward" : "backward");
  EXPECT_EQ(TfErr, TFE_NODE_READ);
}

TEST_P(DamagedNodes, OperationsFailWith3002AndChangeNothing) {
  kvtest::TempDir dir;
  Bytes f = sound();
  GetParam().apply(f);
  writeFile("BAD.ndx", f);

  const int16_t h = TFIOPEN("BAD");
  ASSERT_GT(h, 0) << TfErr;
  walkFails(h, true);
  walkFails(h, false);

  char key[16];
  // Keys 20 and 99 both lead through the root's second entry, so the searches meet damage in the
  // root or to its right. A key up to 15 could be answered from block 1.
  std::strcpy(key, idx::newsKey(1, 20).c_str());
  EXPECT_EQ(TFIFINDKEY(h, key), -1);
  EXPECT_EQ(TfErr, TFE_NODE_READ);
  EXPECT_EQ(TFIPUTKEY(h, idx::newsKey(1, 99).c_str(), 99), -1);
  EXPECT_EQ(TfErr, TFE_NODE_READ);
  EXPECT_EQ(TFIDELKEY(h, idx::newsKey(1, 20).c_str(), 20), -1);
  EXPECT_EQ(TfErr, TFE_NODE_READ);
  EXPECT_EQ(TFICLOSE(h), 0);
  EXPECT_EQ(readFile("BAD.ndx"), f);
}

// A node has room for 504 / 17 = 29 entries. A leaf count of 30 is one too many, and so is a root
// count of 29, because an inner node holds one entry more than its count.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedNodes,
    ::testing::Values(
        Damage{"RightChildBeyondTheFile", [](Bytes& f) { idx::put32(f, entryAt(3, 2), 50); }},
        Damage{"RightChildHuge", [](Bytes& f) { idx::put32(f, entryAt(3, 2), INT32_MAX); }},
        Damage{"RightChildNegative", [](Bytes& f) { idx::put32(f, entryAt(3, 2), -5); }},
        Damage{"RightChildIsTheHeader", [](Bytes& f) { idx::put32(f, entryAt(3, 2), 0); }},
        Damage{"LeafCountAboveMaximum", [](Bytes& f) { f[512 * 2] = 30; }},
        Damage{"LeafCount255", [](Bytes& f) { f[512 * 2] = 255; }},
        Damage{"RootCountAboveMaximum", [](Bytes& f) { f[512 * 3] = 29; }},
        Damage{"RootCount255", [](Bytes& f) { f[512 * 3] = 255; }},
        Damage{"FileEndsInsideANode", [](Bytes& f) { f.resize(512 * 2 + 200); }},
        Damage{"FileEndsBeforeTheRoot", [](Bytes& f) { f.resize(512 * 3); }},
        Damage{"RootNamesItself", [](Bytes& f) { idx::put32(f, entryAt(3, 2), 3); }},
        Damage{"ChildNamesTheRoot", [](Bytes& f) { makeInner(f, 2, 3); }},
        Damage{"TwoBlockCycle",
               [](Bytes& f) {
                 makeInner(f, 2, 4);
                 makeInner(f, 4, 2);
               }},
        Damage{"ChainDeeperThan32Levels",
               [](Bytes& f) {
                 makeInner(f, 2, 4);
                 // Blocks 3, 2 and 4 to 43 make 42 levels with no block repeated, so looking for
                 // repeats would not end this descent. Block 33 is the 32nd level.
                 for (int b = 4; b < 44; ++b) makeInner(f, b, b + 1);
               }}),
    [](const auto& each) { return std::string(each.param.name); });

struct HeaderDamage {
  const char* name;
  std::function<void(Bytes&)> apply;
};

class DamagedHeader : public ::testing::TestWithParam<HeaderDamage> {};

TEST_P(DamagedHeader, OpenFails2502) {
  kvtest::TempDir dir;
  Bytes f = sound();
  GetParam().apply(f);
  writeFile("BAD.ndx", f);
  EXPECT_EQ(TFIOPEN("BAD"), -1);
  EXPECT_EQ(TfErr, TFE_IOPEN_READ);
  EXPECT_EQ(readFile("BAD.ndx"), f);
  // The slot was not kept.
  for (int16_t s = 1; s < TF_SLOTS; ++s) EXPECT_EQ(TfFile[s].kind(), TF_FREE);
}

// Some cases change several fields so that a single rule is broken: length 101 comes with entry
// size 110 and maximum 504 / 110 = 4, the 9-byte numeric key with 18 and 28.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedHeader,
    ::testing::Values(
        HeaderDamage{"Empty", [](Bytes& f) { f.clear(); }},
        HeaderDamage{"ShortHeader", [](Bytes& f) { f.resize(511); }},
        HeaderDamage{"KeyLengthZero", [](Bytes& f) { f[12] = 0; }},
        HeaderDamage{"KeyLength101", [](Bytes& f) { f[12] = 101; f[18] = 110; f[14] = 4; }},
        HeaderDamage{"EntrySizeWrong", [](Bytes& f) { f[18] = 16; }},
        HeaderDamage{"MaximumWrong", [](Bytes& f) { f[14] = 50; }},
        HeaderDamage{"KeyTypeTwo", [](Bytes& f) { f[16] = 2; }},
        HeaderDamage{"NumericKeyNotEightBytes",
                     [](Bytes& f) { f[16] = 1; f[12] = 9; f[18] = 18; f[14] = 28; }},
        HeaderDamage{"RootZero", [](Bytes& f) { idx::put32(f, 0, 0); }},
        HeaderDamage{"NextFreeNotAboveRoot", [](Bytes& f) { idx::put32(f, 4, 3); }},
        HeaderDamage{"NextFreeHuge", [](Bytes& f) { idx::put32(f, 4, INT32_MAX); }}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(DamagedIndex, SplitRefusesANextFreeBlockThatThePathUses) {
  kvtest::TempDir dir;
  sound();
  int16_t h = TFIOPEN("BAD");
  // Keys 31-45 split the right leaf: leaves 1, 2 and 4 under root 3.
  for (int i = kKeys + 1; i <= 45; ++i) ASSERT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), 0);
  ASSERT_EQ(TFICLOSE(h), 0);
  Bytes f = readFile("BAD.ndx");
  ASSERT_EQ(idx::le32(f, 0), 3);
  ASSERT_EQ(idx::le32(f, 4), 5);
  idx::put32(f, 4, 4);  // claims the rightmost leaf is free
  writeFile("BAD.ndx", f);

  h = TFIOPEN("BAD");
  ASSERT_GT(h, 0);
  int i = 46;
  // Leaf 4 holds keys 31-45; 14 more bring it to 29 entries, and i is left at 60 for the put that
  // must split.
  for (; i <= 59; ++i) ASSERT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), 0);
  // The leaf is full; splitting it would put its new half over itself.
  EXPECT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), i), -1);
  EXPECT_EQ(TfErr, TFE_IPUT_WRITENEW);
  ASSERT_EQ(TFICLOSE(h), 0);
  // f was taken before keys 46-59 went in, so the failed split must also keep those accepted keys
  // out of the file.
  EXPECT_EQ(readFile("BAD.ndx"), f);
}

// Each damage breaks one invariant of the tree, and TFICHECK names it.
TEST(DamagedIndex, CheckNamesTheInvariantBroken) {
  auto setKey = [](Bytes& f, int block, int i, int seq) {
    const std::string k = idx::newsKey(1, seq);
    std::memcpy(f.data() + entryAt(block, i) + 8, k.data(), 8);
  };
  // Carried keys 10 and 20 both stay below the root's second key, 30, so the root itself is still
  // in order; they are wrong because block 1 ends at 15.
  const struct {
    const char* name;
    std::function<void(Bytes&)> apply;
    int16_t code;
  } cases[] = {
      {"sound", [](Bytes&) {}, 0},
      {"leaf over its entries", [](Bytes& f) { f[512] = 40; }, TFE_ICHECK_COUNT},
      {"empty leaf below the root", [](Bytes& f) { f[1024] = 0; }, TFE_ICHECK_COUNT},
      {"leaf entry naming a child", [](Bytes& f) { idx::put32(f, entryAt(1, 3), 2); }, TFE_ICHECK_KIND},
      {"inner entry naming none", [](Bytes& f) { idx::put32(f, entryAt(3, 2), 0); }, TFE_ICHECK_KIND},
      {"leaf keys out of order", [&](Bytes& f) { setKey(f, 1, 3, 9); }, TFE_ICHECK_ORDER},
      {"carried key below its subtree", [&](Bytes& f) { setKey(f, 3, 1, 10); }, TFE_ICHECK_CARRIED},
      {"carried key above the next subtree", [&](Bytes& f) { setKey(f, 3, 1, 20); }, TFE_ICHECK_CARRIED},
      {"block reached twice", [](Bytes& f) { idx::put32(f, entryAt(3, 2), 1); }, TFE_ICHECK_BLOCKS},
      {"child past the next free block", [](Bytes& f) { idx::put32(f, entryAt(3, 2), 9); }, TFE_ICHECK_BLOCKS},
      {"cycle back to the root", [](Bytes& f) { makeInner(f, 2, 3); }, TFE_ICHECK_BLOCKS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    Bytes f = sound();
    c.apply(f);
    writeFile("BAD.ndx", f);
    const int16_t h = TFIOPEN("BAD");
    ASSERT_GT(h, 0);
    TfErr = 0;
    EXPECT_EQ(TFICHECK(h), c.code ? -1 : 0);
    EXPECT_EQ(TfErr, c.code);
    ASSERT_EQ(TFICLOSE(h), 0);
    EXPECT_EQ(readFile("BAD.ndx"), f);
  }
  EXPECT_EQ(TFICHECK(0), -1);
  EXPECT_EQ(TfErr, TFE_ICHECK_HANDLE);
}

}  // namespace
