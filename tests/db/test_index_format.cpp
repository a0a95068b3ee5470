// Index files byte for byte: the header of a new index, the empty root, and
// the first split of the root leaf.
#include <gtest/gtest.h>

#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "tests/db/index_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using kvtest::Bytes;
using kvtest::readFile;

namespace {

// Creates index files and reads them back as raw bytes, so that the layout on disk is checked
// apart from the calls that read it. One parameterised suite pairs accepted arguments with the
// header they must give; another passes refused ones and expects an index of the same name to stay
// as it was. The remaining tests try the longest expression and add keys up to and past the 29
// that fit a leaf, closing the index before looking at its bytes.
struct CreateCase {
  int keyLen;
  char type;
  int unique;
  const char* expr;
  int storedLen;   // key length in the header
  int storedType;  // key type in the header
};

class NewIndex : public ::testing::TestWithParam<CreateCase> {};

TEST_P(NewIndex, HeaderAndEmptyRoot) {
  kvtest::TempDir dir;
  const CreateCase c = GetParam();
  ASSERT_EQ(TFICREATE("NEWS", c.keyLen, c.type, c.unique, c.expr), 0) << TfErr;
  const Bytes f = readFile("NEWS.ndx");
  ASSERT_EQ(f.size(), 1024u);

  // An entry is the key plus 9 bytes, and a block has 504 bytes for entries: length 8 gives 17 and
  // a maximum of 29, length 100 gives 109 and 4.
  const int entry = c.storedLen + 9;
  EXPECT_EQ(idx::le32(f, 0), 1);  // root
  EXPECT_EQ(idx::le32(f, 4), 2);  // next free
  EXPECT_EQ(idx::le32(f, 8), 0);
  EXPECT_EQ(idx::le16(f, 12), c.storedLen);
  EXPECT_EQ(idx::le16(f, 14), 504 / entry);
  EXPECT_EQ(idx::le16(f, 16), c.storedType);
  EXPECT_EQ(idx::le16(f, 18), entry);
  // The flag is stored inverted: a unique index has 0 here, one that allows duplicates has 1.
  EXPECT_EQ(f[23], c.unique ? 0 : 1);
  const std::string expr(c.expr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[24])), expr);
  for (size_t i = 0; i < f.size(); ++i) {
    // What is left over must be zero: bytes 20-22, the header from the expression's terminator on,
    // and the whole root block, whose zero count marks it empty.
    const bool known = i < 20 || i == 23 || (i >= 24 && i < 24 + expr.size());
    if (!known) {
      EXPECT_EQ(f[i], 0) << "byte " << i;
    }
  }

  const int16_t h = TFIOPEN("NEWS");
  ASSERT_GT(h, 0);
  char key[128];
  // On an empty index TFIFIRST and TFILAST return 0 while TFIFINDKEY returns -1, yet each sets its
  // own code in TfErr.
  EXPECT_EQ(TFIFIRST(h, key), 0);
  EXPECT_EQ(TfErr, TFE_IFIRST_EMPTY);
  EXPECT_EQ(TFILAST(h, key), 0);
  EXPECT_EQ(TfErr, TFE_ILAST_EMPTY);
  std::string want(c.storedLen, 'A');
  EXPECT_EQ(TFIFINDKEY(h, want.data()), -1);
  EXPECT_EQ(TfErr, TFE_IFIND_EMPTY);
  EXPECT_EQ(TFICLOSE(h), 0);
  EXPECT_EQ(readFile("NEWS.ndx"), f);  // nothing changed, nothing written
}

// Types N and D, in either case, are stored with length 8 whatever length is asked for. For
// characters the low byte of the length counts, so 264 becomes 8.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NewIndex,
    ::testing::Values(CreateCase{8, 'C', 0, "Conf_Seq", 8, 0},
                      CreateCase{4, 'c', 1, "Conf_Nbr", 4, 0},
                      CreateCase{1, 'C', 0, "", 1, 0},
                      CreateCase{100, 'C', 1, "A_VERY_LONG_FIELD_NAME+OTHER", 100, 0},
                      CreateCase{20, 'N', 0, "Amount", 8, 1},
                      CreateCase{3, 'd', 1, "Born", 8, 1},
                      CreateCase{256 + 8, 'C', 0, "Low byte", 8, 0}));

struct BadCreate {
  int keyLen;
  char type;
  int unique;
  int exprLen;
  int16_t err;
};

class CreateRefused : public ::testing::TestWithParam<BadCreate> {};

// The refused call names an index that exists, so arguments have to be checked before the file is
// created anew over the old one.
TEST_P(CreateRefused, LeavesAnExistingIndexAlone) {
  kvtest::TempDir dir;
  const BadCreate c = GetParam();
  ASSERT_EQ(TFICREATE("KEEP", 8, 'C', 0, "Old"), 0);
  const Bytes before = readFile("KEEP.ndx");
  const std::string expr(c.exprLen, 'X');
  EXPECT_EQ(TFICREATE("KEEP", c.keyLen, c.type, c.unique, expr.c_str()), -1);
  EXPECT_EQ(TfErr, c.err);
  EXPECT_EQ(readFile("KEEP.ndx"), before);
}

