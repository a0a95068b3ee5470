// Truncated and corrupted tables and memo files: each gives its error code,
// none crashes or reads outside its buffers (run under the sanitizers too).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfslot.h"
#include "db_test_util.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using kvtest::Bytes;

namespace {

// A news table with two records and two texts, as the layer writes it.
void goodNewsTable(Bytes& dbf, Bytes& dbt) {
  // An ASSERT here ends just this helper and not the test that called it; the byte vectors then
  // stay empty.
  auto fields = dbtest::newsFields();
  ASSERT_EQ(TFDCREATE("NEWSTEXT", 7, fields.data()), 0);
  int16_t h = TFDOPEN("NEWSTEXT");
  ASSERT_GT(h, 0);
  for (const char* text : {"first\n\x1a", "second item\n\x1a"}) {
    char rec[99] = {};
    // The structure is zeroed and then gets its first member and, at offset 95, the memo number in
    // its last four bytes.
    std::strcpy(rec, "   1");
    // Set back to 0 for each text, so that the second gets a block of its own and does not replace
    // the first.
    int32_t block = 0;
    ASSERT_EQ(TFDMEMOWRITE(h, &block, text), 0);
    // Has to follow the memo write, which sets the block number. The copy is bytewise since offset
    // 95 is not aligned for a 32-bit number.
    std::memcpy(rec + 95, &block, 4);
    int32_t no = TFDNEWREC(h);
    ASSERT_EQ(TFDWRITE(h, no, rec, TF_LIVE), 0);
  }
  // The record count reaches the header with the close, so the files are read after it.
  ASSERT_EQ(TFDCLOSE(h), 0);
  dbf = kvtest::readFile("NEWSTEXT.dbf");
  dbt = kvtest::readFile("NEWSTEXT.dbt");
}

// Shortens to n bytes; the minimum keeps a shorter input from being padded with zeros.
Bytes cut(Bytes b, size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}

}  // namespace

TEST(TableMalformed, OpeningGivesTheCodeOfWhatIsWrong) {
  kvtest::TempDir dir;
  Bytes dbf, dbt;
  goodNewsTable(dbf, dbt);
  constexpr size_t hdr = 257;
  // The good table has 257 + 2 * 99 = 455 bytes, and its texts start at 512 and 1024 in the memo
  // file. Cutting at 50 therefore breaks the first descriptor, cutting at 106 leaves two whole
  // ones and ten bytes of the third, and 307 lies inside record 1. Where the record count is
  // raised to 5, the extension's copy at 22 is raised with it, so the counts agree and the missing
  // records are what fails.
  struct Case {
    const char* what;
    std::function<void(Bytes&, Bytes&)> damage;
    int16_t code;
  } cases[] = {
      {"empty table file", [](Bytes& f, Bytes&) { f.clear(); }, TFE_DOPEN_HEADER},
      {"header cut short", [](Bytes& f, Bytes&) { f = cut(f, 20); }, TFE_DOPEN_HEADER},
      {"version 0x8B", [](Bytes& f, Bytes&) { f[0] = 0x8B; }, TFE_DOPEN_VERSION},
      {"header length 0", [](Bytes& f, Bytes&) { f[8] = f[9] = 0; }, TFE_DOPEN_HEADER},
      {"header length 32", [](Bytes& f, Bytes&) { f[8] = 32; f[9] = 0; }, TFE_DOPEN_HEADER},
      {"record length 0", [](Bytes& f, Bytes&) { f[10] = f[11] = 0; }, TFE_DOPEN_HEADER},
      {"negative record count", [](Bytes& f, Bytes&) { dbtest::put32(f, 4, 0xFFFFFFF0u); }, TFE_DOPEN_HEADER},
      {"no descriptors", [](Bytes& f, Bytes&) { f = cut(f, 32); }, TFE_DOPEN_FIRSTDESC},
      {"first descriptor cut", [](Bytes& f, Bytes&) { f = cut(f, 50); }, TFE_DOPEN_FIRSTDESC},
      {"third descriptor cut", [](Bytes& f, Bytes&) { f = cut(f, 32 + 64 + 10); }, TFE_DOPEN_DESC},
      {"terminator missing at the end", [](Bytes& f, Bytes&) { f = cut(f, hdr - 1); }, TFE_DOPEN_DESC},
      {"header length far past the file", [](Bytes& f, Bytes&) { f[8] = 0xFF; f[9] = 0xFF; f = cut(f, 257); }, TFE_DOPEN_SHORT},
      {"field wider than the record", [](Bytes& f, Bytes&) { f[32 + 16] = 200; }, TFE_DOPEN_FIRSTDESC},
      {"later field past the record", [](Bytes& f, Bytes&) { f[10] = 50; f[11] = 0; }, TFE_DOPEN_DESC},
      {"records missing", [](Bytes& f, Bytes&) { f = cut(f, hdr); }, TFE_DOPEN_SHORT},
      {"first record cut", [](Bytes& f, Bytes&) { f = cut(f, hdr + 50); }, TFE_DOPEN_SHORT},
      {"count names records past the end", [](Bytes& f, Bytes&) { dbtest::put32(f, 4, 5); dbtest::put32(f, 22, 5); }, TFE_DOPEN_SHORT},
      {"second record cut", [](Bytes& f, Bytes&) { f.resize(f.size() - 1); }, TFE_DOPEN_SHORT},
      {"memo shorter than its next free block", [](Bytes&, Bytes& m) { dbtest::put32(m, 0, 9); }, TFE_MOPEN_SHORT},
      {"memo cut inside its last text's block", [](Bytes&, Bytes& m) { m = cut(m, 1024); }, TFE_MOPEN_SHORT},
      {"memo file empty", [](Bytes&, Bytes& m) { m.clear(); }, TFE_DOPEN_MEMO},
      {"memo header cut", [](Bytes&, Bytes& m) { m = cut(m, 3); }, TFE_DOPEN_MEMO},
      {"memo next free block 0", [](Bytes&, Bytes& m) { dbtest::put32(m, 0, 0); }, TFE_DOPEN_MEMO},
      {"memo next free block negative", [](Bytes&, Bytes& m) { dbtest::put32(m, 0, 0x80000000u); }, TFE_DOPEN_MEMO},
      {"memo next free block past 32-bit offsets", [](Bytes&, Bytes& m) { dbtest::put32(m, 0, 0x7FFFFFFFu); }, TFE_DOPEN_MEMO},
  };
  for (const Case& c : cases) {
    // Each case damages its own copies, so the damage does not add up.
    Bytes f = dbf, m = dbt;
    c.damage(f, m);
    kvtest::writeFile("NEWSTEXT.dbf", f);
    kvtest::writeFile("NEWSTEXT.dbt", m);
    // Cleared first, or the code of the case before could pass for this one.
    TfErr = 0;
    EXPECT_EQ(TFDOPEN("NEWSTEXT"), -1) << c.what;
    EXPECT_EQ(TfErr, c.code) << c.what;
    // A failed open has to give its slot back. One left taken at each failure would use up the
    // handles 1 to 14 before the cases are through.
    for (int16_t h = 1; h <= 14; ++h) ASSERT_EQ(TfFile[h].kind(), TF_FREE) << c.what;
    // Compared with the damaged bytes, not the good ones: the open must not repair or rewrite what
    // it refuses.
    EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), f) << c.what << ": a failed open changes nothing";
    EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbt"), m) << c.what;
  }
}

