// Key comparisons and the numeric key conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "db/tfile.h"
#include "db/tfnode.h"
#include "tests/support/temp_dir.h"

namespace {

// An ordering as 0 less, 1 equal, 2 greater, so that cases read as a table.
int rank(std::strong_ordering o) { return o < 0 ? 0 : o == 0 ? 1 : 2; }

// Byte by byte, as the order is defined: the word-at-a-time comparisons
// must agree with these.
int bytewise(const char* stored, const char* given, int len, bool removal) {
  for (int i = 0; i < len; ++i) {
    // This test comes before the byte comparison, so a stored NUL ends a removal match whatever
    // the given key has there: "AB" padded with NULs equals "ABCD".
    if (removal && stored[i] == 0) return 1;
    // Plain char may be signed or unsigned depending on the platform; the cast fixes the order,
    // with 0x80 as -128 sorting lowest.
    const auto a = static_cast<signed char>(stored[i]);
    const auto b = static_cast<signed char>(given[i]);
    if (a != b) return a < b ? 0 : 2;
  }
  return 1;
}

// Both expected results use the numbers of rank(): 0 less, 1 equal, 2 greater.
struct CmpCase {
  std::string stored, given;
  int len;
  int ccmp;    // TFCCMP
  int delcmp;  // TFDELCCMP
};

class Compare : public ::testing::TestWithParam<CmpCase> {};

TEST_P(Compare, SignedBytesOverTheKeyLength) {
  const CmpCase c = GetParam();
  EXPECT_EQ(rank(TFCCMP(c.stored.data(), c.given.data(), c.len)), c.ccmp);
  EXPECT_EQ(rank(TFDELCCMP(c.stored.data(), c.given.data(), c.len)), c.delcmp);
}

// Keys with a NUL inside are built with an explicit length, as a bare literal would be cut there.
// Stored 00 against FF shows both rules: 0 is above -1, giving 2, but removal stops at the NUL,
// giving 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, Compare,
    ::testing::Values(CmpCase{"ABCD", "ABCD", 4, 1, 1}, CmpCase{"ABCC", "ABCD", 4, 0, 0},
                      CmpCase{"ABCE", "ABCD", 4, 2, 2},
                      CmpCase{"ABCX", "ABCY", 3, 1, 1},  // only the key length counts
                      CmpCase{std::string("\x80", 1), std::string("\x00", 1), 1, 0, 0},
                      CmpCase{std::string("\xFF", 1), std::string("\x7F", 1), 1, 0, 0},
                      CmpCase{std::string("\x00", 1), std::string("\xFF", 1), 1, 2, 1},
                      // NUL bytes are compared like any other byte...
                      CmpCase{std::string("AB\0Z", 4), std::string("AB\0A", 4), 4, 2, 1},
                      CmpCase{std::string("AB\0\0", 4), "ABCD", 4, 0, 1},
                      // ...except that removal stops at one in the stored key.
                      CmpCase{std::string("A\0\0\0", 4), "AZZZ", 4, 0, 1},
                      CmpCase{std::string("B\0\0\0", 4), "AZZZ", 4, 2, 2}));

// The word-at-a-time comparisons give the byte-wise result
// for every length, with the first difference or NUL at every place.
TEST(Compare, WholeWordsAgreeWithByteByByte) {
  // The fixed seed repeats the same keys on each run, so a failure can be reproduced from its
  // round.
  std::mt19937 rng(7);
  // Few distinct bytes make chance matches common; among them are NUL and both ends of the signed
  // range.
  const char bytes[] = {'\0', '\x01', ' ', 'A', 'B', '\x7F', '\x80', '\xFF'};
  char stored[100], given[100];
  for (int round = 0; round < 20000; ++round) {
    // Lengths run from 1 to 100, the range TFICREATE accepts, so word-sized steps end with tails
    // of differing sizes.
    const int len = 1 + static_cast<int>(rng() % 100);
    for (int i = 0; i < len; ++i) stored[i] = given[i] = bytes[rng() % 8];
    // Mostly equal up to a random place, where they may differ.
    const int at = static_cast<int>(rng() % static_cast<unsigned>(len));
    for (int i = at; i < len; ++i) given[i] = bytes[rng() % 8];
    if (rng() % 4 == 0) std::memset(stored + at, 0, size_t(len - at));  // a short stored key
    SCOPED_TRACE(std::to_string(len) + " " + std::to_string(at));
    ASSERT_EQ(rank(TFCCMP(stored, given, len)), bytewise(stored, given, len, false));
    ASSERT_EQ(rank(TFDELCCMP(stored, given, len)), bytewise(stored, given, len, true));
  }
}

TEST(NumericKeys, CompareAsNumbers) {
  const std::vector<double> ordered{-1e300, -2.5, -0.001, 0.0, 0.001, 1.0, 2.0, 10.0, 1e300};
  for (size_t i = 0; i < ordered.size(); ++i) {
    for (size_t j = 0; j < ordered.size(); ++j) {
      char a[8], b[8];
      TFDBL2KEY(ordered[i], a);
      TFDBL2KEY(ordered[j], b);
      // The expected order comes from the values read back out of the keys, so this tests TFNCMP
      // and not the precision of the conversion.
      const double x = TFKEY2DBL(a), y = TFKEY2DBL(b);
      EXPECT_EQ(rank(TFNCMP(a, b)), x < y ? 0 : x > y ? 2 : 1) << ordered[i] << " " << ordered[j];
    }
  }
}

