#include "news/news_summary.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "news/news_table.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

void noFatal(const char* message) { ADD_FAILURE() << message; }

constexpr const char* kAttr = "user.korvelan.summary";

class Summary : public ::testing::Test {
 protected:
  void SetUp() override {
    NewsTable news;
    ASSERT_EQ(CREATENEWSTEXT(news, noFatal), 0);
    for (int i = 1; i <= 3; ++i) {
      std::memset(&news.rec, 0, sizeof news.rec);
      NUMTEXT4(7, news.rec.ConfNr);
      NUMTEXT4(i, news.rec.SeqNr);
      const int32_t r = TFDNEWREC(news.dbf);
      ASSERT_EQ(TFDWRITE(news.dbf, r, &news.rec, TF_LIVE), 0);
    }
    ASSERT_EQ(CLOSENEWSTEXT(news), 0);
    sample.excluded = {2, 3};
    sample.countLive("   7");
    sample.countLive("   7");
    sample.countLive("  12");
    if (!NEWSSUMMARYKEEP(sample)) GTEST_SKIP() << "this file system keeps no attributes";
  }

  kvtest::TempDir dir;
  NewsSummary sample;
};

TEST_F(Summary, KeptAndReadBackWhileTheTableIsTheSame) {
  NewsSummary got;
  ASSERT_TRUE(NEWSSUMMARYFOR(got));
  EXPECT_EQ(got.excluded, sample.excluded);
  EXPECT_EQ(got.liveOf("   7"), 2);
  EXPECT_EQ(got.liveOf("  12"), 1);
  EXPECT_EQ(got.liveOf("   8"), 0);
  // Reading the table changes nothing.
  NewsTable news;
  ASSERT_EQ(OPENNEWSREAD(news, nullptr, noFatal), 0);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  EXPECT_TRUE(NEWSSUMMARYFOR(got));
}

