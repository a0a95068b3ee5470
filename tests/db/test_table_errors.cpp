// Error codes a caller can provoke: wrong handles, record numbers, version
// bytes, a missing memo file, running out of slots.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfslot.h"
#include "db_test_util.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using kvtest::Bytes;

namespace {

// Writes the table file byte by byte instead of through the library. Each string starts with the
// record's flag byte, so " one" is a blank flag and "one", padded to the field's 4 characters: 5
// bytes per record, 15 for the three.
void threeRecords(const char* name, bool extended) {
  kvtest::writeFile(std::string(name) + ".dbf",
                    dbtest::rawTable({{"A", 'C', 4, 0}}, {" one", " two", " six"}, extended));
}

}  // namespace

// Runs 15 operations against six bad handles each and expects -1 with that operation's own code
// every time. The memo file and the table stay open throughout, so a call that wrongly acted on
// the other kind of file would show in the checks at the end.
TEST(TableErrors, WrongHandles) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFMCREATE("M"), 0);
  threeRecords("T", true);
  const int16_t memo = TFMOPEN("M");
  const int16_t table = TFDOPEN("T");
  ASSERT_GT(memo, 0);
  ASSERT_GT(table, 0);
  // The lambdas below capture these by reference, so they have to stay in scope for as long as ops
  // is used.
  char buf[64] = {};
  int32_t block = 0;
  int16_t len = 0;
  struct Op {
    const char* name;
    std::function<int32_t(int16_t)> call;
    int16_t code;
    bool tableHandle;  // the operation wants a table handle
  } ops[] = {
      {"TFDCLOSE", [](int16_t h) { return TFDCLOSE(h); }, TFE_DCLOSE_HANDLE, true},
      {"TFDREAD", [&](int16_t h) { return TFDREAD(h, 1, buf); }, TFE_DREAD_HANDLE, true},
      {"TFDWRITE", [&](int16_t h) { return TFDWRITE(h, 1, buf, TF_LIVE); }, TFE_DWRITE_HANDLE, true},
      {"TFDNEWREC", [](int16_t h) { return TFDNEWREC(h); }, TFE_NEWREC_HANDLE, true},
      {"TFDDELREC", [](int16_t h) { return TFDDELREC(h, 1); }, TFE_DELREC_HANDLE, true},
      {"TFDRECCOUNT", [](int16_t h) { return TFDRECCOUNT(h); }, TFE_RECCOUNT_HANDLE, true},
      {"TFDREOPEN", [](int16_t h) { return TFDREOPEN(h); }, TFE_REOPEN_HANDLE, true},
      {"TFDREC2FORM", [&](int16_t h) { return TFDREC2FORM(h, buf, buf, 8); }, TFE_REC2FORM_HANDLE, true},
      {"TFDFORM2REC", [&](int16_t h) { return TFDFORM2REC(h, buf, buf); }, TFE_FORM2REC_HANDLE, true},
      {"TFDMEMOREAD", [&](int16_t h) { return TFDMEMOREAD(h, 1, buf); }, TFE_DMEMOREAD_HANDLE, true},
      {"TFDMEMOWRITE", [&](int16_t h) { return TFDMEMOWRITE(h, &block, "x"); }, TFE_DMEMOWRITE_HANDLE, true},
      {"TFDMEMOLEN", [&](int16_t h) { return TFDMEMOLEN(h, 1, &len); }, TFE_DMEMOLEN_HANDLE, true},
      {"TFMREAD", [&](int16_t h) { return TFMREAD(h, 1, buf); }, TFE_MREAD_HANDLE, false},
      {"TFMLEN", [&](int16_t h) { return TFMLEN(h, 1, &len); }, TFE_MLEN_HANDLE, false},
      {"TFMCLOSE", [](int16_t h) { return TFMCLOSE(h); }, TFE_MCLOSE_FILE, false},
  };
  for (const Op& op : ops) {
    // An open handle of the wrong kind: a memo handle for table calls, a table handle for memo
    // calls. It shows that the slot's kind is checked and not just its range.
    const int16_t other = op.tableHandle ? memo : table;
    // Slots run from 1 to 14, so 0 and 15 lie just outside. 14 is in range but free here, since
    // only two files are open.
    for (int16_t h : {int16_t(-1), int16_t(0), int16_t(14), int16_t(15), int16_t(9999), other}) {
      // All six handles expect the same code, so without this reset a code left by the previous
      // handle would pass the check.
      TfErr = 0;
      EXPECT_EQ(op.call(h), -1) << op.name << " with handle " << h;
      EXPECT_EQ(TfErr, op.code) << op.name << " with handle " << h;
    }
  }
  // Both files are still open and usable after all of that.
  EXPECT_EQ(TFDRECCOUNT(table), 3);
  // The write stores the text's block number in block, which the read then needs to find it.
  ASSERT_EQ(TFMWRITE(memo, &block, "still here"), 0);
  ASSERT_EQ(TFMREAD(memo, block, buf), 0);
  EXPECT_STREQ(buf, "still here");
  EXPECT_EQ(TFDCLOSE(table), 0);
  EXPECT_EQ(TFMCLOSE(memo), 0);
}

