// korvelan --export run the way cron runs it (another current directory,
// no terminal, standard input from /dev/null) against the interactive
// export of the same data: the bulletins are the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfexit.h"
#include "export/run/export_news.h"
#include "screen/platform/keys.h"
#include "tests/export/export_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/tmux_session.h"

namespace kvexport {
namespace {

using Snapshot = std::map<std::string, kvtest::Bytes>;

const char* const kDataFiles[] = {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx",
                                  "KORVELAN.dbf", "KORVELAN.ndx", "KORVELAN.OPT"};

std::string q(const std::string& s) { return kvtest::shellQuote(s); }

std::string korvelan() { return q(kvtest::binPath("korvelan")); }

class BatchExport : public ExportBoard {
 protected:
  std::string data;   // the data directory, also the current one of the fixture
  std::string other;  // an absolute bulletin directory outside it

  void SetUp() override {
    ExportBoard::SetUp();
    data = dir.path();
    ASSERT_EQ(::mkdir("out", 0777), 0);
    other = dir.file("elsewhere");
    ASSERT_EQ(::mkdir(other.c_str(), 0777), 0);
  }

  Snapshot dataFiles() {
    Snapshot s;
    for (const char* f : kDataFiles)
      if (kvtest::fileExists(f)) s[f] = kvtest::readFile(f);
    return s;
  }
  void restore(const Snapshot& s) {
    for (const auto& [name, bytes] : s) kvtest::writeFile(name, bytes);
  }

  // Conferences 1-3 in the three layouts, 4 without items; items of every
  // kind, some of other conferences between them.
  void board() {
    for (int n = 1; n <= 4; ++n) {
      Conference c = conference(n, n == 3 ? other : "out/" + std::to_string(n));
      c.format = static_cast<char>('0' + (n == 4 ? 1 : n));
      c.sysop = n == 2 ? "Jane Host" : "";
      c.ansi = "NEWS" + std::to_string(n) + "A";
      c.ascii = "NEWS" + std::to_string(n);
      addConference(c);
      if (n != 3) {
        ASSERT_EQ(::mkdir(("out/" + std::to_string(n)).c_str(), 0777), 0);
      }
    }
    std::vector<Item> items;
    for (int conf : {1, 2, 3, 5}) {
      items.push_back({conf, 1, "Older", {"one", "", "three"}, "09:05", "12/03/88"});
      items.push_back({conf, 2, "Wide", {std::string(70, 'w'), std::string(90, 'v')}});
      items.push_back({conf, 10, "Empty", {}});
    }
    addItems(items);
    std::strcpy(BoardOptions.More_Code, "[MORE]");
  }

