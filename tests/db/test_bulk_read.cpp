// Many records and memo texts read in few transfers: the same results, record
// by record and text by text, as TFDREAD and TFDMEMOLEN with TFDMEMOREAD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "db_test_util.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

// The news table's record structure, as the layer fills it.
#pragma pack(push, 1)
struct Rec {
  char conf[5], seq[5], date[21], title[51], time[12];
  uint8_t incl;
  int32_t memo;
};
#pragma pack(pop)
static_assert(sizeof(Rec) == 99);

// A table "T" of `n` records, title "Item <n>", every third one deleted;
// on an extended table the deleted ones sit on the free list.
int16_t tableOf(int n) {
  const std::vector<TvarT> fields = dbtest::newsFields();
  EXPECT_EQ(TFDCREATE("T", static_cast<int16_t>(fields.size()), fields.data()), 0);
  const int16_t h = TFDOPEN("T");
  EXPECT_GT(h, 0);
  for (int i = 1; i <= n; ++i) {
    Rec r{};
    std::snprintf(r.title, sizeof r.title, "Item %d", i);
    std::strcpy(r.conf, "   1");
    r.incl = static_cast<uint8_t>(i % 2);
    EXPECT_EQ(TFDNEWREC(h), i);
    EXPECT_EQ(TFDWRITE(h, i, &r, TF_LIVE), 0);
  }
  for (int i = 3; i <= n; i += 3) EXPECT_EQ(TFDDELREC(h, i), 0);
  return h;
}

// What TFDREAD gives for each record number, and what TFDREADMANY gives.
void expectSameAsRead(int16_t h, const std::vector<int32_t>& recnos) {
  std::vector<Rec> many(recnos.size());
  std::vector<int16_t> results(recnos.size(), 7);
  TFDREADMANY(h, recnos.data(), static_cast<int32_t>(recnos.size()), many.data(), sizeof(Rec),
              results.data());
  for (size_t i = 0; i < recnos.size(); ++i) {
    SCOPED_TRACE(recnos[i]);
    Rec one{};
    const int16_t want = TFDREAD(h, recnos[i], &one);
    ASSERT_EQ(results[i], want);
    if (want >= 0) {
      EXPECT_EQ(std::memcmp(&many[i], &one, sizeof one), 0);
    }
  }
}

TEST(BulkRead, ManyRecordsAsReadOneByOne) {
  kvtest::TempDir dir;
  const int16_t h = tableOf(5000);
  // Out of order, twice, deleted ones, out of range, and far apart (each
  // its own transfer) as well as close together.
  const std::vector<int32_t> recnos = {4999, 2, 3, 2, 0, -4, 5001, 1, 4000, 6, 2500, 5000, 17, 18};
  expectSameAsRead(h, recnos);
  std::vector<int32_t> all;
  for (int32_t r = 5000; r >= 1; --r) all.push_back(r);
  expectSameAsRead(h, all);
  EXPECT_EQ(TFDCLOSE(h), 0);
}

TEST(BulkRead, ScanPassesEveryRecordAsStoredAndConvertsAsRead) {
  kvtest::TempDir dir;
  const int16_t h = tableOf(3000);
  std::vector<int32_t> seen;
  const int32_t passed = TFDSCAN(h, [&](int32_t recno, const char* raw) {
    seen.push_back(recno);
    Rec fromRaw{}, read{};
    const int16_t want = TFDREAD(h, recno, &read);
    EXPECT_EQ(raw[0], recno % 3 == 0 ? '*' : ' ') << recno;
    EXPECT_EQ(TFDRAW2REC(h, raw, &fromRaw), want) << recno;
    EXPECT_EQ(std::memcmp(&fromRaw, &read, sizeof read), 0) << recno;
  });
  EXPECT_EQ(passed, 3000);
  ASSERT_EQ(seen.size(), 3000u);
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<int32_t>(i + 1));
  EXPECT_EQ(TFDCLOSE(h), 0);
}

