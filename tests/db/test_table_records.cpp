// Records and record structures: conversion both ways for C, D, L, M and N
// fields, and form images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfsys.h"
#include "db_test_util.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using kvtest::Bytes;

namespace {

// Structure of the table below: C(6) D(8) L(1) M(10) N(9,2), packed.
struct Values {
  // Up to 7 characters, one more than the field holds, to test a member without its NUL.
  std::string c;
  int32_t d;
  uint8_t l;
  int32_t m;
  double n;
};
// Member sizes in field order: 6 characters and a NUL, a 32-bit date, one byte, a 32-bit memo
// number, a double. They start at 0, 7, 11, 12 and 16, and the sum is 24.
constexpr size_t kStructSize = 7 + 4 + 1 + 4 + 8;

// Copies bytewise, because without padding the numbers lie at offsets such as 7. v.c must not be
// longer than 7 characters, or it would run on into the date.
void pack(const Values& v, char* s) {
  std::memset(s, 0, kStructSize);
  std::memcpy(s, v.c.data(), v.c.size());  // 7 characters fill the member without a NUL
  std::memcpy(s + 7, &v.d, 4);
  s[11] = char(v.l);
  std::memcpy(s + 12, &v.m, 4);
  std::memcpy(s + 16, &v.n, 8);
}

// Reads the name up to its NUL, so it fits structures filled by TFDREAD, which ends the text
// within its 7 bytes. A packed name of 7 characters would run on into the date.
Values unpack(const char* s) {
  Values v;
  v.c = s;
  std::memcpy(&v.d, s + 7, 4);
  v.l = uint8_t(s[11]);
  std::memcpy(&v.m, s + 12, 4);
  std::memcpy(&v.n, s + 16, 8);
  return v;
}

// Also cuts: a text longer than w loses its end.
std::string padded(std::string s, size_t w) {
  s.resize(w, ' ');
  return s;
}

std::vector<TvarT> mixedFields() {
  return {dbtest::field("NAME", 'C', 6), dbtest::field("WHEN", 'D', 8),
          dbtest::field("FLAG", 'L', 1), dbtest::field("NOTE", 'M', 10),
          dbtest::field("AMOUNT", 'N', 9, 2)};
}

}  // namespace