TEST(TableMalformed, DamageFoundLaterGivesTheOperationsCode) {
  kvtest::TempDir dir;
  Bytes dbf, dbt;
  goodNewsTable(dbf, dbt);
  char text[64];
  // The operations below share these through their captures. Block 0 asks the memo write for a new
  // place.
  int32_t block = 0;
  int16_t len = 0;
  // Here the open succeeds and the operation fails. The damage is done before the open and op runs
  // after it, so a case whose damage is empty breaks something in op or passes a bad block number.
  // Block 0x7FFFFFFF times 512 does not fit 32 bits, and the endless text is 30010 characters
  // without a 0x1A.
  struct Case {
    const char* what;
    std::function<void(Bytes&, Bytes&)> damage;
    std::function<int32_t(int16_t)> op;
    int16_t code;
  } cases[] = {
      {"memo file cut after it was opened", [](Bytes&, Bytes&) {},
       [&](int16_t h) {
         // The open saw two texts, so the next would go to block 3, at 1536. The file now ends at
         // 600, inside block 1, and a write there would leave a gap.
         kvtest::writeFile("NEWSTEXT.dbt", cut(kvtest::readFile("NEWSTEXT.dbt"), 600));
         return TFDMEMOWRITE(h, &block, "new\n\x1a");
       },
       TFE_MWRITE_SHORTFILE},
      {"text without an end runs past 30000", [](Bytes&, Bytes& m) { m.resize(512); m.resize(512 + 30010, 'x'); },
       [&](int16_t h) { return TFDMEMOLEN(h, 1, &len); }, TFE_MLEN_LONG},
      {"memo block number past 32-bit offsets", [](Bytes&, Bytes&) {},
       [&](int16_t h) { return TFDMEMOREAD(h, 0x7FFFFFFF, text); }, TFE_MREAD_IO},
      {"negative memo block number", [](Bytes&, Bytes&) {},
       [&](int16_t h) { return TFDMEMOLEN(h, -5, &len); }, TFE_MLEN_IO},
  };
  for (const Case& c : cases) {
    Bytes f = dbf, m = dbt;
    c.damage(f, m);
    kvtest::writeFile("NEWSTEXT.dbf", f);
    kvtest::writeFile("NEWSTEXT.dbt", m);
    int16_t h = TFDOPEN("NEWSTEXT");
    ASSERT_GT(h, 0) << c.what;
    // Cleared after the open, so the code checked below comes from the operation alone.
    TfErr = 0;
    EXPECT_EQ(c.op(h), -1) << c.what;
    EXPECT_EQ(TfErr, c.code) << c.what;
    // Closed before the next case writes the same two files again.
    TFDCLOSE(h);
  }
}
