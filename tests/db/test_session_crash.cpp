// A session whose held pages outgrow the page cache (spilled, its index
// pages evicted), through one handle of each file or two, committed or
// rolled back: killed before any of its file changes, or with any of its
// file calls failing as on a full device, it leaves the news table exactly
// as before it or, when it committed, exactly as after it.
#include <gtest/gtest.h>
#include <errno.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfjournal.h"
#include "db/tfsession.h"
#include "db_test_util.h"
#include "support/crash_run.h"
#include "support/io_log.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

void storedNews(int items) {
  ASSERT_TRUE(dbtest::createNews());
  const int16_t dbf = TFDOPEN("NEWSTEXT");
  const int16_t ndx = TFIOPEN("NEWSTEXT");
  ASSERT_GT(dbf, 0);
  ASSERT_GT(ndx, 0);
  for (int i = 1; i <= items; ++i)
    ASSERT_GT(dbtest::addNewsItem(dbf, ndx, 1, i, "text " + std::to_string(i)), 0);
  ASSERT_EQ(TFDCLOSE(dbf), 0);
  ASSERT_EQ(TFICLOSE(ndx), 0);
}

// What a later program finds: the journal left behind rolled back first.
dbtest::NewsSnapshot recovered() {
  EXPECT_EQ(TFSRECOVER("."), 0) << "TfErr " << TfErr;
  EXPECT_FALSE(kvtest::fileExists(TF_JOURNAL_NAME));
  return dbtest::newsSnapshot();
}

}  // namespace

TEST(SessionCrash, SpilledSessionKilledOrFailedAnywhereLeavesBeforeOrAfter) {
  const struct {
    const char* blocks;
    const char* mode;
  } cases[] = {{"4", "commit"}, {"3", "two"}, {"4", "rollback"}, {"65536", "commit"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " with a cache of " + c.blocks + " pages");
    kvtest::TempDir dir;
    storedNews(60);
    const dbtest::NewsSnapshot before = dbtest::newsSnapshot();
    const std::vector<std::string> tool = {std::string(KV_TEST_BIN_DIR) + "/db_session_tool",
                                           c.blocks, c.mode};
    const kvtest::DirFiles start = kvtest::saveDir();
    long changes = 0;
    ASSERT_EQ(kvtest::runKilled(tool, 0, &changes).code, 0);
    const bool commits = std::string(c.mode) != "rollback";
    const dbtest::NewsSnapshot after = recovered();
    EXPECT_EQ(after == before, !commits);
    ASSERT_GT(changes, 10);

    for (const long k : kvtest::killPoints(changes, 10, 40)) {
      SCOPED_TRACE("killed before file change " + std::to_string(k) + " of " +
                   std::to_string(changes));
      kvtest::restoreDir(start);
      ASSERT_TRUE(kvtest::runKilled(tool, k).killed);
      const dbtest::NewsSnapshot now = recovered();
      EXPECT_TRUE(now == before || (commits && now == after));
    }

    kvtest::restoreDir(start);
    long calls = 0;
    ASSERT_EQ(kvtest::runFaulted(tool, 0, 0, &calls).code, 0);
    for (const long k : kvtest::killPoints(calls, 10, 40)) {
      kvtest::restoreDir(start);
      const kvtest::FaultRun r = kvtest::runFaulted(tool, k, ENOSPC);
      SCOPED_TRACE("failed: " + r.fault + ", exit " + std::to_string(r.code));
      ASSERT_TRUE(r.code == 0 || r.code == 1);
      const dbtest::NewsSnapshot now = recovered();
      if (r.code == 0)
        EXPECT_TRUE(now == (commits ? after : before));
      else
        EXPECT_TRUE(now == before || (commits && now == after));
    }
  }
}

// A rollback removes the files the session created and cuts the others
// back; a power cut while it does, after the journal's removal reached the
// disk, must not leave a created file that the journal no longer names.
TEST(SessionCrash, RolledBackCreationStaysUndoneAfterAPowerCut) {
  kvtest::TempDir dir;
  storedNews(20);
  const dbtest::NewsSnapshot before = dbtest::newsSnapshot();
  const kvtest::DirFiles start = kvtest::saveDir();
  char cwd[4096];
  const std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  const std::string log = here + "/io.log";
  ::setenv("KV_IO_LOG", log.c_str(), 1);
  ::setenv("KV_IO_DIR", here.c_str(), 1);
  const kvtest::FaultRun r =
      kvtest::runFaulted({std::string(KV_TEST_BIN_DIR) + "/db_session_tool", "65536", "create"}, 0, 0);
  ::unsetenv("KV_IO_LOG");
  ::unsetenv("KV_IO_DIR");
  ASSERT_EQ(r.code, 0) << r.output;
  const std::vector<kvtest::IoOp> ops = kvtest::readIoLog(log);
  ::unlink(log.c_str());
  EXPECT_FALSE(kvtest::fileExists("EXTRA.dbf"));
  const kvtest::CrashStates cuts = kvtest::crashStates(start, ops, 6, 48);
  ASSERT_GT(cuts.states.size(), 4u);
  for (size_t i = 0; i < cuts.states.size(); ++i) {
    SCOPED_TRACE("state " + std::to_string(i) + " of " + std::to_string(cuts.states.size()));
    kvtest::restoreDir(cuts.states[i]);
    ASSERT_EQ(TFSRECOVER("."), 0) << "TfErr " << TfErr;
    EXPECT_FALSE(kvtest::fileExists("EXTRA.dbf"));
    EXPECT_TRUE(dbtest::newsSnapshot() == before);
  }
}