class LongKeys : public ::testing::TestWithParam<int32_t> {};

TEST_P(LongKeys, RoundTrip) {
  const int32_t v = GetParam();
  char key[8];
  TFLNG2KEY(v, key);
  double d;
  std::memcpy(&d, key, 8);
  EXPECT_EQ(d, static_cast<double>(v));
  EXPECT_EQ(TFKEY2LNG(key), v);
  char text[64];
  const std::string digits = std::to_string(v);
  // The number is right-aligned in 12 columns. INT32_MIN takes 11 characters, so the count of
  // blanks can't go below zero.
  EXPECT_EQ(std::string(TFKEY2NUM(key, text, 12, 0)), std::string(12 - digits.size(), ' ') + digits);
}

INSTANTIATE_TEST_SUITE_P(Values, LongKeys,
                         ::testing::Values(0, 1, -1, 42, 999999, -123456, INT32_MAX, INT32_MIN));

TEST(NumericKeys, DoublesGoByWayOfSixDecimals) {
  struct Case {
    double in, stored;
  };
  // Values are rounded to six decimals on the way in: 1.23456789 becomes 1.234568, and -0.0000004
  // rounds to zero. EXPECT_DOUBLE_EQ takes 0.0 and -0.0 as equal, so the sign of that zero is not
  // tested.
  for (const Case c : {Case{1.5, 1.5}, Case{1.23456789, 1.234568}, Case{-0.0000004, -0.0},
                       Case{123456.0000001, 123456.0}}) {
    char key[8];
    TFDBL2KEY(c.in, key);
    EXPECT_DOUBLE_EQ(TFKEY2DBL(key), c.stored) << c.in;
  }
  char key[8];
  TFNUM2KEY(" 17.25", key);
  char text[32];
  EXPECT_STREQ(TFKEY2NUM(key, text, 8, 3), "  17.250");
  TFDBL2KEY(1e300, key);  // a long text on the way
  EXPECT_DOUBLE_EQ(TFKEY2DBL(key), 1e300);
}

TEST(NumericKeys, IntegersOutsideTheRangeAreHeldToIt) {
  char key[8];
  // A plain cast of these values to a 32-bit integer would be undefined. Those too large or too
  // small give the nearest limit, and NaN, which has no nearest limit, gives 0.
  for (const auto& [value, want] : {std::pair{1e12, INT32_MAX}, std::pair{-1e12, INT32_MIN},
                                    std::pair{std::nan(""), 0}}) {
    // Copied in directly, so the key holds the exact double without the rounding of TFDBL2KEY.
    std::memcpy(key, &value, 8);
    EXPECT_EQ(TFKEY2LNG(key), want) << value;
  }
}

TEST(NumericKeys, DatesRoundTrip) {
  for (const char* date : {"01/01/2000", "12/31/2026", "02/29/1996", "07/04/1776"}) {
    char key[8], back[16];
    TFDATE2KEY(date, key);
    double d;
    std::memcpy(&d, key, 8);
    EXPECT_EQ(d, static_cast<double>(TFCHR2DATE(date))) << date;
    EXPECT_STREQ(TFKEY2DATE(key, back), date);
  }
  char key[8], back[16];
  TFDATE2KEY("01/01/2000", key);
  double d;
  std::memcpy(&d, key, 8);
  // Date keys hold the Julian day number as a double, so consecutive days differ by 1 and sort by
  // time across months and years.
  EXPECT_EQ(d, 2451545.0);
  TFDATE2KEY("02/01/2000", key);
  EXPECT_EQ(TFNCMP(key, key), std::strong_ordering::equal);
  char earlier[8];
  TFDATE2KEY("01/31/2000", earlier);
  EXPECT_EQ(TFNCMP(earlier, key), std::strong_ordering::less);
  EXPECT_STREQ(TFKEY2DATE(earlier, back), "01/31/2000");
}

TEST(NumericKeys, NumericIndexWalksInNumberOrder) {
  kvtest::TempDir dir;
  ASSERT_EQ(TFICREATE("AMOUNT", 8, 'N', 0, "Amount"), 0);
  const int16_t h = TFIOPEN("AMOUNT");
  ASSERT_GT(h, 0);
  const std::vector<int32_t> values{5, -3, 100, 0, -1000, 42, 7, -4};
  // Records are numbered from 1, because TFIPUTKEY refuses a record number below one.
  for (size_t i = 0; i < values.size(); ++i) {
    char key[8];
    TFLNG2KEY(values[i], key);
    ASSERT_EQ(TFIPUTKEY(h, key, static_cast<int32_t>(i + 1)), 0);
  }
  std::vector<int32_t> walked;
  char key[9];
  // Each call overwrites key with the entry it returns, so the value has to be taken before the
  // next step.
  for (int32_t r = TFIFIRST(h, key); r > 0; r = TFINEXT(h, key)) walked.push_back(TFKEY2LNG(key));
  std::vector<int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(walked, sorted);
  // A find by number lands on the first value not below it.
  TFLNG2KEY(6, key);
  // The key is both input and output: 6 is not stored, so the find moves on to 7 and puts that key
  // in the buffer.
  ASSERT_GT(TFIFINDKEY(h, key), 0);
  EXPECT_EQ(TFKEY2LNG(key), 7);
  EXPECT_EQ(TFICLOSE(h), 0);
}

}  // namespace