TEST(TableRecords, StructureToRecordAndBack) {
  kvtest::TempDir dir;
  auto fields = mixedFields();
  ASSERT_EQ(TFDCREATE("MIX", 5, fields.data()), 0);
  int16_t h = TFDOPEN("MIX");
  ASSERT_GT(h, 0);

  // The cases sit on edges: date 0 is stored as blanks, the logical 200 counts as true, "sevench"
  // loses its seventh character, and 123456.789 rounds to 123456.79, which just fills the 9
  // columns.
  struct Case {
    const char* c;
    int32_t d;
    uint8_t l;
    int32_t m;
    double n;
    const char* date;  // yyyymmdd as stored
    const char* cRead;
  } cases[] = {
      {"abc", 2451545, 1, 7, 12.5, "20000101", "abc   "},
      {"", 0, 0, 0, 0.0, "        ", "      "},
      {"sixsix", 2440588, 200, 123456, -3.14159, "19700101", "sixsix"},
      {"sevench", 2460677, 1, 99999999, 123456.789, "20250101", "sevenc"},
      {"x", 2299161, 0, 1, -0.004, "15821015", "x     "},
  };
  int32_t no = 0;
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.c);
    const Values in{cs.c, cs.d, cs.l, cs.m, cs.n};
    struct {
      const Values& in;
      std::string date, cRead;
    } c{in, cs.date, cs.cRead};
    char s[kStructSize + 8];
    pack(c.in, s);
    no = TFDNEWREC(h);
    ASSERT_GT(no, 0);
    ASSERT_EQ(TFDWRITE(h, no, s, TF_LIVE), 0);

    // Read while the table is open: the record is on disk as soon as the write returns.
    Bytes file = kvtest::readFile("MIX.dbf");
    // 32 + 160 + 1 = 193 bytes of header, and 35 for a record with its flag.
    const size_t hdr = 32 + 5 * 32 + 1, len = 1 + 6 + 8 + 1 + 10 + 9;
    ASSERT_GE(file.size(), hdr + no * len);
    std::string raw(file.begin() + hdr + (no - 1) * len, file.begin() + hdr + no * len);
    char m[16], n[32];
    // A memo number is right-aligned in 8 columns, and padded() below adds two blanks to fill the
    // 10: 7 becomes seven blanks, "7" and two blanks.
    snprintf(m, sizeof m, "%8ld", long(c.in.m));
    snprintf(n, sizeof n, "%9.2f", c.in.n);
    std::string want = " " + padded(c.in.c.substr(0, 6), 6) + c.date + (c.in.l ? "T" : "F") +
                       padded(m, 10) + n;
    EXPECT_EQ(raw, want);

    char back[kStructSize + 8];
    // Filled with a pattern, so a member or a closing NUL that the read leaves out does not pass
    // as zero.
    std::memset(back, 0x55, sizeof back);
    ASSERT_EQ(TFDREAD(h, no, back), 0);
    Values out = unpack(back);
    EXPECT_EQ(out.c, c.cRead);
    EXPECT_EQ(out.d, c.in.d);
    EXPECT_EQ(out.l, c.in.l ? 1 : 0);
    EXPECT_EQ(out.m, c.in.m);
    // The file keeps two decimals, so the value to expect is the stored text read back: -3.14159
    // returns as -3.14.
    double rounded = 0;
    std::sscanf(n, "%lf", &rounded);
    EXPECT_DOUBLE_EQ(out.n, rounded);
  }
  EXPECT_EQ(TFDCLOSE(h), 0);
}

TEST(TableRecords, StoredTextsReadBackAsDbaseMeansThem) {
  kvtest::TempDir dir;
  // Of the logical texts just "T" and "Y" give 1 here, and a small "y" gives 0. Numbers may have
  // blanks on either side, a sign or an exponent; blanks or letters alone give 0.
  struct Case {
    std::string logical;
    uint8_t l;
    std::string memo;
    int32_t m;
    std::string num;
    double n;
  } cases[] = {
      {"T", 1, "         7", 7, "     1.50", 1.5},
      {"Y", 1, "        ", 0, "         ", 0.0},
      {"y", 0, "12", 12, "-2", -2.0},
      {"F", 0, "   +42    ", 42, "  +3.25  ", 3.25},
      {"?", 0, "       abc", 0, "      abc", 0.0},
      {"N", 0, "0000000003", 3, "   1.5e2 ", 150.0},
      {" ", 0, "-7", -7, "     .25 ", 0.25},
  };
  std::vector<std::string> recs;
  for (const Case& c : cases) {
    // Starts with the blank flag of a live record, then the three fields at their full widths.
    std::string r(1, ' ');
    r.append(padded(c.logical, 1)).append(padded(c.memo, 10)).append(padded(c.num, 9));
    recs.push_back(r);
  }
  kvtest::writeFile("R.dbf", dbtest::rawTable({{"FLAG", 'L', 1, 0}, {"NOTE", 'C', 10, 0},
                                               {"AMOUNT", 'N', 9, 2}},
                                              recs, false));
  // Read NOTE as a memo number: a second table with the same bytes, typed M.
  Bytes b = kvtest::readFile("R.dbf");
  // The second descriptor starts at 64 and its type is at byte 11, so offset 75 is changed. The
  // test writes no memo file; reading the number does not need one.
  b[32 + 32 + 11] = 'M';
  kvtest::writeFile("R.dbf", b);
  int16_t h = TFDOPEN("R");
  ASSERT_GT(h, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // L, M and N members without padding; no text member, so no NUL to allow for.
    char s[1 + 4 + 8];
    ASSERT_EQ(TFDREAD(h, int32_t(i + 1), s), 0);
    int32_t m;
    double n;
    std::memcpy(&m, s + 1, 4);
    std::memcpy(&n, s + 5, 8);
    EXPECT_EQ(uint8_t(s[0]), cases[i].l) << cases[i].logical;
    EXPECT_EQ(m, cases[i].m) << cases[i].memo;
    EXPECT_DOUBLE_EQ(n, cases[i].n) << cases[i].num;
  }
  TFDCLOSE(h);
}

