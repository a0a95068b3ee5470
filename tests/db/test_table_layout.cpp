// Table files on disk: header, descriptors, records and the free-record list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db_test_util.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using dbtest::le16;
using dbtest::le32;
using kvtest::Bytes;
using kvtest::readFile;

namespace {

// The date as the table header stores it in bytes 1 to 3: y counts from 1900, so 2024 is 124, and
// m runs from 1 to 12.
struct UtcDay {
  uint8_t y, m, d;
};
// Taken in UTC, to be compared with the date in the header of a table just created. tm_mon starts
// at 0, hence the 1 added.
UtcDay today() {
  time_t now = time(nullptr);
  struct tm t {};
  gmtime_r(&now, &t);
  return {uint8_t(t.tm_year), uint8_t(t.tm_mon + 1), uint8_t(t.tm_mday)};
}
bool sameDay(const Bytes& h, UtcDay a) { return h[1] == a.y && h[2] == a.m && h[3] == a.d; }

// A one-field table (C, 10) with `n` records "r1", "r2", ...
int16_t tableOfNames(const char* name, int n) {
  TvarT f = dbtest::field("Name", 'C', 10);
  EXPECT_EQ(TFDCREATE(name, 1, &f), 0);
  int16_t h = TFDOPEN(name);
  EXPECT_GT(h, 0);
  for (int i = 1; i <= n; ++i) {
    // Ten characters and the closing NUL, the room a C field of width 10 takes in a record
    // structure.
    char rec[11];
    snprintf(rec, sizeof rec, "r%d", i);
    int32_t no = TFDNEWREC(h);
    // The free list of a new table is empty, so the numbers follow on from 1. The tests below rely
    // on record i holding "r" and i.
    EXPECT_EQ(no, i);
    EXPECT_EQ(TFDWRITE(h, no, rec, TF_LIVE), 0);
  }
  return h;
}

// Records count from 1 and begin with their flag byte: with a header of 65 and a length of 11,
// record 3 starts at 65 + 2 * 11 = 87. There is no range check, so the file must hold the whole
// record.
Bytes recordBytes(const Bytes& file, size_t hdr, size_t len, int recno) {
  size_t at = hdr + (recno - 1) * len;
  return Bytes(file.begin() + at, file.begin() + at + len);
}

// The layout check a program makes before reading records into its own
// structure: every field's name (any case), type and width, in order.
TEST(TableLayout, HasLayoutComparesEveryField) {
  kvtest::TempDir dir;
  const std::vector<TvarT> fields = {dbtest::field("CONF_NR", 'C', 4), dbtest::field("Name", 'C', 29)};
  ASSERT_EQ(TFDCREATE("LAYOUT", 2, fields.data()), 0);
  const int16_t h = TFDOPEN("LAYOUT");
  ASSERT_GT(h, 0);
  std::vector<TvarT> asked = fields;
  EXPECT_TRUE(TFDHASLAYOUT(h, 2, asked.data()));
  std::strcpy(asked[0].fnam, "conf_nr");
  EXPECT_TRUE(TFDHASLAYOUT(h, 2, asked.data())) << "names match in any case";
  // Each case spoils one thing in a correct description. For "one field fewer" the array stays as
  // it is and just the count drops to 1: agreeing with the first part of the table is not enough.
  const struct {
    const char* what;
    void (*change)(std::vector<TvarT>&);
    int16_t count;
  } wrong[] = {
      {"a width", [](std::vector<TvarT>& f) { f[1].flen = 30; }, 2},
      {"a type", [](std::vector<TvarT>& f) { f[1].ftyp = 'N'; }, 2},
      {"a name", [](std::vector<TvarT>& f) { std::strcpy(f[1].fnam, "TITLE"); }, 2},
      {"one field fewer", [](std::vector<TvarT>&) {}, 1},
      {"the order", [](std::vector<TvarT>& f) { std::swap(f[0], f[1]); }, 2},
  };
  for (const auto& w : wrong) {
    // A fresh copy for each case, so that an earlier change cannot be the reason a later case is
    // refused.
    std::vector<TvarT> f = fields;
    w.change(f);
    EXPECT_FALSE(TFDHASLAYOUT(h, w.count, f.data())) << w.what;
  }
  EXPECT_FALSE(TFDHASLAYOUT(0, 2, fields.data())) << "not an open table";
  ASSERT_EQ(TFDCLOSE(h), 0);
}

}  // namespace