// A session holds back writes over stored bytes; the bulk reads see them.
TEST(BulkRead, WritesHeldBackByASessionAreSeen) {
  kvtest::TempDir dir;
  int16_t h = tableOf(400);
  ASSERT_EQ(TFDCLOSE(h), 0);
  h = TFDOPEN("T");
  ASSERT_GT(h, 0);
  ASSERT_EQ(TFSBEGIN("."), 0);
  Rec r{};
  ASSERT_EQ(TFDREAD(h, 200, &r), 0);
  std::strcpy(r.title, "Changed in the session");
  r.incl = 1;
  ASSERT_EQ(TFDWRITE(h, 200, &r, TF_LIVE), 0);
  const auto before = kvtest::readFile("T.dbf");

  expectSameAsRead(h, {199, 200, 201});
  Rec many[1];
  int16_t result = -1;
  const int32_t one = 200;
  ASSERT_EQ(TFDREADMANY(h, &one, 1, many, sizeof(Rec), &result), 0);
  EXPECT_EQ(std::string(many[0].title).substr(0, 22), "Changed in the session");
  bool scanned = false;
  TFDSCAN(h, [&](int32_t recno, const char* raw) {
    if (recno != 200) return;
    scanned = true;
    EXPECT_EQ(std::string(raw + 1 + 4 + 4 + 20, 22), "Changed in the session");
    EXPECT_EQ(raw[90], 'T');
  });
  EXPECT_TRUE(scanned);
  EXPECT_EQ(kvtest::readFile("T.dbf"), before) << "held back, not yet in the file";
  TFSROLLBACK();
  EXPECT_EQ(TFDCLOSE(h), 0);
}

std::string letters(size_t n, char first = 'a') {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(first + static_cast<char>(i % 26));
  return s;
}

// The text as the two older calls give it together, "<error>" for a failure.
std::string lenThenRead(int16_t h, int32_t block) {
  int16_t len = 0;
  if (TFDMEMOLEN(h, block, &len) < 0) return "<error>";
  std::vector<char> buf(static_cast<size_t>(len) + 1, '\0');
  if (TFDMEMOREAD(h, block, buf.data()) < 0) return "<error>";
  return std::string(buf.data(), static_cast<size_t>(len));
}

TEST(BulkRead, MemoTextsAsLengthThenRead) {
  kvtest::TempDir dir;
  const int16_t h = tableOf(1);
  // Lengths around the block size, a long one between short ones (it
  // reaches past a shared transfer), the longest a text may be, and eight-
  // bit characters.
  const std::vector<size_t> lengths = {1, 510, 511, 512, 513, 40, 9000, 3, 30000, 2, 1500};
  std::vector<int32_t> blocks;
  for (size_t i = 0; i < lengths.size(); ++i) {
    std::string text = letters(lengths[i], static_cast<char>('a' + i));
    if (i == 1) text[7] = static_cast<char>(0xB3);
    int32_t block = 0;
    ASSERT_EQ(TFDMEMOWRITE(h, &block, text.c_str()), 0);
    blocks.push_back(block);
  }
  ASSERT_EQ(TFDCLOSE(h), 0);
  // Past the last text, bytes without an end mark: one text reaching the
  // end of the file, too long for a text once more follow.
  auto bytes = kvtest::readFile("T.dbt");
  const int32_t tail = static_cast<int32_t>((bytes.size() + 511) / 512);
  bytes.resize(static_cast<size_t>(tail) * 512, 0);
  const std::string open = letters(700);
  bytes.insert(bytes.end(), open.begin(), open.end());
  kvtest::writeFile("T.dbt", std::string(bytes.begin(), bytes.end()));
  const int16_t t = TFDOPEN("T");
  ASSERT_GT(t, 0);

  std::vector<int32_t> asked = blocks;
  asked.insert(asked.end(), {tail, 0, -1, blocks[4], tail + 100, blocks[0] + 1, blocks[2]});
  std::reverse(asked.begin(), asked.end());
  std::vector<std::string> texts(asked.size(), "stale");
  std::vector<int16_t> results(asked.size(), 7);
  TFDMEMOTEXTS(t, asked.data(), static_cast<int32_t>(asked.size()), texts.data(),
               results.data());
  for (size_t i = 0; i < asked.size(); ++i) {
    SCOPED_TRACE(asked[i]);
    const std::string want = lenThenRead(t, asked[i]);
    std::string one = "stale";
    const int16_t single = TFDMEMOTEXT(t, asked[i], one);
    EXPECT_EQ(results[i] < 0 ? "<error>" : texts[i], want);
    EXPECT_EQ(single < 0 ? "<error>" : one, want);
    if (single < 0) {
      EXPECT_EQ(one, "");
    }
  }
  EXPECT_EQ(TFDCLOSE(t), 0);

  // One character more than a text may hold at the end of the file.
  bytes.resize(static_cast<size_t>(tail) * 512);
  const std::string tooLong = letters(30001);
  bytes.insert(bytes.end(), tooLong.begin(), tooLong.end());
  kvtest::writeFile("T.dbt", std::string(bytes.begin(), bytes.end()));
  const int16_t u = TFDOPEN("T");
  ASSERT_GT(u, 0);
  ASSERT_EQ(lenThenRead(u, tail), "<error>");
  std::string text = "stale";
  EXPECT_EQ(TFDMEMOTEXT(u, tail, text), -1);
  EXPECT_EQ(TfErr, TFE_MREAD_LONG);
  int16_t result = 0;
  EXPECT_EQ(TFDMEMOTEXTS(u, &tail, 1, &text, &result), -1);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(TfErr, TFE_MREAD_LONG);
  EXPECT_EQ(TFDCLOSE(u), 0);
}