// With three records, 4 is the first number past the end; a write to it must fail and not extend
// the table. Both header forms are tried because a refused write reports a different code for
// each.
TEST(TableErrors, RecordNumbersOutOfRange) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "plain");
    kvtest::TempDir dir;
    threeRecords("T", extended);
    int16_t h = TFDOPEN("T");
    ASSERT_GT(h, 0);
    char rec[5];
    // Besides filling rec, this leaves record 2 in the table's own buffer, which a write with a
    // null record takes its data from.
    ASSERT_EQ(TFDREAD(h, 2, rec), 0);
    for (int32_t no : {0, -1, 4, 1000000}) {
      TfErr = 0;
      EXPECT_EQ(TFDREAD(h, no, rec), -1) << no;
      EXPECT_EQ(TfErr, TFE_DREAD_RECNO);
      EXPECT_EQ(TFDWRITE(h, no, nullptr, TF_LIVE), -1) << no;
      EXPECT_EQ(TfErr, extended ? TFE_DWRITE_RECNO_EXT : TFE_DWRITE_RECNO_PLAIN);
      EXPECT_EQ(TFDDELREC(h, no), -1) << no;
      EXPECT_EQ(TfErr, TFE_DELREC_RECNO);
    }
    // The failed reads left record 2 in the buffer.
    ASSERT_EQ(TFDWRITE(h, 1, nullptr, TF_LIVE), 0);
    ASSERT_EQ(TFDCLOSE(h), 0);
    Bytes b = kvtest::readFile("T.dbf");
    // Record 1 now holds record 2's bytes. The comparison covers the last 15 bytes, so it also
    // requires the file to end with the last record, with no end mark after it.
    EXPECT_EQ(std::string(b.end() - 15, b.end()), " two  two  six ");
  }
}

TEST(TableErrors, OpenFailures) {
  kvtest::TempDir dir;
  TfErr = 0;
  EXPECT_EQ(TFDOPEN("NOSUCH"), -1);
  EXPECT_EQ(TfErr, TFE_DOPEN_FILE);
  EXPECT_EQ(TFMOPEN("NOSUCH"), -1);
  EXPECT_EQ(TfErr, TFE_MOPEN_FILE);

  // Only the version byte changes from one file to the next, so the refusal can come from nothing
  // else.
  for (uint8_t version : std::initializer_list<uint8_t>{0x8B, 0x30, 0x00, 0x04, 0xF5, 0x02}) {
    kvtest::writeFile("V.dbf", dbtest::rawTable({{"A", 'C', 4, 0}}, {" one"}, true, version));
    TfErr = 0;
    EXPECT_EQ(TFDOPEN("V"), -1) << int(version);
    EXPECT_EQ(TfErr, TFE_DOPEN_VERSION) << int(version);
  }

  // A table with memo fields whose memo file is missing.
  auto fields = dbtest::newsFields();
  // Creating a table with memo fields creates its .dbt as well, which is why the erase below must
  // succeed.
  ASSERT_EQ(TFDCREATE("NEWSTEXT", 7, fields.data()), 0);
  ASSERT_EQ(TFLERASE("NEWSTEXT.dbt"), 0);
  TfErr = 0;
  EXPECT_EQ(TFDOPEN("NEWSTEXT"), -1);
  // The caller sees the table's code for a failed memo open, not TFE_MOPEN_FILE as from TFMOPEN
  // itself.
  EXPECT_EQ(TfErr, TFE_DOPEN_MEMO);
  // Creating without a name creates nothing.
  TfErr = 0;
  EXPECT_EQ(TFDCREATE("", 7, fields.data()), -1);
  EXPECT_EQ(TfErr, TFE_LCREATE);
  EXPECT_EQ(TFMCREATE(nullptr), -1);
  EXPECT_EQ(TfErr, TFE_MCREATE_CREATE);
  // An empty name with the extension added would give exactly these file names.
  EXPECT_FALSE(kvtest::fileExists(".dbf"));
  EXPECT_FALSE(kvtest::fileExists(".dbt"));
  // Every failed open gave its slot back.
  for (int16_t h = 1; h <= 14; ++h) EXPECT_EQ(TfFile[h].kind(), TF_FREE) << h;
}