TEST(TableRecords, FieldOfUnknownTypeKeepsItsBytesAndItsPlace) {
  kvtest::TempDir dir;
  kvtest::writeFile("U.dbf", dbtest::rawTable({{"A", 'C', 3, 0}, {"B", 'F', 4, 0}, {"C", 'C', 2, 0}},
                                              {" aaa1234cc"}, false));
  int16_t h = TFDOPEN("U");
  ASSERT_GT(h, 0);
  // The F field gets no member: C follows A directly, at offset 4.
  char s[4 + 3];
  ASSERT_EQ(TFDREAD(h, 1, s), 0);
  EXPECT_STREQ(s, "aaa");
  EXPECT_STREQ(s + 4, "cc");
  // Sets A to "xy" and C to "zz". The bytes of B are not in the structure, so the write has to
  // keep them from the record read before.
  std::memcpy(s, "xy\0\0zz\0", 7);
  ASSERT_EQ(TFDWRITE(h, 1, s, TF_LIVE), 0);
  TFDCLOSE(h);
  Bytes b = kvtest::readFile("U.dbf");
  // The flag, A filled up with a blank, the untouched 1234 and C: 1 + 3 + 4 + 2 = 10 bytes.
  EXPECT_EQ(std::string(b.end() - 10, b.end()), " xy 1234zz");
}

TEST(TableRecords, WriteWithoutStructureWritesTheBufferBack) {
  kvtest::TempDir dir;
  kvtest::writeFile("W.dbf", dbtest::rawTable({{"A", 'C', 3, 0}}, {" one", " two"}, false));
  int16_t h = TFDOPEN("W");
  // A null structure skips the conversion, but the record still lands in the table's own buffer.
  ASSERT_EQ(TFDREAD(h, 2, nullptr), 0);
  // Stores that buffer, which came from record 2, as record 1.
  ASSERT_EQ(TFDWRITE(h, 1, nullptr, TF_LIVE), 0);
  TFDCLOSE(h);
  Bytes b = kvtest::readFile("W.dbf");
  EXPECT_EQ(std::string(b.end() - 8, b.end()), " two two");
}