TEST(TableLayout, NewsTableCreatedAndClosedEmptyIsByteExact) {
  kvtest::TempDir dir;
  auto fields = dbtest::newsFields();
  // The day is taken on both sides of the create, so a run across midnight UTC still finds the
  // stored date equal to one of the two.
  UtcDay before = today();
  ASSERT_EQ(TFDCREATE("NEWSTEXT", int16_t(fields.size()), fields.data()), 0);
  UtcDay after = today();

  for (int pass = 0; pass < 2; ++pass) {  // as created, then after an open and close
    Bytes b = readFile("NEWSTEXT.dbf");
    // Main header, 32 bytes for each descriptor and the 0x0D terminator: with 7 fields that is 32
    // + 224 + 1 = 257.
    const size_t hdr = 32 + 32 * fields.size() + 1;
    ASSERT_EQ(b.size(), hdr) << "nothing may follow the terminator";
    EXPECT_EQ(b[0], 0x83);
    EXPECT_TRUE(sameDay(b, before) || sameDay(b, after));
    EXPECT_EQ(le32(b, 4), 0u);
    EXPECT_EQ(le16(b, 8), hdr);
    EXPECT_EQ(le16(b, 10), 99);
    // A plain dBASE file has zeros from byte 12 to 31. The layer keeps its extension there, among
    // it the free-list head at 18 and a second record count at 22, both still 0 in an empty table.
    EXPECT_EQ(b[12], 0x00);
    EXPECT_EQ(b[13], 0x01);
    EXPECT_EQ(b[14] | b[15], 0);
    EXPECT_EQ(b[16], 'T');
    EXPECT_EQ(b[17], 'F');
    for (int i = 18; i < 32; ++i) EXPECT_EQ(b[i], 0) << "header byte " << i;
    for (size_t i = 0; i < fields.size(); ++i) {
      const uint8_t* d = b.data() + 32 + 32 * i;
      // The twelfth byte stays 0, so a name that fills all 11 bytes of the descriptor still ends
      // in a NUL.
      char name[12] = {};
      std::memcpy(name, d, 11);
      EXPECT_STREQ(name, fields[i].fnam);
      for (size_t k = std::strlen(fields[i].fnam); k < 11; ++k) EXPECT_EQ(d[k], 0);
      EXPECT_EQ(d[11], uint8_t(fields[i].ftyp));
      for (int k = 12; k < 16; ++k) EXPECT_EQ(d[k], 0);
      EXPECT_EQ(d[16], fields[i].flen);
      EXPECT_EQ(d[17], fields[i].fdec);
      for (int k = 18; k < 32; ++k) EXPECT_EQ(d[k], 0);
    }
    EXPECT_EQ(b[hdr - 1], 0x0D);
    // The next free block, 1, as a little-endian 32-bit number, then 0x1A. Block 0 is the memo
    // header itself, so the first text goes to block 1.
    EXPECT_EQ(readFile("NEWSTEXT.dbt"), (Bytes{0x01, 0x00, 0x00, 0x00, 0x1A}));

    int16_t h = TFDOPEN("NEWSTEXT");
    ASSERT_GT(h, 0);
    EXPECT_EQ(TFDRECCOUNT(h), 0);
    ASSERT_EQ(TFDCLOSE(h), 0);
  }
}