// Enough texts that they are read by several threads: the same texts as
// one by one, outside a session, inside one, and inside one that holds back
// new bytes of a text (which the texts read must show).
TEST(BulkRead, ManyTextsReadTogetherAsOneByOne) {
  kvtest::TempDir dir;
  int16_t h = tableOf(1);
  std::vector<int32_t> blocks;
  for (int i = 0; i < 700; ++i) {
    const size_t len = i % 97 == 0 ? 9000 : i % 89 == 0 ? 30000 : 1 + static_cast<size_t>(i * 7 % 1500);
    int32_t block = 0;
    ASSERT_EQ(TFDMEMOWRITE(h, &block, letters(len, static_cast<char>('a' + i % 20)).c_str()), 0);
    blocks.push_back(block);
  }
  ASSERT_EQ(TFDCLOSE(h), 0);
  std::vector<int32_t> asked = blocks;
  asked.insert(asked.end(), {0, -1, blocks[5] + 1, blocks.back() + 1000});
  for (size_t i = 0; i < asked.size(); ++i) std::swap(asked[i], asked[(i * 7919) % asked.size()]);

  enum class Mode { NoSession, Session, SessionHoldingBytes };
  for (const Mode mode : {Mode::NoSession, Mode::Session, Mode::SessionHoldingBytes}) {
    SCOPED_TRACE(static_cast<int>(mode));
    h = TFDOPEN("T");
    ASSERT_GT(h, 0);
    if (mode != Mode::NoSession) {
      ASSERT_EQ(TFSBEGIN("."), 0);
    }
    if (mode == Mode::SessionHoldingBytes) {
      const int fd = TFLOPEN("T.dbt");
      ASSERT_GE(fd, 0);
      ASSERT_EQ(TFLWRITE(fd, blocks[300] * 512, "CHANGED", 7), 7);
      ASSERT_EQ(TFLCLOSE(fd), 0);
    }
    std::vector<std::string> texts(asked.size(), "stale");
    std::vector<int16_t> results(asked.size(), 7);
    const int16_t all = TFDMEMOTEXTS(h, asked.data(), static_cast<int32_t>(asked.size()),
                                     texts.data(), results.data());
    bool anyFailed = false;
    for (size_t i = 0; i < asked.size(); ++i) {
      SCOPED_TRACE(asked[i]);
      std::string one = "stale";
      const int16_t single = TFDMEMOTEXT(h, asked[i], one);
      ASSERT_EQ(results[i], single);
      ASSERT_EQ(texts[i], one);
      anyFailed = anyFailed || single < 0;
      if (mode == Mode::SessionHoldingBytes && asked[i] == blocks[300]) {
        EXPECT_EQ(texts[i].substr(0, 7), "CHANGED");
      }
    }
    EXPECT_EQ(all, anyFailed ? -1 : 0);
    if (mode != Mode::NoSession) TFSROLLBACK();
    ASSERT_EQ(TFDCLOSE(h), 0);
  }
}

}  // namespace