// A record is stored with the flag its write is given: the record read just
// before (a deleted one a stale key named, say) lends it nothing.
TEST(TableRecords, WriteStoresTheFlagItIsGiven) {
  struct Case {
    const char* what;
    int32_t readLast;    // the record read just before the write
    const char* rec;     // written into record 1; null: the buffer as read
    TfRecFlag flag;
    const char* stored;  // the three records after the write
  };
  const Case cases[] = {
      {"live after reading a deleted one", 2, "new", TF_LIVE, " new*two six"},
      {"deleted after reading a live one", 3, "new", TF_DELETED, "*new*two six"},
      {"the buffer, live, after reading a deleted one", 2, nullptr, TF_LIVE, " two*two six"},
      {"the buffer, deleted, after reading a live one", 3, nullptr, TF_DELETED, "*six*two six"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so F.dbf starts from the same three records.
    kvtest::TempDir dir;
    kvtest::writeFile("F.dbf",
                      dbtest::rawTable({{"A", 'C', 3, 0}}, {" one", "*two", " six"}, false));
    int16_t h = TFDOPEN("F");
    ASSERT_GT(h, 0) << c.what;
    char rec[4];
    ASSERT_EQ(TFDREAD(h, 1, rec), TF_LIVE) << c.what;
    // Record 2 is the deleted one of the three. This read comes last and decides which flag and
    // data are in the buffer when the write starts.
    ASSERT_EQ(TFDREAD(h, c.readLast, rec), c.readLast == 2 ? TF_DELETED : TF_LIVE) << c.what;
    ASSERT_EQ(TFDWRITE(h, 1, c.rec, c.flag), 0) << c.what;
    ASSERT_EQ(TFDCLOSE(h), 0) << c.what;
    Bytes b = kvtest::readFile("F.dbf");
    // Three records of 4 bytes. Records 2 and 3 have to come out unchanged, their flags included.
    EXPECT_EQ(std::string(b.end() - 12, b.end()), c.stored) << c.what;
  }
}

TEST(TableRecords, FormImages) {
  kvtest::TempDir dir;
  TvarT f[] = {dbtest::field("A", 'C', 5), dbtest::field("B", 'L', 1), dbtest::field("C", 'C', 3)};
  ASSERT_EQ(TFDCREATE("F", 3, f), 0);
  int16_t h = TFDOPEN("F");
  ASSERT_GT(h, 0);
  // Structure: A (6), B (1), C (4).
  char rec[11];
  // After "ab" come a blank, a tab and a blank, which the form image must drop.
  std::memcpy(rec, "ab \t \0", 6);
  rec[6] = 1;
  std::memcpy(rec + 7, "xyz", 4);
  // 6 for A and 4 for C. The L field has no slot in a form image, so C starts at 6 here and at 7
  // in the structure.
  char form[10];
  std::memset(form, 'Q', sizeof form);
  ASSERT_EQ(TFDREC2FORM(h, form, rec, sizeof form), 0);
  EXPECT_STREQ(form, "ab") << "trailing blanks and controls removed";
  EXPECT_STREQ(form + 6, "xyz");

  // A smaller image gets only the slots that fit, and nothing past its size.
  char small[8];
  std::memset(small, 'Q', sizeof small);
  // With a size of 7, A takes bytes 0 to 5 and C, which would need 6 to 9, is left out. Byte 6 is
  // cleared, and byte 7 lies beyond the size and keeps its 'Q'.
  ASSERT_EQ(TFDREC2FORM(h, small, rec, 7), 0);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(small[6], 0);
  EXPECT_EQ(small[7], 'Q');

  // A form image with "hello" in A's six bytes and "no" from offset 6 on.
  const char image[] = "hello\0" "no";
  char out[11];
  std::memset(out, 'Z', sizeof out);
  ASSERT_EQ(TFDFORM2REC(h, out, image), 0);
  EXPECT_EQ(std::string(out, 5), "hello");
  EXPECT_EQ(out[6], 'Z') << "the L member is left alone";
  EXPECT_EQ(std::string(out + 7, 3), std::string("no\0", 3));
  TFDCLOSE(h);
}

TEST(TableRecords, ARecordMovesInOneTransfer) {
  kvtest::TempDir dir;
  auto fields = mixedFields();
  ASSERT_EQ(TFDCREATE("MIX", 5, fields.data()), 0);
  int16_t h = TFDOPEN("MIX");
  char s[kStructSize];
  pack({"abc", 2451545, 1, 7, 1.5}, s);
  for (int i = 0; i < 20; ++i) {
    // The difference covers the allocation and the write together, so getting a number at the end
    // may cost no call, and no header may be written with each record.
    uint64_t before = TfSysCalls;
    int32_t no = TFDNEWREC(h);
    ASSERT_EQ(TFDWRITE(h, no, s, TF_LIVE), 0);
    EXPECT_EQ(TfSysCalls - before, 1u) << "append and write";
  }
  // Out of order, to rule out a separate seek before the transfer and reads that are quick just
  // because they follow one another.
  for (int32_t no : {20, 1, 13, 2, 19}) {
    uint64_t before = TfSysCalls;
    ASSERT_EQ(TFDREAD(h, no, s), 0);
    EXPECT_EQ(TfSysCalls - before, 1u) << "read of record " << no;
  }
  TFDCLOSE(h);
}