// Length 256 is refused because its low byte is 0; 101 and 129 are each one past their limit.
INSTANTIATE_TEST_SUITE_P(Arguments, CreateRefused,
                         ::testing::Values(BadCreate{0, 'C', 0, 4, TFE_ICREATE_KEYLEN},
                                           BadCreate{101, 'C', 0, 4, TFE_ICREATE_KEYLEN},
                                           BadCreate{256, 'C', 0, 4, TFE_ICREATE_KEYLEN},
                                           BadCreate{8, 'L', 0, 4, TFE_ICREATE_TYPE},
                                           BadCreate{8, 'M', 0, 4, TFE_ICREATE_TYPE},
                                           BadCreate{8, 'C', 0, 129, TFE_ICREATE_EXPR},
                                           BadCreate{8, 'C', 2, 4, TFE_ICREATE_UNIQUE},
                                           BadCreate{8, 'C', -1, 4, TFE_ICREATE_UNIQUE}));

TEST(IndexFormat, ExpressionOf128CharactersFits) {
  kvtest::TempDir dir;
  const std::string expr(128, 'E');
  ASSERT_EQ(TFICREATE("LONG", 8, 'C', 0, expr.c_str()), 0);
  const Bytes f = readFile("LONG.ndx");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[24]), 128), expr);
  // 24 + 128 = 152 is the first byte after the longest expression, and must still be its
  // terminator.
  EXPECT_EQ(f[152], 0);
}

TEST(IndexFormat, ThirtiethAscendingKeySplitsTheRootLeaf) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("NEWSTEXT", 8, 'C', 0, "Conf_Seq"), 0);
  const int16_t h = TFIOPEN("NEWSTEXT");
  ASSERT_GT(h, 0);
  constexpr int kKeys = 30;
  // Records are offset by 100 so that a record number can't pass for a sequence number or a block.
  for (int i = 1; i <= kKeys; ++i)
    ASSERT_EQ(TFIPUTKEY(h, idx::newsKey(1, i).c_str(), 100 + i), 0) << i;
  ASSERT_EQ(TFICLOSE(h), 0);

  const Bytes f = readFile("NEWSTEXT.ndx");
  // Header, left leaf, right leaf and new root: the old root leaf stays in block 1 and the root
  // moves to block 3.
  ASSERT_EQ(f.size(), 4u * 512);
  EXPECT_EQ(idx::le32(f, 0), 3);  // root: the block after the new leaf
  EXPECT_EQ(idx::le32(f, 4), 4);  // next free

  // h = 29 / 2 = 14, raised to 15: 15 < place 30 and 29 is odd.
  const int left = 15;
  EXPECT_EQ(idx::le32(f, 512), left);
  EXPECT_EQ(idx::le32(f, 1024), kKeys - left);
  for (int i = 1; i <= kKeys; ++i) {
    const int block = i <= left ? 1 : 2;
    const idx::Entry e = idx::entryAt(f, block, i <= left ? i : i - left, 8);
    EXPECT_EQ(e.child, 0) << i;
    EXPECT_EQ(e.recno, 100 + i) << i;
    EXPECT_EQ(e.key, idx::newsKey(1, i)) << i;
    EXPECT_EQ(e.after, 0) << i;
  }

  // The root: one key on disk, two entries carrying the leaves' largest keys.
  EXPECT_EQ(idx::le32(f, 3 * 512), 1);
  // The count on disk leaves out an inner node's last entry, so the second one is read although
  // the count says 1. Each carries its leaf's last key and record: 15 with 115, 30 with 130.
  const idx::Entry a = idx::entryAt(f, 3, 1, 8);
  const idx::Entry b = idx::entryAt(f, 3, 2, 8);
  EXPECT_EQ(a.child, 1);
  EXPECT_EQ(a.recno, 100 + left);
  EXPECT_EQ(a.key, idx::newsKey(1, left));
  EXPECT_EQ(b.child, 2);
  EXPECT_EQ(b.recno, 100 + kKeys);
  EXPECT_EQ(b.key, idx::newsKey(1, kKeys));

  // And the split tree reads back whole.
  const int16_t r = TFIOPEN("NEWSTEXT");
  ASSERT_GT(r, 0);
  char key[16];
  int seen = 0;
  for (int32_t rec = TFIFIRST(r, key); rec > 0; rec = TFINEXT(r, key)) {
    ++seen;
    EXPECT_EQ(rec, 100 + seen);
    EXPECT_EQ(std::string(key), idx::newsKey(1, seen));
  }
  // The loop also ends on an error or an early end, so the number of keys seen has to be checked
  // separately.
  EXPECT_EQ(seen, kKeys);
  EXPECT_EQ(TFICLOSE(r), 0);
}

TEST(IndexFormat, TwentyNineKeysFillTheRootWithoutSplitting) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("NEWSTEXT", 8, 'C', 0, "Conf_Seq"), 0);
  const int16_t h = TFIOPEN("NEWSTEXT");
  for (int i = 1; i <= 29; ++i) ASSERT_EQ(TFIPUTKEY(h, idx::newsKey(2, i).c_str(), i), 0);
  ASSERT_EQ(TFICLOSE(h), 0);
  const Bytes f = readFile("NEWSTEXT.ndx");
  ASSERT_EQ(f.size(), 1024u);
  EXPECT_EQ(idx::le32(f, 0), 1);
  EXPECT_EQ(idx::le32(f, 4), 2);
  EXPECT_EQ(idx::le32(f, 512), 29);
  EXPECT_EQ(idx::entryAt(f, 1, 29, 8).key, idx::newsKey(2, 29));
}

}  // namespace