TEST(TableLayout, FieldCountLimits) {
  kvtest::TempDir dir;
  // One more than the limit of 128, so the case of 129 still points at real fields. They share one
  // name, and since 128 of them are accepted, a create does not refuse duplicates.
  std::vector<TvarT> many(129, dbtest::field("F", 'C', 1));
  struct Case {
    int16_t count;
    const TvarT* fields;
    bool ok;
  } cases[] = {{0, many.data(), false}, {129, many.data(), false}, {-1, many.data(), false},
               {1, nullptr, false},     {128, many.data(), true},  {1, many.data(), true}};
  for (const Case& c : cases) {
    // Removes the table of the case before; otherwise a refused create would seem to have made a
    // file.
    TFLERASE("T.dbf");
    TfErr = 0;
    int16_t r = TFDCREATE("T", c.count, c.fields);
    if (!c.ok) {
      EXPECT_EQ(r, -1) << c.count;
      EXPECT_EQ(TfErr, TFE_DCREATE_ARGS);
      EXPECT_FALSE(kvtest::fileExists("T.dbf"));
      continue;
    }
    ASSERT_EQ(r, 0) << c.count;
    Bytes b = readFile("T.dbf");
    // The largest table has 32 + 32 * 128 + 1 = 4129 bytes of header.
    EXPECT_EQ(b.size(), 32u + 32u * c.count + 1);
    EXPECT_EQ(le16(b, 8), 32 + 32 * c.count + 1);
    // Without an M field the version byte is 0x03 and no memo file is made; the news table has
    // 0x83 and a .dbt.
    EXPECT_EQ(b[0], 0x03);
    EXPECT_FALSE(kvtest::fileExists("T.dbt"));
  }
}

TEST(TableLayout, CreateEmptiesAnExistingTableAndMemoFile) {
  kvtest::TempDir dir;
  kvtest::writeFile("NEWSTEXT.dbf", std::string(5000, 'x'));
  kvtest::writeFile("NEWSTEXT.dbt", std::string(5000, 'y'));
  auto fields = dbtest::newsFields();
  // The extension given is replaced by .dbf and .dbt, so this names the two files above. Had the
  // create written over their start without emptying them, they would still be 5000 bytes long.
  ASSERT_EQ(TFDCREATE("NEWSTEXT.OLD", 7, fields.data()), 0);
  EXPECT_EQ(readFile("NEWSTEXT.dbf").size(), 257u);
  EXPECT_EQ(readFile("NEWSTEXT.dbt").size(), 5u);
}

