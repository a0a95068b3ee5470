// A power cut at any moment of a kvintake run, a Create, an export or a
// kvcheck --repair: the run's file changes are recorded (support/io_fault.cpp)
// and every state the disk may be left in is built from them
// (support/io_log.h: per sync point, the synced state with none, all, prefixes
// and random subsets of the later changes, writes torn into sectors, names
// lost or kept). Each state is then opened by a program, in turn korvelan's
// own reading of the tables, kvintake and kvcheck, and checked by kvcheck:
// the data files are those before the run or those after it, byte for byte,
// never between, and sound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/tfjournal.h"
#include "db/tfsession.h"
#include "tests/export/fault_board.h"
#include "tests/support/io_log.h"
#include "tests/support/temp_dir.h"

namespace {

using kvboard::board;
using kvboard::removeNews;
using kvboard::writeNews;

// The data files of a directory state.
kvtest::DirFiles dataOf(const kvtest::DirFiles& all) {
  kvtest::DirFiles d;
  for (const char* n : kvboard::kData) {
    const auto it = all.find(n);
    d[n] = it == all.end() ? kvtest::Bytes{} : it->second;
  }
  return d;
}

// Makes directory `dir` hold exactly `files`.
void lay(const std::string& dir, const kvtest::DirFiles& files) {
  const std::string clear = "rm -rf '" + dir + "' && mkdir '" + dir + "'";
  ASSERT_EQ(std::system(clear.c_str()), 0);
  for (const auto& [name, bytes] : files) kvtest::writeFile(dir + "/" + name, bytes);
}

kvtest::DirFiles read(const std::string& dir) {
  kvtest::DirFiles d;
  for (const char* n : kvboard::kData) d[n] = kvtest::readFile(dir + "/" + n);
  return d;
}

struct Tally {
  long ops = 0, syncPoints = 0, built = 0, states = 0, before = 0, after = 0;
};

// How many prefixes and random subsets at each sync point: KV_POWER_ALL=1
// takes many more (make test-power).
int prefixes() { return std::getenv("KV_POWER_ALL") ? 64 : 6; }
int subsets() { return std::getenv("KV_POWER_ALL") ? 48 : 4; }

// `run` recorded from the current directory as it is; every crash state of
// it opened and checked. `damagedBefore`: kvcheck finds the state before
// the run damaged (the repair's).
Tally everyCut(const std::vector<std::string>& run, bool damagedBefore = false) {
  Tally t;
  char cwd[4096];
  const std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  const kvtest::DirFiles start = kvtest::saveDir();
  const kvtest::DirFiles before = dataOf(start);
  const std::string log = here + "/io.log";
  ::unlink(log.c_str());
  ::setenv("KV_IO_LOG", log.c_str(), 1);
  ::setenv("KV_IO_DIR", here.c_str(), 1);
  const kvtest::FaultRun r = kvtest::runFaulted(run, 0, 0);
  ::unsetenv("KV_IO_LOG");
  ::unsetenv("KV_IO_DIR");
  EXPECT_EQ(r.code, 0) << r.output;
  const kvtest::DirFiles after = kvboard::dataFiles();
  EXPECT_FALSE(after == before);
  const std::vector<kvtest::IoOp> ops = kvtest::readIoLog(log);
  if (const char* keep = std::getenv("KV_POWER_KEEP")) {
    EXPECT_EQ(std::system(("cp '" + log + "' '" + keep + ".log'").c_str()), 0);
  }
  ::unlink(log.c_str());
  t.ops = static_cast<long>(ops.size());
  // The record replayed whole is the run's own end.
  const kvtest::CrashStates whole = kvtest::crashStates(start, ops, 0, 0);
  EXPECT_TRUE(!whole.states.empty() && dataOf(whole.states.back()) == after)
      << "the record does not replay to the files the run left";

  const kvtest::CrashStates cuts = kvtest::crashStates(start, ops, prefixes(), subsets());
  t.syncPoints = cuts.syncPoints;
  t.built = cuts.built;
  const std::string state = here + "/cut", noNews = here + "/no-news";
  ::mkdir(noNews.c_str(), 0777);
  const std::string kvcheck = kvtest::binPath("kvcheck");
  for (const kvtest::DirFiles& s : cuts.states) {
    SCOPED_TRACE("state " + std::to_string(t.states) + " of " + std::to_string(cuts.states.size()));
    lay(state, s);
    // Opened in turn the three ways a program opens the files.
    switch (t.states++ % 3) {
      case 0: EXPECT_EQ(TFSRECOVER(state.c_str()), 0); break;
      case 1: {
        const kvtest::FaultRun o = kvtest::runFaulted({kvtest::binPath("kvintake"), "-d", state, "--from", noNews}, 0, 0);
        EXPECT_EQ(o.code, 0) << o.output;
        break;
      }
      default: kvtest::runFaulted({kvcheck, "-d", state}, 0, 0); break;
    }
    const kvtest::DirFiles now = read(state);
    const bool isBefore = now == before, isAfter = now == after;
    EXPECT_TRUE(isBefore || isAfter) << "a state between the run's start and its end";
    t.before += isBefore;
    t.after += isAfter;
    const kvtest::FaultRun c = kvtest::runFaulted({kvcheck, "-d", state}, 0, 0);
    EXPECT_FALSE(kvtest::fileExists(state + "/" + TF_JOURNAL_NAME));
    if (!(damagedBefore && isBefore)) {
      EXPECT_EQ(c.code, 0) << c.output;
    }
    if (::testing::Test::HasFailure()) {
      if (const char* keep = std::getenv("KV_POWER_KEEP")) {  // for a developer looking into it
        lay(keep, s);
        kvtest::writeFile(std::string(keep) + "/.after", after.at("NEWSTEXT.dbf"));
      }
      break;
    }
  }
  EXPECT_EQ(std::system(("rm -rf '" + state + "' '" + noNews + "'").c_str()), 0);
  std::printf("%ld file changes, %ld sync points: %ld states built, %ld distinct opened "
              "(%ld as before the run, %ld as after)\n",
              t.ops, t.syncPoints, t.built, t.states, t.before, t.after);
  return t;
}

std::string driver() { return std::string(KV_TEST_BIN_DIR) + "/store_driver"; }

}  // namespace

