// Every program that changes the data files, run again and again with one of
// its file I/O calls failing (support/io_fault.cpp: the N-th read, pread,
// write, pwrite, fsync, fdatasync, ftruncate or rename fails with EIO or
// ENOSPC): a kvintake run, a Create, an export and a kvcheck --repair. Each
// faulted run either ends with a message and a non-zero exit, the data files
// as before it, or (a fault its program made good for) ends as the run
// without a fault ends. The files are sound either way.
// A run may make good for a fault only where the failed call is one whose
// failure cannot change what it stores: the directory's sync after the
// journal is gone (the change already stands), a check's own read.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "db/tfsession.h"
#include "tests/export/fault_board.h"
#include "tests/kvintake/stored_items.h"
#include "tests/support/temp_dir.h"

namespace {

using kvboard::board;
using kvboard::dataFiles;
using kvboard::removeNews;
using kvboard::writeNews;

// The calls to fail: every one of them (a few hundred runs in all).
std::vector<long> faultPoints(long total) { return kvtest::killPoints(total, total, 0); }

struct Tally {
  long calls = 0, tried = 0, failed = 0, madeGood = 0;
};

// What a run may leave besides the two outcomes every run has.
struct Leeway {
  // A failed run may also leave the data as the whole run does: an export
  // whose bulletin cannot be written still stores its Include flags, and a
  // repair stored before its check afterwards failed stands.
  bool storesOnFailure = false;
  bool damagedBefore = false;  // the files before the run are damaged (a repair's)
  bool clocked = false;        // the run stores the time of day (a Create)
  bool checkReads = false;     // a failed read of a check made good by the next check
};

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether a run may end as if the failed call had not failed.
bool mayMakeGood(const std::string& fault, const Leeway& leeway) {
  const size_t space = fault.find(' ');
  const std::string call = fault.substr(0, space);
  const std::string file = space == std::string::npos ? "" : fault.substr(space + 1);
  if (call == "fsync" && isDirectory(file)) return true;
  // The board settings read as missing when they cannot be read: the
  // programs' word on that is another change's (absence told from failure).
  if (call == "read" && file.size() >= 12 && file.substr(file.size() - 12) == "KORVELAN.OPT")
    return true;
  return leeway.checkReads && call == "pread";
}

// The items as they read back, the clock's fields left out.
std::vector<kvtest::Item> unclocked(kvtest::Stored s) {
  for (kvtest::Item& i : s.items) i.date = i.time = "";
  return s.items;
}

// Runs `run` from the directory state `start`, once without a fault and once
// with each chosen call failing.
Tally everyFault(const std::vector<std::string>& run, const kvtest::DirFiles& start,
                 Leeway leeway = {}) {
  Tally t;
  kvtest::restoreDir(start);
  const kvtest::DirFiles before = dataFiles();
  const kvtest::FaultRun clean = kvtest::runFaulted(run, 0, 0, &t.calls);
  EXPECT_EQ(clean.code, 0) << clean.output;
  const kvtest::DirFiles after = dataFiles();
  const std::vector<kvtest::Item> afterItems = unclocked(kvtest::readBack());
  EXPECT_FALSE(after == before) << "the run changes the data files";
  for (long n : faultPoints(t.calls)) {
    const int err = n % 2 ? EIO : ENOSPC;
    SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(t.calls) + " failed with " +
                 std::strerror(err));
    kvtest::restoreDir(start);
    const kvtest::FaultRun r = kvtest::runFaulted(run, n, err);
    ++t.tried;
    // What the next program sees, once it has rolled back what was left.
    EXPECT_EQ(TFSRECOVER("."), 0);
    EXPECT_FALSE(kvtest::fileExists("KORVELAN.JNL"));
    const kvtest::DirFiles now = dataFiles();
    const bool asAfter =
        now == after || (leeway.clocked && now != before && unclocked(kvtest::readBack()) == afterItems);
    if (r.code == 0) {
      ++t.madeGood;
      EXPECT_TRUE(mayMakeGood(r.fault, leeway)) << "exit 0 after a failed " << r.fault;
      // The data directory's sync after the commit point is said, not passed over.
      char cwd[4096];
      if (::getcwd(cwd, sizeof cwd) && r.fault == std::string("fsync ") + cwd) {
        const kvtest::Bytes log = kvtest::readFile("database.err");
        EXPECT_NE(std::string(log.begin(), log.end()).find("the directory not synced"),
                  std::string::npos);
      }
      EXPECT_TRUE(asAfter) << "exit 0, but the files are not those of the whole run:\n"
                           << r.output;
    } else {
      ++t.failed;
      EXPECT_GT(r.code, 0) << "ended by a signal:\n" << r.output;
      EXPECT_NE(r.output, "") << "a failure without a message";
      EXPECT_TRUE(now == before || (leeway.storesOnFailure && asAfter))
          << "exit " << r.code << " and the files changed:\n" << r.output;
    }
    if (!leeway.damagedBefore || asAfter) {
      const kvtest::Stored s = kvtest::readBack();
      EXPECT_EQ(s.keys, kvtest::keysOf(s));
    }
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%ld calls, %ld failed one at a time: %ld runs failed, %ld made good for the fault\n",
              t.calls, t.tried, t.failed, t.madeGood);
  return t;
}

