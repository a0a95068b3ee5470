// Whatever the database layer itself writes is sound to kvcheck: random
// adds and removals (many equal keys, nodes abandoned, leaves left at
// different depths, reopened now and then) never give a finding.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "kvcheck/check.h"
#include "kvcheck/data_file.h"
#include "kvcheck/index_scan.h"
#include "kvcheck_run.h"
#include "support/temp_dir.h"

namespace {

// Puts random adds and removals through the database layer and expects kvcheck's checker to find
// nothing. putItem and removeItem each change the table, the index and the list of live record
// numbers together, so the length of that list is the key count expected at the end. Conference
// and sequence numbers are drawn from 5 and 30 values, which gives at most 150 different keys and
// so many records under equal ones.
void putItem(NewsTable& news, std::mt19937& rng, std::vector<int32_t>& live) {
  NewsRecT r{};
  NUMTEXT4(static_cast<int32_t>(rng() % 5), r.ConfNr);
  NUMTEXT4(static_cast<int32_t>(rng() % 30), r.SeqNr);
  std::strcpy(r.Title, "T");
  const int32_t recno = TFDNEWREC(news.dbf);
  ASSERT_GT(recno, 0);
  ASSERT_EQ(TFDWRITE(news.dbf, recno, &r, TF_LIVE), 0);
  char key[NEWS_KEYLEN + 1];
  NEWSKEY(r.ConfNr, r.SeqNr, key);
  ASSERT_EQ(TFIPUTKEY(news.ndx, key, recno), 0);
  live.push_back(recno);
}

void removeItem(NewsTable& news, std::vector<int32_t>& live, std::size_t i) {
  const int32_t recno = live[i];
  live.erase(live.begin() + static_cast<long>(i));
  // The record is read before it is deleted, because its key is built from its fields. The record
  // number then picks the right one among equal keys.
  ASSERT_EQ(TFDREAD(news.dbf, recno, &news.rec), 0);
  char key[NEWS_KEYLEN + 1];
  NEWSKEY(news.rec.ConfNr, news.rec.SeqNr, key);
  ASSERT_EQ(TFIDELKEY(news.ndx, key, recno), 0);
  ASSERT_EQ(TFDDELREC(news.dbf, recno), 0);
}

TEST(KvcheckLayer, WhatTheLayerWritesIsSound) {
  bool unevenLeaves = false;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    kvtest::TempDir dir;
    std::mt19937 rng(seed);
    NewsTable news;
    ASSERT_EQ(CREATENEWSTEXT(news, [](const char* m) { FAIL() << m; }), 0);
    std::vector<int32_t> live;
    for (int step = 0; step < 20000; ++step) {
      // An empty list must take the add: a removal would compute a remainder by its size, zero.
      if (live.empty() || rng() % 10 < 6)
        putItem(news, rng, live);
      else
        removeItem(news, live, rng() % live.size());
      // Some 3000 live records shrink to 50 here, and the remaining steps let the tree grow again.
      if (step == 15000)
        while (live.size() > 50) removeItem(news, live, live.size() - 1);
      if (step % 997 == 0) {
        ASSERT_EQ(CLOSENEWSTEXT(news), 0);
        ASSERT_EQ(OPENNEWSTEXT(news, [](const char* m) { FAIL() << m; }), 0);
      }
    }
    ASSERT_EQ(CLOSENEWSTEXT(news), 0);

    const kvc::TableReport r = kvc::CHECKTABLE(kvc::EXPECTEDNEWS());
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(r.findings.empty()) << r.findings.front();
    EXPECT_EQ(r.keys, static_cast<int32_t>(live.size()));
    std::vector<std::string> none;
    const kvc::IndexScan ix = kvc::SCANINDEX(kvc::READDATAFILE(NEWS_TABLE, "ndx"), none);
    unevenLeaves = unevenLeaves || ix.minDepth != ix.maxDepth;
  }
  // Removals leave some leaves nearer the root than others: that is no damage.
  EXPECT_TRUE(unevenLeaves);
}

}  // namespace