  std::string bulletinDir(int n) { return n == 3 ? other : data + "/out/" + std::to_string(n); }
};

// For each dialect, all three layouts: the interactive export ended with
// F10 on the first page, then the batch run over the same data from "/".
TEST_F(BatchExport, SameBulletinsAsTheInteractiveExport) {
  board();
  struct Case {
    char codes;
    char more;
  };
  const Case cases[] = {{'A', 'Y'}, {'P', 'E'}, {'W', 'N'}, {'R', 'E'}, {'S', 'Y'}};
  for (const Case c : cases) {
    SCOPED_TRACE(std::string("codes ") + c.codes);
    BoardOptions.Codes = c.codes;
    BoardOptions.Send_More = c.more;
    EXPECT_TRUE(WRITEOPTIONS());
    const Snapshot before = dataFiles();

    Snapshot interactive;
    for (int n = 1; n <= 3; ++n) {
      runExport(n, {scr::key::F10});
      for (const auto& [name, bytes] : kvtest::treeSnapshot(bulletinDir(n)))
        interactive[bulletinDir(n) + "/" + name] = bytes;
    }
    ASSERT_EQ(interactive.size(), c.codes == 'A' ? 6u : 3u);

    restore(before);
    for (const auto& [name, bytes] : interactive) std::remove(name.c_str());
    kvtest::writeFile("out/4/NEWS4", std::string("old four"));
    const kvtest::RunResult r =
        kvtest::runCommand("cd / && " + korvelan() + " -d " + q(data) + " --export all");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Snapshot batch;
    for (int n = 1; n <= 3; ++n)
      for (const auto& [name, bytes] : kvtest::treeSnapshot(bulletinDir(n)))
        batch[bulletinDir(n) + "/" + name] = bytes;
    EXPECT_TRUE(batch == interactive);
    for (const auto& [name, bytes] : interactive)
      EXPECT_EQ(batch[name], bytes) << name;
    EXPECT_EQ(fileText("out/4/NEWS4"), "old four");

    // One line per conference, in number order.
    std::string want;
    for (int n = 1; n <= 3; ++n) {
      const std::string d = bulletinDir(n) + "/";
      const std::string plain = "NEWS" + std::to_string(n) + (c.codes == 'W' ? ".BBS" : "");
      want += "conference " + std::to_string(n) + ": 3 items -> " +
              (c.codes == 'A' ? d + "NEWS" + std::to_string(n) + "A, " + plain : d + plain) +
              "\n";
    }
    want += "conference 4: no items, bulletins left as they are\n";
    EXPECT_EQ(r.out, want);
    for (const auto& [name, bytes] : interactive) std::remove(name.c_str());
  }
}

// Which directory: -d wins over KORVELAN_DIR, which wins over the current
// directory; the tables, the options and database.err are all taken there.
TEST_F(BatchExport, DataDirectoryFromOptionEnvironmentOrCurrent) {
  board();
  EXPECT_TRUE(WRITEOPTIONS());
  const std::string cases[] = {
      "cd / && KORVELAN_DIR=/nonexistent " + korvelan() + " -d " + q(data) + " --export 1",
      "cd / && KORVELAN_DIR=" + q(data) + " " + korvelan() + " --export=1",
      "cd " + q(data) + " && " + korvelan() + " --export 1",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    std::remove("out/1/NEWS1");
    const kvtest::RunResult r = kvtest::runCommand(c);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(kvtest::fileExists("out/1/NEWS1"));
  }
  const kvtest::RunResult r = kvtest::runCommand("cd / && " + korvelan() + " -d " +
                                                 q(dir.file("missing")) + " --export all");
  EXPECT_EQ(r.code, kExitNoDir);
  EXPECT_NE(r.err.find("cannot use data directory"), std::string::npos) << r.err;

  // A directory without a conference table is no board's: said, and left
  // without a file.
  ASSERT_EQ(::mkdir("empty", 0777), 0);
  const kvtest::RunResult none = kvtest::runCommand("cd / && " + korvelan() + " -d " +
                                                    q(dir.file("empty")) + " --export all");
  EXPECT_EQ(none.code, kExitNoDir);
  EXPECT_NE(none.err.find("no conference table"), std::string::npos) << none.err;
  EXPECT_TRUE(kvtest::treeSnapshot(dir.file("empty")).empty());
}

// A reader of standard output that is gone (| head -1) or a full disk
// never stops the export: every conference is exported, the lost lines are
// said on standard error, exit code 2.
TEST_F(BatchExport, StandardOutputThatCannotBeWrittenStopsNoExport) {
  board();
  EXPECT_TRUE(WRITEOPTIONS());
  const std::string run = korvelan() + " -d " + q(data) + " --export all";
  // The pipe's reading end closed before the run, SIGPIPE as a shell leaves it.
  const std::string closedPipe =
      "/usr/bin/python3 -c 'import os,subprocess,sys\n"
      "r,w=os.pipe(); os.close(r)\n"
      "sys.exit(subprocess.run(sys.argv[1], shell=True, stdout=w).returncode)' " + q(run);
  struct Case {
    std::string command;
    std::string reason;
  };
  const Case cases[] = {{closedPipe, "Broken pipe"}, {run + " > /dev/full", "No space left"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (int n = 1; n <= 3; ++n)
      for (const auto& [name, bytes] : kvtest::treeSnapshot(bulletinDir(n)))
        std::remove((bulletinDir(n) + "/" + name).c_str());
    const kvtest::RunResult r = kvtest::runCommand(c.command);
    EXPECT_EQ(r.code, kExitPartial) << r.err;
    EXPECT_NE(r.err.find("korvelan: standard output: " + c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the export went on to the last conference"), std::string::npos);
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(kvtest::treeSnapshot(bulletinDir(n)).size(), 2u) << "conference " << n;
  }
}

// Exit code 2 for a conference that was asked for and not exported; the
// others are exported all the same.
TEST_F(BatchExport, ConferencesThatCannotBeExported) {
  board();
  addConference(conference(6, "missing/dir"));
  addItems({{6, 1, "Lost", {"x"}}});
  EXPECT_TRUE(WRITEOPTIONS());
  struct Case {
    std::string args;
    int code;
    std::vector<std::string> out, err;  // lines expected in each
  };
  const Case cases[] = {
      {"--export 4", 2, {}, {"korvelan: conference 4: no items to export"}},
      {"--export 7 --export 1", 2, {"conference 1: 3 items"},
       {"korvelan: conference 7: no such conference"}},
      {"--export 6 --export 2", 2, {"conference 2: 3 items"},
       {"korvelan: conference 6: cannot write " + data + "/missing/dir/NEWSA: directory " + data +
        "/missing/dir: No such file or directory"}},
      {"--export all", 2, {"conference 1: 3 items", "conference 4: no items"},
       {"korvelan: conference 6: cannot write"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const kvtest::RunResult r =
        kvtest::runCommand("cd / && " + korvelan() + " -d " + q(data) + " " + c.args);
    EXPECT_EQ(r.code, c.code);
    for (const std::string& line : c.out) EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    for (const std::string& line : c.err) EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  }
  EXPECT_FALSE(kvtest::fileExists("missing"));
}

// A database failure ends the run with exit code 1, said on standard error
// and logged in the data directory's database.err.
TEST_F(BatchExport, DatabaseFailureIsExitCodeOne) {
  board();
  EXPECT_TRUE(WRITEOPTIONS());
  ASSERT_EQ(::truncate("NEWSTEXT.ndx", 512), 0);
  const kvtest::RunResult r =
      kvtest::runCommand("cd / && " + korvelan() + " -d " + q(data) + " --export all");
  EXPECT_EQ(r.code, 1);
  const std::string line =
      std::string(MSG_NEWS_INDEX_OPEN) + " TFile Error " + std::to_string(TFE_NODE_READ);
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  EXPECT_EQ(fileText("database.err"), line + "\r\n");
  EXPECT_FALSE(kvtest::fileExists("/database.err"));
}

// While another program holds the news files the run waits, then says so
// and ends with exit code 3, every file as it was and no bulletin written.
TEST_F(BatchExport, FilesHeldByAnotherProgramAreExitCodeThree) {
  board();
  EXPECT_TRUE(WRITEOPTIONS());
  Snapshot before = kvtest::treeSnapshot(data);
  before.erase("KORVELAN.LCK");
  // flock(1) holds the directory's lock as kvintake would during its run.
  const kvtest::RunResult r = kvtest::runCommand(
      "cd " + q(data) + " && flock KORVELAN.LCK " + korvelan() + " --export all");
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_EQ(r.err, "korvelan: the news files are in use by another program\n");
  EXPECT_EQ(r.out, "");
  Snapshot after = kvtest::treeSnapshot(data);
  after.erase("KORVELAN.LCK");
  EXPECT_EQ(after, before);
}

// --help, --version and command lines korvelan refuses need no terminal and
// leave every file of the data directory as it was.
TEST_F(BatchExport, HelpVersionAndRefusalsTouchNothing) {
  board();
  EXPECT_TRUE(WRITEOPTIONS());
  struct Case {
    std::string args;
    int code;
    std::string out;  // standard output begins with it
    std::string err;  // standard error holds it
  };
  const Case cases[] = {
      {"--help", 0, "Usage: korvelan [-d DIR]", ""},
      {"--help --export all", 0, "Usage: korvelan", ""},
      {"--version", 0, "korvelan 1.09\n", ""},
      {"-m --version", 0, "korvelan 1.09\n", ""},
      {"--export", 64, "", "--export needs a conference number"},
      {"--export seven", 64, "", "--export needs a conference number"},
      {"--export 10000", 64, "", "--export needs a conference number"},
      {"--help -d", 64, "", "-d needs a directory"},
      // A long option it does not know and a stray word are named; other
      // arguments are DOS switch groups, as always: without a terminal the
      // screen cannot start.
      {"--bogus", 64, "", "unknown option --bogus"},
      {"--export 1 2", 64, "", "unexpected argument 2"},
      {"-q /x", 1, "", "needs a terminal"},
  };
  const Snapshot before = kvtest::treeSnapshot(data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const kvtest::RunResult r = kvtest::runCommand("cd " + q(data) + " && " + korvelan() + " " +
                                                   c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_TRUE(kvtest::treeSnapshot(data) == before);
  }
  const kvtest::RunResult help = kvtest::runCommand(korvelan() + " --help");
  for (const char* text : {"-d DIR", "--export CONF", "KORVELAN_DIR", "--version", "-m",
                           "KORVELAN.HLP", "../share/korvelan/"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace kvexport