TEST(TableLayout, FreeRecordListReusesLastDeletedFirst) {
  kvtest::TempDir dir;
  int16_t h = tableOfNames("T", 6);
  // A deleted record takes the old list head as its link and becomes the head itself. Deleting 3
  // and then 5 gives the list 5, 3, end.
  ASSERT_EQ(TFDDELREC(h, 3), 0);
  ASSERT_EQ(TFDDELREC(h, 5), 0);
  ASSERT_EQ(TFDCLOSE(h), 0);

  Bytes b = readFile("T.dbf");
  const size_t hdr = 65, len = 11;
  ASSERT_EQ(b.size(), hdr + 6 * len);
  // Deleted records still count: their places stay in the file.
  EXPECT_EQ(le32(b, 4), 6u);
  EXPECT_EQ(le32(b, 18), 5u) << "list head: the last record deleted";
  EXPECT_EQ(le32(b, 22), 6u);
  // '*', then the next free record, over the first data bytes.
  Bytes r3 = recordBytes(b, hdr, len, 3), r5 = recordBytes(b, hdr, len, 5);
  // The link is four little-endian bytes behind the flag, and 0 ends the list. Record 3 was
  // deleted first, so it has nothing to point to.
  EXPECT_EQ(Bytes(r3.begin(), r3.begin() + 5), (Bytes{'*', 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(r5.begin(), r5.begin() + 5), (Bytes{'*', 3, 0, 0, 0}));
  EXPECT_EQ(r5[5], ' ') << "the rest of the record stays";

  h = TFDOPEN("T");
  ASSERT_GT(h, 0);
  char rec[11];
  EXPECT_EQ(TFDREAD(h, 5, rec), 1);
  // The list is used up from its head, 5 and then 3; once it is empty, the next record goes behind
  // the six in the file.
  const int32_t expected[] = {5, 3, 7};
  for (int32_t want : expected) {
    int32_t got = TFDNEWREC(h);
    ASSERT_EQ(got, want);
    // Read between the allocation and the write, to show that taking a record off the list clears
    // its flag and link on disk at once. Record 7 is not in the file yet, so it is left out.
    Bytes now = readFile("T.dbf");
    if (want != 7) {
      Bytes r = recordBytes(now, hdr, len, want);
      EXPECT_EQ(Bytes(r.begin(), r.begin() + 5), (Bytes{' ', 0, 0, 0, 0}));
    }
    snprintf(rec, sizeof rec, "new%d", want);
    ASSERT_EQ(TFDWRITE(h, got, rec, TF_LIVE), 0);
    EXPECT_EQ(TFDREAD(h, got, rec), 0) << "a reused record is live";
  }
  EXPECT_EQ(TFDRECCOUNT(h), 7);
  ASSERT_EQ(TFDCLOSE(h), 0);
  b = readFile("T.dbf");
  EXPECT_EQ(le32(b, 4), 7u);
  EXPECT_EQ(le32(b, 18), 0u);
  EXPECT_EQ(le32(b, 22), 7u);
  EXPECT_EQ(b.size(), hdr + 7 * len);
}

TEST(TableLayout, PlainDbaseFileMarksDeletionsAndAppendsAtTheEnd) {
  kvtest::TempDir dir;
  Bytes orig = dbtest::rawTable({{"NAME", 'C', 6, 0}}, {" alpha", " beta", " gamma"}, false);
  kvtest::writeFile("P.dbf", orig);
  int16_t h = TFDOPEN("P");
  ASSERT_GT(h, 0);
  ASSERT_EQ(TFDDELREC(h, 2), 0);
  Bytes b = readFile("P.dbf");
  Bytes want = orig;
  // Header 65 and record length 7 put the flag of record 2 at offset 72. The file is compared
  // while the table is open: the mark does not wait for the close.
  want[65 + 7] = '*';
  EXPECT_EQ(b, want) << "only the flag byte changes";
  char rec[7];
  EXPECT_EQ(TFDREAD(h, 2, rec), 1);
  EXPECT_STREQ(rec, "beta  ");

  ASSERT_EQ(TFDNEWREC(h), 4) << "no free list: always at the end";
  ASSERT_EQ(TFDWRITE(h, 4, "delta", TF_LIVE), 0);
  ASSERT_EQ(TFDCLOSE(h), 0);
  b = readFile("P.dbf");
  ASSERT_EQ(b.size(), orig.size() + 7);
  EXPECT_EQ(le32(b, 4), 4u);
  // Appending must not turn a plain file into an extended one, or a later deletion would start to
  // write links over its data.
  for (int i = 12; i < 32; ++i) EXPECT_EQ(b[i], 0) << "no extension written, byte " << i;
  EXPECT_EQ(std::string(b.end() - 7, b.end()), " delta ");
}

TEST(TableLayout, ExtendedFileChangedByAnotherProgramLosesItsFreeList) {
  kvtest::TempDir dir;
  // Three records as this layer left them (2 on the list), then a fourth
  // appended by a program that knows nothing of the extension.
  Bytes b = dbtest::rawTable({{"NAME", 'C', 6, 0}}, {" one", std::string("*\0\0\0\0x", 6), " three", " four"}, true);
  // The list head names record 2, but the count kept with the extension says 3 while the header
  // says 4. That difference is how the layer can tell that somebody else changed the file.
  dbtest::put32(b, 18, 2);
  dbtest::put32(b, 22, 3);
  kvtest::writeFile("E.dbf", b);

  int16_t h = TFDOPEN("E");
  ASSERT_GT(h, 0);
  // Not 2, although record 2 is deleted and at the head: a list from before the foreign change is
  // no longer followed.
  EXPECT_EQ(TFDNEWREC(h), 5);
  ASSERT_EQ(TFDWRITE(h, 5, "five", TF_LIVE), 0);
  ASSERT_EQ(TFDCLOSE(h), 0);
  Bytes after = readFile("E.dbf");
  EXPECT_EQ(le32(after, 4), 5u);
  // The close stores an empty list and brings both counts to 5, so the next open finds them in
  // agreement.
  EXPECT_EQ(le32(after, 18), 0u);
  EXPECT_EQ(le32(after, 22), 5u);

  // The same file with matching counts keeps its list.
  dbtest::put32(b, 22, 4);
  kvtest::writeFile("E.dbf", b);
  h = TFDOPEN("E");
  EXPECT_EQ(TFDNEWREC(h), 2);
  TFDCLOSE(h);
}

TEST(TableLayout, BrokenFreeListNeverHandsOutALiveRecord) {
  kvtest::TempDir dir;
  // The records are 1 to 3, of which rec2 is the second. The links are 0x40, which is 64 and far
  // past the end, and 2, which would hand out the same record again and again.
  struct Case {
    const char* what;
    int32_t head;
    std::string rec2;
  } cases[] = {
      {"head names a live record", 2, " live2"},
      {"head beyond the records", 9, " live2"},
      {"link beyond the records", 2, std::string("*\x40\0\0\0x", 6)},
      {"link to itself", 2, std::string("*\x02\0\0\0x", 6)},
  };
  for (const Case& c : cases) {
    Bytes b = dbtest::rawTable({{"NAME", 'C', 6, 0}}, {" one", c.rec2, " three"}, true);
    dbtest::put32(b, 18, c.head);
    kvtest::writeFile("B.dbf", b);
    int16_t h = TFDOPEN("B");
    ASSERT_GT(h, 0) << c.what;
    // In the last two cases record 2 really is deleted, yet its bad link rules it out too. The new
    // record goes to the end.
    EXPECT_EQ(TFDNEWREC(h), 4) << c.what;
    // Allocating at the end leaves the file as long as it was; the record takes up space with its
    // first write.
    EXPECT_EQ(readFile("B.dbf").size(), b.size()) << c.what;
    TFDCLOSE(h);
  }
}

TEST(TableLayout, NewRecordAfterReadingADeletedOneIsWrittenLive) {
  kvtest::TempDir dir;
  int16_t h = tableOfNames("T", 2);
  ASSERT_EQ(TFDDELREC(h, 1), 0);
  TFDCLOSE(h);
  Bytes b = readFile("T.dbf");
  // One deletion made the list head 1, so clearing its low byte empties the list. Otherwise the
  // new record would be number 1 and not 3.
  b[18] = 0;  // keep record 1 deleted but off the list
  kvtest::writeFile("T.dbf", b);
  h = TFDOPEN("T");
  char rec[11];
  // This read meets a '*' flag. The write to record 3 must store the flag it is given, not the one
  // just read.
  ASSERT_EQ(TFDREAD(h, 1, rec), 1);
  int32_t no = TFDNEWREC(h);
  ASSERT_EQ(no, 3);
  ASSERT_EQ(TFDWRITE(h, no, rec, TF_LIVE), 0);
  TFDCLOSE(h);
  EXPECT_EQ(readFile("T.dbf")[65 + 2 * 11], ' ');
}

TEST(TableLayout, ReopenWritesTheHeaderAtOnce) {
  kvtest::TempDir dir;
  int16_t h = tableOfNames("T", 3);
  EXPECT_EQ(le32(readFile("T.dbf"), 4), 0u) << "the header waits for the close";
  // The handle returned is the one to use from here on; the old one is not closed separately.
  int16_t h2 = TFDREOPEN(h);
  ASSERT_GT(h2, 0);
  EXPECT_EQ(le32(readFile("T.dbf"), 4), 3u);
  EXPECT_EQ(TFDRECCOUNT(h2), 3);
  EXPECT_EQ(TFDCLOSE(h2), 0);
}

TEST(TableLayout, DescriptorsStopAtTheHeaderLength) {
  kvtest::TempDir dir;
  // Two descriptors, no terminator: the header length says where they end.
  Bytes b = dbtest::rawTable({{"A", 'C', 2, 0}, {"B", 'C', 3, 0}}, {" xxyyy"}, false);
  // The header and two descriptors take 32 + 64 = 96 bytes, so the terminator sits at offset 96.
  // Without it the record starts there, and a reader that stops at nothing but 0x0D would take the
  // record for a third descriptor.
  b.erase(b.begin() + 96);  // drop the 0x0D
  b[8] = 96;
  kvtest::writeFile("N.dbf", b);
  int16_t h = TFDOPEN("N");
  ASSERT_GT(h, 0);
  // Each C member is one byte wider than its field, for the NUL: 2 + 1 and 3 + 1.
  char rec[3 + 4];
  ASSERT_EQ(TFDREAD(h, 1, rec), 0);
  EXPECT_STREQ(rec, "xx");
  EXPECT_STREQ(rec + 3, "yyy");
  TFDCLOSE(h);
}

TEST(TableLayout, CaseOfTheFileNameDoesNotMatter) {
  kvtest::TempDir dir;
  auto fields = dbtest::newsFields();
  ASSERT_EQ(TFDCREATE("NEWSTEXT", 7, fields.data()), 0);
  ASSERT_EQ(std::rename("NEWSTEXT.dbf", "NEWSTEXT.DBF"), 0);
  // The memo file gets a base name in another case than the table's, so the two names have to be
  // looked up separately.
  ASSERT_EQ(std::rename("NEWSTEXT.dbt", "newstext.DBT"), 0);
  int16_t h = TFDOPEN("NEWSTEXT");
  ASSERT_GT(h, 0);
  // Block 0 asks for a new place, and the write puts the number of the block it chose here.
  int32_t block = 0;
  EXPECT_EQ(TFDMEMOWRITE(h, &block, "text\n\x1a"), 0);
  EXPECT_EQ(block, 1);
  EXPECT_EQ(TFDCLOSE(h), 0);
  EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbf"));
  // Block 1 starts at 512 and the text has 6 bytes with its 0x1A; the last block is not filled up.
  EXPECT_EQ(readFile("newstext.DBT").size(), 512u + 6);
}

TEST(TableLayout, RecordsTooShortForALinkAreOnlyMarked) {
  kvtest::TempDir dir;
  // A record of 3 bytes cannot hold the flag and a 4-byte link, which need 5.
  TvarT f = dbtest::field("X", 'C', 2);
  ASSERT_EQ(TFDCREATE("S", 1, &f), 0);
  int16_t h = TFDOPEN("S");
  for (const char* v : {"aa", "bb", "cc"}) ASSERT_EQ(TFDWRITE(h, TFDNEWREC(h), v, TF_LIVE), 0);
  ASSERT_EQ(TFDDELREC(h, 2), 0);
  // Record 2 is marked but on no list, so it is not used again.
  EXPECT_EQ(TFDNEWREC(h), 4);
  ASSERT_EQ(TFDWRITE(h, 4, "dd", TF_LIVE), 0);
  ASSERT_EQ(TFDCLOSE(h), 0);
  Bytes b = readFile("S.dbf");
  // Four records of 3 bytes; the deleted one keeps its data behind the '*'.
  EXPECT_EQ(std::string(b.end() - 12, b.end()), " aa*bb cc dd");
  EXPECT_EQ(le32(b, 18), 0u);
}
