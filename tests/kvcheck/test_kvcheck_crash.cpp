// kvcheck and killed programs: a repair killed at any of its file changes
// leaves the index as it was or wholly rebuilt, and a check after a killed
// import sees the files as the programs will (the journal rolled back).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvcheck_run.h"
#include "support/crash_run.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using kvctest::runKvcheck;

// Kills kvcheck or kvintake at chosen points among its file changes and judges what is left with
// an ordinary kvcheck run. Each test saves its starting files, lets the program run once to the
// end to count the changes, then restores the start and kills a new run before change k, for
// several k. A killed repair must leave the old report or no finding, and a killed import must
// leave all of its items or none.
const std::string kKvcheck = std::string(KV_BIN_DIR) + "/kvcheck";
const std::string kKvintake = std::string(KV_BIN_DIR) + "/kvintake";

TEST(KvcheckCrash, RepairKilledAnywhereIsAllOrNothing) {
  kvtest::TempDir dir;
  kvctest::makeNews(200);
  kvctest::makeConferences(5);
  NewsTable news;
  ASSERT_EQ(OPENNEWSTEXT(news, [](const char* m) { FAIL() << m; }), 0);
  // Two opposite faults: record 50 stays without its key, and record 120 is deleted while its key
  // stays.
  ASSERT_EQ(TFIDELKEY(news.ndx, kvctest::newsKey(50).c_str(), 50), 0);
  ASSERT_EQ(TFDDELREC(news.dbf, 120), 0);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  const int16_t conf = TFIOPEN(CONF_TABLE);
  ASSERT_EQ(TFIDELKEY(conf, "   3", 3), 0);
  ASSERT_EQ(TFICLOSE(conf), 0);
  const kvctest::Run damaged = runKvcheck();
  ASSERT_EQ(damaged.code, 1);
  const kvtest::DirFiles start = kvtest::saveDir();

  long total = 0;
  // Kill point 0 lets the run finish, and total then bounds the kill points. It also mends the
  // files, so each round has to restore them.
  ASSERT_EQ(kvtest::runKilled({kKvcheck, "--repair"}, 0, &total).code, 0);
  ASSERT_EQ(runKvcheck().code, 0);
  ASSERT_GT(total, 4);

  int before = 0, after = 0;
  for (long k : kvtest::killPoints(total, 5, 20)) {
    SCOPED_TRACE("killed before file change " + std::to_string(k) + " of " +
                 std::to_string(total));
    kvtest::restoreDir(start);
    ASSERT_TRUE(kvtest::runKilled({kKvcheck, "--repair"}, k).killed);
    const kvctest::Run r = runKvcheck();
    if (r.code == 0) {
      ++after;
    } else {
      // A half-built index would give other findings than the first report, so the text is
      // compared, not just the exit code.
      EXPECT_EQ(r.out, damaged.out) << "neither as before nor repaired";
      ++before;
    }
  }
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
}

TEST(KvcheckCrash, ImportKilledAnywhereChecksSound) {
  kvtest::TempDir dir;
  kvctest::makeNews(100);
  for (int i = 1; i <= 120; ++i)
    kvtest::writeFile("2-" + std::to_string(i) + ".nws",
                      "Item " + std::to_string(i) + "\n10:00\nJan 1\n" +
                          std::string(static_cast<std::size_t>(i * 7), 'x') + "\n");
  const kvtest::DirFiles start = kvtest::saveDir();
  long total = 0;
  ASSERT_EQ(kvtest::runKilled({kKvintake}, 0, &total).code, 0);
  ASSERT_GT(total, 10);  // few: appends go out in runs, index blocks at the commit
  for (long k : kvtest::killPoints(total, 3, 15)) {
    SCOPED_TRACE("killed before file change " + std::to_string(k) + " of " +
                 std::to_string(total));
    kvtest::restoreDir(start);
    ASSERT_TRUE(kvtest::runKilled({kKvintake}, k).killed);
    const kvctest::Run r = runKvcheck();
    EXPECT_EQ(r.code, 0) << r.out;
    // 100 stored before plus 120 imported make 220; a count in between would be a half-kept
    // import.
    EXPECT_TRUE(kvctest::hasLine(r.out, "news table: 100 records (0 deleted), 100 keys, sound") ||
                kvctest::hasLine(r.out, "news table: 220 records (0 deleted), 220 keys, sound"))
        << r.out;
  }
}

}  // namespace
