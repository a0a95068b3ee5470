// kvcheck as a program: where it looks, its options, and that it carries
// no screen code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "db/tfsession.h"
#include "kvcheck_run.h"
#include "support/temp_dir.h"

namespace {

using kvctest::hasLine;
using kvctest::runKvcheck;

const char kSoundConf[] = "conference table: 2 records (0 deleted), 2 keys, sound";

std::string entries(const std::string& dir) {
  std::string names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names += e.path().filename().string() + " ";
  return names;
}

// The current directory holds a damaged board, the other one a sound one:
// which of them kvcheck looked at shows in its exit code.
TEST(KvcheckProgram, DataDirectoryFromOptionOrEnvironment) {
  kvtest::TempDir dir;
  kvctest::makeConferences(2);
  ASSERT_EQ(::unlink("KORVELAN.ndx"), 0);
  ASSERT_EQ(::mkdir("board", 0755), 0);
  ASSERT_EQ(::chdir("board"), 0);
  kvctest::makeConferences(2);
  ASSERT_EQ(::chdir(".."), 0);
  const std::string board = dir.file("board");
  const std::string env = "KORVELAN_DIR=" + board;
  struct Case {
    const char* what;
    std::vector<std::string> args, env;
    int code;
  } cases[] = {
      {"current directory", {}, {}, 1},
      {"-d DIR", {"-d", board}, {}, 0},
      {"-dDIR", {"-d" + board}, {}, 0},
      {"KORVELAN_DIR", {}, {env}, 0},
      {"the option wins", {"-d", dir.path()}, {env}, 1},
      {"an empty KORVELAN_DIR", {}, {"KORVELAN_DIR="}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const kvctest::Run r = runKvcheck(c.args, c.env);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_EQ(hasLine(r.out, kSoundConf), c.code == 0) << r.out;
  }
}

TEST(KvcheckProgram, DirectoryThatCannotBeUsed) {
  kvtest::TempDir dir;
  const kvctest::Run r = runKvcheck({"-d", "no-such-dir"});
  EXPECT_EQ(r.code, 66);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "kvcheck: cannot use the data directory no-such-dir: No such file or directory; name "
            "the board's data directory with -d DIR or KORVELAN_DIR\n");
}

TEST(KvcheckProgram, HelpVersionAndWrongUsage) {
  kvtest::TempDir dir;
  kvctest::makeConferences(1);
  ASSERT_EQ(::unlink("KORVELAN.ndx"), 0);  // damaged: a check would exit 1
  const std::string before = entries(dir.path());
  struct Case {
    std::vector<std::string> args;
    int code;
    bool usageOut, usageErr;
    const char* err;  // first line on standard error
  } cases[] = {
      {{"--help"}, 0, true, false, nullptr},
      {{"--repair", "--help"}, 0, true, false, nullptr},
      {{"--version"}, 0, false, false, nullptr},
      {{"-x"}, 64, false, true, "kvcheck: unknown argument: -x"},
      {{"extra"}, 64, false, true, "kvcheck: unknown argument: extra"},
      {{"-d"}, 64, false, true, "kvcheck: option needs a directory: -d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const kvctest::Run r = runKvcheck(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out.rfind("Usage: kvcheck", 0) == 0, c.usageOut) << r.out;
    EXPECT_EQ(r.err.find("Usage: kvcheck") != std::string::npos, c.usageErr) << r.err;
    if (c.err) {
      EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
    }
    if (c.args[0] == "--version") {
      EXPECT_EQ(r.out.rfind("kvcheck (Korvelan) ", 0), 0u) << r.out;
    }
    EXPECT_EQ(entries(dir.path()), before) << "no file touched";
  }
}

// Another program's session: kvcheck waits a few seconds, then gives up
// without looking, as kvintake does.
TEST(KvcheckProgram, FilesInUseByAnotherProgram) {
  kvtest::TempDir dir;
  kvctest::makeConferences(2);
  ASSERT_EQ(TFSBEGIN("."), 0);
  const kvctest::Run r = runKvcheck({"--repair"});
  TFSROLLBACK();
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kvcheck: the data files are in use by another program\n");
}

// A journal left behind whose synced part is damaged: nothing can be known
// of the files until it is dealt with, and nothing is touched.
TEST(KvcheckProgram, DamagedJournalIsReportedAndLeftAlone) {
  kvtest::TempDir dir;
  kvctest::makeConferences(2);
  kvtest::Bytes junk(600);
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37 + 11);
  kvtest::writeFile("KORVELAN.JNL", junk);
  const kvtest::Bytes table = kvtest::readFile("KORVELAN.dbf");
  const kvctest::Run r = runKvcheck({"--repair"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.rfind("KORVELAN.JNL: the change of a program that died cannot be rolled back", 0),
            0u)
      << r.out;
  EXPECT_EQ(kvtest::readFile("KORVELAN.JNL"), junk);
  EXPECT_EQ(kvtest::readFile("KORVELAN.dbf"), table);
}

// A repair that cannot write its index (ulimit -f) says so and exits 1; the
// signal for the write past the limit does not end it.
TEST(KvcheckProgram, RepairPastTheFileSizeLimit) {
  kvtest::TempDir dir;
  kvctest::makeConferences(2);
  ASSERT_EQ(::unlink("KORVELAN.ndx"), 0);
  const kvctest::Run r = runKvcheck({"--repair"}, {}, 512);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(hasLine(r.out, "KORVELAN.ndx: missing")) << r.out;
  EXPECT_EQ(r.err.rfind("kvcheck: KORVELAN.ndx: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("TFile Error"), std::string::npos) << r.err;
}

}  // namespace
