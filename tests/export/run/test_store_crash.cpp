// Korvelan's Create and Export killed with SIGKILL at many of their file
// changes (run headless in a process of their own): the data files are then
// either exactly as before the operation or as the whole operation leaves
// them, across both tables (Seqnc and the item go together).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "db/tfsession.h"
#include "settings/conf_table.h"
#include "settings/options.h"
#include "tests/kvintake/stored_items.h"
#include "tests/support/crash_run.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

const char* const kData[] = {"KORVELAN.dbf", "KORVELAN.ndx", "NEWSTEXT.dbf", "NEWSTEXT.dbt",
                             "NEWSTEXT.ndx"};

// The names are relative, so this reads whatever directory the test currently stands in; two
// results compare equal only if all five files match byte for byte.
kvtest::DirFiles dataFiles() {
  kvtest::DirFiles f;
  for (const char* n : kData) f[n] = kvtest::readFile(n);
  return f;
}

// A failure comes back as a marker text instead of stopping the test, so a comparison with " 206"
// then fails and shows which step went wrong.
std::string seqncOf(int number) {
  ConfFiles files;
  if (!OPENCONF(files)) return "<no table>";
  char key[5];
  CONFKEY(number, key);
  ConfRec rec{};
  const int32_t r = FINDCONF(files, key, rec);
  CLOSECONF(files);
  return r > 0 ? std::string(rec.Seqnc) : "<none>";
}

// A board with conference 3 and 4 and 250 imported items.
void board() {
  DEFAULTOPTIONS();
  EXPECT_TRUE(WRITEOPTIONS());
  ASSERT_EQ(::mkdir("bulletins", 0777), 0);
  ConfRec other = kvconf::harbourNews(4, "bulletins/", " 201");
  std::strcpy(other.ANSI_Nm, "ONEWSA");
  std::strcpy(other.ASCII_Nm, "ONEWS");
  kvconf::addConfs({kvconf::harbourNews(3, "bulletins/", " 201"), other});
  for (int i = 1; i <= 250; ++i) {
    // Every fifth item goes to conference 4: file 5 is 4-5.nws, file 6 is 3-6.nws, which makes 50
    // items there and 200 in conference 3.
    const int nr = i % 5 == 0 ? 4 : 3;
    // The last line grows with the item, from 3 characters for item 1 to 750 for item 250, so the
    // stored texts differ in length.
    kvtest::writeFile(std::to_string(nr) + "-" + std::to_string(i) + ".nws",
                      "Item " + std::to_string(i) + "\n10:00\nJan 1\nText " + std::to_string(i) +
                          "\n" + std::string(static_cast<size_t>(i * 3), 'y') + "\n");
  }
  // Kill point 0 means no kill: the import runs to its end and must succeed.
  ASSERT_EQ(kvtest::runKilled({kvtest::binPath("kvintake")}, 0).code, 0);
  for (int i = 1; i <= 250; ++i)
    ::unlink((std::to_string(i % 5 == 0 ? 4 : 3) + "-" + std::to_string(i) + ".nws").c_str());
}

std::string driver() { return std::string(KV_TEST_BIN_DIR) + "/store_driver"; }

}  // namespace

TEST(StoreCrash, CreateKilledAtAnyWriteStoresItemAndSeqncTogetherOrNeither) {
  kvtest::TempDir dir;
  board();
  // The whole directory is kept for restoring before each kill, the data files alone for
  // comparing; both must be taken before the first create changes them.
  const kvtest::DirFiles start = kvtest::saveDir();
  const kvtest::DirFiles before = dataFiles();
  const std::vector<std::string> create = {driver(), "create", "3", "Killed item", "one line"};
  long total = 0;
  // The undisturbed run fills total with its number of file changes, from which the kill points
  // are then chosen.
  ASSERT_EQ(kvtest::runKilled(create, 0, &total).code, 0);
  // Seqnc 201: the import holds 201 to 204 of conference 3 (205 is
  // conference 4's), so the item takes 205.
  ASSERT_EQ(seqncOf(3), " 206");
  ASSERT_GT(total, 5);

  int rolledBack = 0, finished = 0;
  const std::vector<long> points = kvtest::killPoints(total, 6, 30);
  for (long k : points) {
    SCOPED_TRACE("killed before file change " + std::to_string(k) + " of " +
                 std::to_string(total));
    // Without this, a create that survived an earlier round would leave its item behind, and the
    // counts of 250 and 251 would no longer hold.
    kvtest::restoreDir(start);
    ASSERT_TRUE(kvtest::runKilled(create, k).killed);
    // Recovery has to come before any reading, since the killed process may have left a change
    // half done.
    ASSERT_EQ(TFSRECOVER("."), 0);
    const kvtest::Stored s = kvtest::readBack();
    EXPECT_EQ(s.keys, kvtest::keysOf(s));
    // Files identical to the start count as rolled back. Any other state must pass as the complete
    // create: Seqnc moved on to 206 and item 205 stored last, so a half-done mix fails.
    if (dataFiles() == before) {
      ++rolledBack;
      EXPECT_EQ(s.items.size(), 250u);
      continue;
    }
    ++finished;
    EXPECT_EQ(seqncOf(3), " 206");
    ASSERT_EQ(s.items.size(), 251u);
    EXPECT_EQ(s.items.back().seq, " 205");
    EXPECT_NE(s.items.back().title.find("Killed item"), std::string::npos);
  }
  // Only the last few changes (removing the journal) come after the commit.
  EXPECT_GE(rolledBack, static_cast<int>(points.size()) - 3);
  // At least one kill has to land after the commit, or the checks of the finished state would
  // never have run.
  EXPECT_GE(finished, 1);
}

TEST(StoreCrash, ExportKilledAtAnyWriteLeavesTheNewsTableBeforeOrAfter) {
  kvtest::TempDir dir;
  board();
  const kvtest::DirFiles start = kvtest::saveDir();
  const kvtest::DirFiles before = dataFiles();
  const std::vector<std::string> exportConf = {driver(), "export", "3"};
  long total = 0;
  ASSERT_EQ(kvtest::runKilled(exportConf, 0, &total).code, 0);
  const kvtest::DirFiles after = dataFiles();
  // If both states were equal, the loop would take every kill as finished and prove nothing.
  ASSERT_FALSE(after == before) << "the export stores its Include flags";

  int rolledBack = 0;
  for (long k : kvtest::killPoints(total, 6, 30)) {
    SCOPED_TRACE("killed before file change " + std::to_string(k) + " of " +
                 std::to_string(total));
    kvtest::restoreDir(start);
    ASSERT_TRUE(kvtest::runKilled(exportConf, k).killed);
    ASSERT_EQ(TFSRECOVER("."), 0);
    const kvtest::DirFiles now = dataFiles();
    if (now == after) continue;
    ASSERT_TRUE(now == before);
    ++rolledBack;
    const kvtest::Stored s = kvtest::readBack();
    EXPECT_EQ(s.items.size(), 250u);
    EXPECT_EQ(s.keys, kvtest::keysOf(s));
    // A rolled-back board must still be usable: the same export, now left alone, has to reach the
    // very bytes of the undisturbed run.
    ASSERT_EQ(kvtest::runKilled(exportConf, 0).code, 0);
    EXPECT_TRUE(dataFiles() == after) << "exported again as if never killed";
  }
  EXPECT_GT(rolledBack, 10);
}