std::string driver() { return std::string(KV_TEST_BIN_DIR) + "/store_driver"; }

}  // namespace

TEST(IoFaults, KvintakeRun) {
  kvtest::TempDir dir;
  board();
  writeNews(3, 81, 150);
  writeNews(4, 41, 60);
  const Tally t = everyFault({kvtest::binPath("kvintake")}, kvtest::saveDir());
  EXPECT_GT(t.failed, t.tried / 2);
}

TEST(IoFaults, Create) {
  kvtest::TempDir dir;
  board();
  const Tally t = everyFault({driver(), "create", "3", "Faulted item", "one line"},
                             kvtest::saveDir(), {.clocked = true});
  EXPECT_GT(t.failed, t.tried / 2);
}

TEST(IoFaults, Export) {
  kvtest::TempDir dir;
  board();
  const Tally t = everyFault({driver(), "export", "3"}, kvtest::saveDir(), {.storesOnFailure = true});
  EXPECT_GT(t.failed, t.tried / 2);
}

TEST(IoFaults, KvcheckRepair) {
  kvtest::TempDir dir;
  board();
  // An index of 120 items beside a table of 150: its keys are rebuilt.
  const kvtest::Bytes oldIndex = kvtest::readFile("NEWSTEXT.ndx");
  writeNews(3, 81, 110);
  ASSERT_EQ(kvtest::runFaulted({kvtest::binPath("kvintake")}, 0, 0).code, 0);
  removeNews(3, 81, 110);
  kvtest::writeFile("NEWSTEXT.ndx", oldIndex);
  const Tally t = everyFault({kvtest::binPath("kvcheck"), "--repair"}, kvtest::saveDir(),
                             {.storesOnFailure = true, .damagedBefore = true, .checkReads = true});
  EXPECT_GT(t.failed, t.tried / 2);
}

TEST(IoFaults, KvintakeFeed) {
  kvtest::TempDir dir;
  board();
  std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>";
  for (int i = 40; i >= 1; --i)
    xml += "<item><title>Feed " + std::to_string(i) + "</title><guid>urn:f:" + std::to_string(i) +
           "</guid><pubDate>0" + std::to_string(1 + i % 9) +
           " Dec 2026 10:00:00 GMT</pubDate><description>&lt;p&gt;" +
           std::string(static_cast<size_t>(i * 13), 'z') + "&lt;/p&gt;</description></item>";
  kvtest::writeFile("feed.xml", xml + "</channel></rss>");
  const Tally t = everyFault({kvtest::binPath("kvintake"), "--feed", "feed.xml", "--conference", "3"},
                             kvtest::saveDir());
  EXPECT_GT(t.failed, t.tried / 2);
}
