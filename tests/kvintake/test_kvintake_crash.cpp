// kvintake killed with SIGKILL at many of its file changes, over a news
// table holding the items of an earlier, finished run: after every kill the
// table is either exactly as before the run or exactly as a whole run leaves
// it, and a second run then imports every file once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <set>
#include <string>

#include "db/tfsession.h"
#include "stored_items.h"
#include "support/crash_run.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

const char* const kNews[] = {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx"};

kvtest::DirFiles newsFiles() {
  kvtest::DirFiles f;
  for (const char* n : kNews) f[n] = kvtest::readFile(n);
  return f;
}

void writeNewsFiles(int conf, int count) {
  for (int i = 1; i <= count; ++i) {
    const std::string name = std::to_string(conf) + "-" + std::to_string(i) + ".nws";
    kvtest::writeFile(name, "Item " + std::to_string(i) + " of " + std::to_string(conf) +
                                "\n10:00\nJan 1\n" + std::string(static_cast<size_t>(i % 900), 'x') +
                                "\nlast line\n");
  }
}

void removeNewsFiles(int conf, int count) {
  for (int i = 1; i <= count; ++i)
    ::unlink((std::to_string(conf) + "-" + std::to_string(i) + ".nws").c_str());
}

// Every stored item once, and the index holding exactly their keys.
void expectSound(size_t items) {
  const kvtest::Stored s = kvtest::readBack();
  EXPECT_EQ(s.items.size(), items);
  EXPECT_EQ(s.keys, kvtest::keysOf(s));
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& i : s.items) EXPECT_TRUE(seen.insert({i.conf, i.seq}).second) << i;
}

}  // namespace

TEST(KvintakeCrash, KilledAtAnyWriteLeavesTheTableBeforeOrAfterTheWholeRun) {
  kvtest::TempDir dir;
  const std::vector<std::string> kvintake = {std::string(KV_BIN_DIR) + "/kvintake"};
  // The earlier run: 600 items in three conferences.
  for (int conf = 1; conf <= 3; ++conf) writeNewsFiles(conf, 200);
  ASSERT_EQ(kvtest::runKilled(kvintake, 0).code, 0);
  for (int conf = 1; conf <= 3; ++conf) removeNewsFiles(conf, 200);
  const kvtest::DirFiles before = newsFiles();

  writeNewsFiles(5, 300);
  writeNewsFiles(7, 150);
  const kvtest::DirFiles start = kvtest::saveDir();
  long total = 0;
  ASSERT_EQ(kvtest::runKilled(kvintake, 0, &total).code, 0);
  const kvtest::DirFiles after = newsFiles();
  // Appends go out in runs and index blocks at the commit, so a run makes
  // a few dozen file changes: every one of them is a kill point.
  ASSERT_GT(total, 15);

  int rolledBack = 0, finished = 0;
  const std::vector<long> points = kvtest::killPoints(total, 6, 44);
  for (long k : points) {
    SCOPED_TRACE("killed before file change " + std::to_string(k) + " of " +
                 std::to_string(total));
    kvtest::restoreDir(start);
    const kvtest::CrashRun r = kvtest::runKilled(kvintake, k);
    ASSERT_TRUE(r.killed);
    // What the next program sees, once it has rolled back what was left.
    ASSERT_EQ(TFSRECOVER("."), 0);
    EXPECT_FALSE(kvtest::fileExists("KORVELAN.JNL"));
    const kvtest::DirFiles now = newsFiles();
    if (now == after) {
      ++finished;  // killed after the commit point
      continue;
    }
    ASSERT_TRUE(now == before) << "neither the earlier table nor the finished run";
    ++rolledBack;
    expectSound(600);
    ASSERT_EQ(kvtest::runKilled(kvintake, 0).code, 0);
    EXPECT_TRUE(newsFiles() == after) << "the second run imports every file once";
  }
  EXPECT_GE(rolledBack, static_cast<int>(points.size()) / 2);
  EXPECT_GE(finished, 1);
  kvtest::restoreDir(start);
  ASSERT_EQ(kvtest::runKilled(kvintake, 0).code, 0);
  expectSound(600 + 300 + 150);
}

namespace {

// An RSS feed of entries from..to, each dated an hour after the one before.
std::string rssFeed(int from, int to) {
  std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>";
  for (int i = to; i >= from; --i) {
    char date[64];
    std::snprintf(date, sizeof date, "%02d Dec 2026 %02d:00:00 GMT", 1 + i / 24, i % 24);
    xml += "<item><title>Entry " + std::to_string(i) + "</title><guid>urn:e:" +
           std::to_string(i) + "</guid><pubDate>" + date + "</pubDate><description>&lt;p&gt;" +
           std::string(static_cast<size_t>(i % 700), 'y') + "&lt;/p&gt;</description></item>";
  }
  return xml + "</channel></rss>";
}

kvtest::DirFiles feedFiles() {
  kvtest::DirFiles f = newsFiles();
  f["NEWSFEED.IDS"] = kvtest::readFile("NEWSFEED.IDS");
  return f;
}

}  // namespace

// The same for a feed: the items and the entries named in NEWSFEED.IDS go
// in together or not at all, so a run after any kill stores each entry once.
TEST(KvintakeCrash, FeedKilledAtAnyWriteStoresEachEntryOnce) {
  kvtest::TempDir dir;
  const auto feedRun = [](const std::string& feed) {
    return std::vector<std::string>{std::string(KV_BIN_DIR) + "/kvintake", "--feed", feed,
                                    "--conference", "4"};
  };
  kvtest::writeFile("old.xml", rssFeed(1, 50));
  ASSERT_EQ(kvtest::runKilled(feedRun("old.xml"), 0).code, 0);
  const kvtest::DirFiles before = feedFiles();
  kvtest::writeFile("new.xml", rssFeed(1, 150));
  const kvtest::DirFiles start = kvtest::saveDir();
  long total = 0;
  ASSERT_EQ(kvtest::runKilled(feedRun("new.xml"), 0, &total).code, 0);
  const kvtest::DirFiles after = feedFiles();
  expectSound(150);
  ASSERT_GT(total, 10);

  int rolledBack = 0;
  for (long k : kvtest::killPoints(total, 5, 30)) {
    SCOPED_TRACE("killed before file change " + std::to_string(k) + " of " +
                 std::to_string(total));
    kvtest::restoreDir(start);
    ASSERT_TRUE(kvtest::runKilled(feedRun("new.xml"), k).killed);
    ASSERT_EQ(TFSRECOVER("."), 0);
    const kvtest::DirFiles now = feedFiles();
    if (now == after) continue;
    ASSERT_TRUE(now == before) << "neither the earlier files nor the finished run";
    ++rolledBack;
    ASSERT_EQ(kvtest::runKilled(feedRun("new.xml"), 0).code, 0);
    EXPECT_TRUE(feedFiles() == after) << "the next run stores each entry once";
  }
  EXPECT_GE(rolledBack, 1);
}