// Whatever writes the table, in place or at its end, by our layer or byte
// by byte as another tool does, and whatever spoils the attribute: the
// summary no longer applies.
TEST_F(Summary, NoLongerAppliesOnceTheTableOrTheAttributeChanges) {
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a byte rewritten in place, same length",
       [] {
         kvtest::Bytes b = kvtest::readFile("NEWSTEXT.dbf");
         b[b.size() - 9] = 'F';
         kvtest::writeFile("NEWSTEXT.dbf", b);
       }},
      {"a record added",
       [] {
         NewsTable news;
         ASSERT_EQ(OPENNEWSTEXT(news, noFatal), 0);
         std::memset(&news.rec, 0, sizeof news.rec);
         NUMTEXT4(7, news.rec.ConfNr);
         NUMTEXT4(4, news.rec.SeqNr);
         ASSERT_EQ(TFDWRITE(news.dbf, TFDNEWREC(news.dbf), &news.rec, TF_LIVE), 0);
         ASSERT_EQ(CLOSENEWSTEXT(news), 0);
       }},
      {"the table copied over itself",
       [] {
         const kvtest::Bytes b = kvtest::readFile("NEWSTEXT.dbf");
         ASSERT_EQ(std::remove("NEWSTEXT.dbf"), 0);
         kvtest::writeFile("NEWSTEXT.dbf", b);
       }},
      {"one byte of the attribute flipped",
       [] {
         std::string v(kNewsSummaryMax, '\0');
         const ssize_t n = ::getxattr("NEWSTEXT.ndx", kAttr, v.data(), v.size());
         ASSERT_GT(n, 70);
         v[70] = static_cast<char>(v[70] ^ 1);
         ASSERT_EQ(::setxattr("NEWSTEXT.ndx", kAttr, v.data(), static_cast<size_t>(n), 0), 0);
       }},
      {"the attribute cut short",
       [] {
         std::string v(kNewsSummaryMax, '\0');
         const ssize_t n = ::getxattr("NEWSTEXT.ndx", kAttr, v.data(), v.size());
         ASSERT_GT(n, 8);
         ASSERT_EQ(::setxattr("NEWSTEXT.ndx", kAttr, v.data(), static_cast<size_t>(n - 8), 0), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(NEWSSUMMARYKEEP(sample));
    NewsSummary got;
    ASSERT_TRUE(NEWSSUMMARYFOR(got));
    c.change();
    EXPECT_FALSE(NEWSSUMMARYFOR(got));
  }
}

// Records left out are kept as runs: the records a long import appended
// take a few bytes, records apart take each their own run.
TEST_F(Summary, RecordsLeftOutKeptAsRuns) {
  NewsSummary runs;
  for (int32_t r = 5; r <= 20004; ++r) runs.excluded.push_back(r);
  runs.excluded.insert(runs.excluded.begin(), {1, 3});
  ASSERT_TRUE(NEWSSUMMARYKEEP(runs));
  // Past what the table file could hold records for (it holds 3).
  NewsSummary got;
  EXPECT_FALSE(NEWSSUMMARYFOR(got));
  kvtest::Bytes b = kvtest::readFile("NEWSTEXT.dbf");
  b.resize(b.size() + 20004 * NEWS_RECLEN, ' ');
  kvtest::writeFile("NEWSTEXT.dbf", b);
  ASSERT_TRUE(NEWSSUMMARYKEEP(runs));
  ASSERT_TRUE(NEWSSUMMARYFOR(got));
  EXPECT_EQ(got.excluded, runs.excluded);

  NewsSummary apart;
  for (int32_t r = 1; r <= static_cast<int32_t>(kNewsSummaryMax / 4); ++r)
    apart.excluded.push_back(2 * r);
  EXPECT_FALSE(NEWSSUMMARYKEEP(apart));
  NewsSummary unordered;
  unordered.excluded = {4, 2};
  EXPECT_FALSE(NEWSSUMMARYKEEP(unordered));
  ASSERT_TRUE(NEWSSUMMARYFOR(got));
  EXPECT_EQ(got.excluded, runs.excluded);
}

// A record left out that the table file could not hold (a forged or
// foreign attribute, or one our keep was handed wrongly) is no summary of
// this table, however few such records there are.
TEST_F(Summary, RecordsLeftOutPastTheTablesEndAreRefused) {
  const std::vector<int32_t> cases[] = {{1000}, {2, 3, 2000000000}, {INT32_MAX - 1}};
  for (const auto& excluded : cases) {
    SCOPED_TRACE(excluded.back());
    NewsSummary forged = sample;
    forged.excluded = excluded;
    ASSERT_TRUE(NEWSSUMMARYKEEP(forged));
    NewsSummary got;
    EXPECT_FALSE(NEWSSUMMARYFOR(got));
  }
  ASSERT_TRUE(NEWSSUMMARYKEEP(sample));
  NewsSummary got;
  EXPECT_TRUE(NEWSSUMMARYFOR(got)) << "records within the table still apply";
}

TEST_F(Summary, OneTooLongIsNotKept) {
  NewsSummary big;
  for (int32_t r = 1; r <= static_cast<int32_t>(kNewsSummaryMax / 4); ++r)
    big.excluded.push_back(2 * r);
  EXPECT_FALSE(NEWSSUMMARYKEEP(big));
  NewsSummary got;
  ASSERT_TRUE(NEWSSUMMARYFOR(got));
  EXPECT_EQ(got.excluded, sample.excluded);
}

// A number stored left-justified by another tool after the summary was
// kept is still found by both opens.
TEST_F(Summary, NumbersStoredByAnotherToolAreStillRefused) {
  kvtest::Bytes b = kvtest::readFile("NEWSTEXT.dbf");
  const size_t hdr = b[8] | b[9] << 8;
  std::memcpy(&b[hdr + 1], "7   ", 4);
  kvtest::writeFile("NEWSTEXT.dbf", b);
  NewsTable news;
  EXPECT_EQ(OPENNEWSREAD(news, nullptr, [](const char*) {}), -1);
  EXPECT_EQ(TfErr, TFE_DOPEN_FIELDS);
  EXPECT_EQ(OPENNEWSTEXT(news, [](const char*) {}), -1);
}

}  // namespace
