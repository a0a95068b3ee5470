// kvcheck's index scan and TFICHECK judge a tree by one walk: the check of
// an open handle names the first fault, the scan of the file's bytes tells
// every one with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "kvcheck/data_file.h"
#include "kvcheck/index_scan.h"
#include "kvcheck_run.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using kvctest::entryAt;
using kvctest::newsKey;
using kvctest::put32;

constexpr int kKeyLen = 8;
constexpr int kKeys = 30;  // leaves 1-15 in block 1, 16-30 in block 2, root block 3

kvtest::Bytes sound() {
  EXPECT_EQ(TFICREATE("BAD", kKeyLen, 'C', 0, "Conf_Seq"), 0);
  const int16_t h = TFIOPEN("BAD");
  for (int i = 1; i <= kKeys; ++i) EXPECT_EQ(TFIPUTKEY(h, newsKey(i).c_str(), i), 0);
  EXPECT_EQ(TFICLOSE(h), 0);
  return kvtest::readFile("BAD.ndx");
}

// Writes the sound index with a damage and scans it.
kvc::IndexScan scanDamaged(const std::function<void(kvtest::Bytes&)>& damage,
                           std::vector<std::string>& lines) {
  kvtest::Bytes f = sound();
  damage(f);
  kvtest::writeFile("BAD.ndx", f);
  return kvc::SCANINDEX(kvc::READDATAFILE("BAD", "ndx"), lines);
}

void setKey(kvtest::Bytes& f, int block, int i, int seq) {
  const std::string k = newsKey(seq);
  std::copy(k.begin(), k.end(), f.begin() + long(entryAt(block, i, kKeyLen) + 8));
}

TEST(IndexScan, TellsEveryFaultWhereTheCheckNamesTheFirst) {
  const struct {
    const char* name;
    std::function<void(kvtest::Bytes&)> apply;
    int16_t code;                     // TFICHECK's
    std::vector<std::string> lines;  // the scan's, in walk order
    int keys;                        // leaf entries the scan collects
  } cases[] = {
      {"sound", [](kvtest::Bytes&) {}, 0, {}, kKeys},
      {"faults in both leaves",
       [](kvtest::Bytes& f) {
         setKey(f, 1, 3, 9);
         put32(f, entryAt(2, 2, kKeyLen), 7);
       },
       TFE_ICHECK_ORDER,
       {"BAD.ndx: key \"   1   4\" (record 4) in block 1 is out of order after key \"   1   9\" "
        "(record 3)",
        "BAD.ndx: block 2 is a leaf, yet its entry 2 names block 7"},
       kKeys},
      // The table check names the record that has two keys.
      {"the same pair twice",
       [](kvtest::Bytes& f) {
         std::copy_n(f.begin() + long(entryAt(1, 5, kKeyLen)), kKeyLen + 9,
                     f.begin() + long(entryAt(1, 6, kKeyLen)));
       },
       TFE_ICHECK_ORDER, {}, kKeys},
      // Stored as keys, one less than the entries: 255 is 256 entries, not none.
      {"an inner node's count byte at 255", [](kvtest::Bytes& f) { f[512 * 3] = 255; },
       TFE_ICHECK_COUNT, {"BAD.ndx: block 3 holds 256 entries, more than the 29 a node can hold"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    std::vector<std::string> lines;
    const kvc::IndexScan ix = scanDamaged(c.apply, lines);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(ix.entries.size(), size_t(c.keys));

    const int16_t h = TFIOPEN("BAD");
    ASSERT_GT(h, 0) << TfErr;
    TfErr = 0;
    EXPECT_EQ(TFICHECK(h), c.code ? -1 : 0);
    EXPECT_EQ(TfErr, c.code);
    ASSERT_EQ(TFICLOSE(h), 0);
  }
}

// A header TFIOPEN refuses is named by the rule it breaks, and no tree is walked.
TEST(IndexScan, NamesTheHeaderRuleThatOpenRefuses) {
  const struct {
    const char* name;
    std::function<void(kvtest::Bytes&)> apply;
    std::string line;
  } cases[] = {
      {"short", [](kvtest::Bytes& f) { f.resize(511); },
       "BAD.ndx: the file is 511 bytes, too short for an index header"},
      {"key length 0", [](kvtest::Bytes& f) { f[12] = 0; },
       "BAD.ndx: the header's key sizes do not agree (key length 0, type 0, entry size 17, 29 "
       "entries a node)"},
      {"numeric keys of 9 bytes",
       [](kvtest::Bytes& f) {
         f[16] = 1;
         f[12] = 9;
         f[18] = 18;
         f[14] = 28;
       },
       "BAD.ndx: the header's key sizes do not agree (key length 9, type 1, entry size 18, 28 "
       "entries a node)"},
      {"next free not above the root", [](kvtest::Bytes& f) { put32(f, 4, 3); },
       "BAD.ndx: the header names root block 3 and next free block 3"},
      {"next free past any position", [](kvtest::Bytes& f) { put32(f, 4, INT32_MAX); },
       "BAD.ndx: the header names root block 3 and next free block 2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    std::vector<std::string> lines;
    const kvc::IndexScan ix = scanDamaged(c.apply, lines);
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_FALSE(ix.usable);
    EXPECT_EQ(TFIOPEN("BAD"), -1);
    EXPECT_EQ(TfErr, TFE_IOPEN_READ);
  }
}

}  // namespace