TEST(PowerLoss, KvintakeRun) {
  kvtest::TempDir dir;
  board();
  writeNews(3, 81, 150);
  writeNews(4, 41, 60);
  const Tally t = everyCut({kvtest::binPath("kvintake")});
  EXPECT_GT(t.before, 0);
  EXPECT_GT(t.after, 0);
}

TEST(PowerLoss, Create) {
  kvtest::TempDir dir;
  board();
  const Tally t = everyCut({driver(), "create", "3", "Cut item", "one line"});
  EXPECT_GT(t.before, 0);
  EXPECT_GT(t.after, 0);
}

TEST(PowerLoss, Export) {
  kvtest::TempDir dir;
  board();
  const Tally t = everyCut({driver(), "export", "3"});
  EXPECT_GT(t.before, 0);
  EXPECT_GT(t.after, 0);
}

TEST(PowerLoss, KvcheckRepair) {
  kvtest::TempDir dir;
  board();
  const kvtest::Bytes oldIndex = kvtest::readFile("NEWSTEXT.ndx");
  writeNews(3, 81, 110);
  ASSERT_EQ(kvtest::runFaulted({kvtest::binPath("kvintake")}, 0, 0).code, 0);
  removeNews(3, 81, 110);
  kvtest::writeFile("NEWSTEXT.ndx", oldIndex);
  const Tally t = everyCut({kvtest::binPath("kvcheck"), "--repair"}, true);
  EXPECT_GT(t.before, 0);
  EXPECT_GT(t.after, 0);
}