// Tables and memo files draw on the same 14 slots, but each kind of open reports its own code when
// none is left. One file opened 14 times is enough to fill them.
TEST(TableErrors, FifteenthOpenFails) {
  kvtest::TempDir dir;
  threeRecords("T", true);
  ASSERT_EQ(TFMCREATE("M"), 0);
  struct Case {
    const char* what;
    std::function<int16_t()> open;
    int16_t code;
  } cases[] = {
      {"tables", [] { return TFDOPEN("T"); }, TFE_DOPEN_SLOT},
      {"memo files", [] { return TFMOPEN("M"); }, TFE_MOPEN_SLOT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t i = 1; i <= 14; ++i) ASSERT_EQ(c.open(), i) << "lowest free slot first";
    TfErr = 0;
    EXPECT_EQ(c.open(), -1);
    EXPECT_EQ(TfErr, c.code);
    // Frees all the slots, so the next case can again expect its handles to start at 1.
    TFCLOSEALL();
    for (int16_t h = 1; h <= 14; ++h) EXPECT_EQ(TfFile[h].kind(), TF_FREE) << h;
  }
  // A table with a memo file takes two slots: the 14th slot alone is not enough.
  auto fields = dbtest::newsFields();
  ASSERT_EQ(TFDCREATE("NEWSTEXT", 7, fields.data()), 0);
  // Leaves one slot: the table itself can take it, then its memo file finds none, and the open
  // fails as a whole.
  for (int i = 0; i < 13; ++i) ASSERT_GT(TFMOPEN("M"), 0);
  TfErr = 0;
  EXPECT_EQ(TFDOPEN("NEWSTEXT"), -1);
  EXPECT_EQ(TfErr, TFE_DOPEN_MEMO);
  TFCLOSEALL();
}

TEST(TableErrors, CloseAllWritesHeadersAndKeepsTheReason) {
  kvtest::TempDir dir;
  auto fields = dbtest::newsFields();
  ASSERT_EQ(TFDCREATE("NEWSTEXT", 7, fields.data()), 0);
  int16_t h = TFDOPEN("NEWSTEXT");
  char rec[99] = {};
  int32_t block = 0;
  ASSERT_EQ(TFDMEMOWRITE(h, &block, "text\n\x1a"), 0);
  // The record refers to its text by block number, kept as four raw bytes at offset 95, the last
  // field of the 99-byte record.
  std::memcpy(rec + 95, &block, 4);
  int32_t no = TFDNEWREC(h);
  ASSERT_EQ(TFDWRITE(h, no, rec, TF_LIVE), 0);
  // An arbitrary earlier error, set after the last checked call, so that only TFCLOSEALL could
  // change it.
  TfErr = 703;
  TFCLOSEALL();
  EXPECT_EQ(TfErr, 703);
  // Offset 4 of the table header holds the record count, here 1.
  EXPECT_EQ(dbtest::le32(kvtest::readFile("NEWSTEXT.dbf"), 4), 1u);
  // The memo header starts with the next free block: the header fills block 0 and the short text
  // block 1, which gives 2.
  EXPECT_EQ(dbtest::le32(kvtest::readFile("NEWSTEXT.dbt"), 0), 2u);
}
