// kvintake's data directory and news directory, and its --help and
// --version, run as a board's script would run it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "db/tfexit.h"
#include "stored_items.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

std::string kvintake() { return kvtest::shellQuote(kvtest::binPath("kvintake")); }

std::string q(const std::string& s) { return kvtest::shellQuote(s); }

size_t storedIn(const std::string& dir) {
  if (!kvtest::fileExists(dir + "/NEWSTEXT.dbf")) return 0;
  char here[4096];
  if (!::getcwd(here, sizeof here)) return 0;
  if (::chdir(dir.c_str()) != 0) return 0;
  const size_t n = kvtest::readBack().items.size();
  EXPECT_EQ(::chdir(here), 0);
  return n;
}

class KvintakeDirs : public ::testing::Test {
 protected:
  kvtest::TempDir root;
  std::string data, news, other;
  void SetUp() override {
    data = root.file("data");
    news = root.file("news");
    other = root.file("other");
    for (const std::string& d : {data, news, other}) ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
    kvtest::writeFile(news + "/1-1.nws", std::string("In news\n1\nD\nx\n"));
    kvtest::writeFile(other + "/1-2.nws", std::string("In other\n1\nD\ny\n"));
    kvtest::writeFile(other + "/1-3.nws", std::string("In other too\n1\nD\nz\n"));
  }
};

// Where the table goes and where the news files come from: the option wins
// over the environment, the news files stay those of the current directory
// unless --from names another, and a relative --from is taken from where
// the program was started.
TEST_F(KvintakeDirs, DataAndNewsDirectories) {
  struct Case {
    std::string command;  // run in news/
    std::string tableIn;
    size_t items;
  };
  const Case cases[] = {
      {kvintake() + " -d " + q(data), data, 1},
      {"KORVELAN_DIR=" + q(data) + " " + kvintake(), data, 1},
      {"KORVELAN_DIR=" + q(other) + " " + kvintake() + " -d ../data", data, 1},
      {kvintake() + " -d ../data --from ../other", data, 2},
      {kvintake() + " --from=" + q(other) + " -d " + q(data), data, 2},
      {kvintake() + " --from ../other", news, 2},
      {"KORVELAN_DIR= " + kvintake(), news, 1},  // empty: the current directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const std::string& d : {data, news, other})
      for (const char* f : {"/NEWSTEXT.dbf", "/NEWSTEXT.dbt", "/NEWSTEXT.ndx"})
        std::remove((d + f).c_str());
    const kvtest::RunResult r = kvtest::runCommand("cd " + q(news) + " && " + c.command);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(storedIn(c.tableIn), c.items);
    for (const std::string& d : {data, news, other})
      if (d != c.tableIn) {
        EXPECT_FALSE(kvtest::fileExists(d + "/NEWSTEXT.dbf")) << d;
      }
    // The news files stay where they were.
    EXPECT_TRUE(kvtest::fileExists(news + "/1-1.nws"));
  }
}

// The error log goes to the data directory with the table.
TEST_F(KvintakeDirs, ErrorLogInTheDataDirectory) {
  kvtest::writeFile(data + "/NEWSTEXT.dbf", std::string("not a table"));
  const kvtest::RunResult r =
      kvtest::runCommand("cd " + q(news) + " && " + kvintake() + " -d ../data");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(kvtest::fileExists(data + "/database.err"));
  EXPECT_FALSE(kvtest::fileExists(news + "/database.err"));
}

// A directory that cannot be used is said on standard error before anything
// is made, exit code 66.
TEST_F(KvintakeDirs, DirectoryThatCannotBeUsed) {
  const std::string cases[] = {
      kvintake() + " -d " + q(root.file("missing")),
      "KORVELAN_DIR=" + q(root.file("missing")) + " " + kvintake(),
      kvintake() + " -d " + q(data) + " --from " + q(root.file("missing")),
  };
  const auto before = kvtest::treeSnapshot(root.path());
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    const kvtest::RunResult r = kvtest::runCommand("cd " + q(news) + " && " + c);
    EXPECT_EQ(r.code, kExitNoDir);
    EXPECT_NE(r.err.find("missing"), std::string::npos) << r.err;
    EXPECT_EQ(kvtest::treeSnapshot(root.path()), before);
  }
}

// --help and --version need no terminal, touch no file, and win over every
// other option; a bad option still refuses with 64.
TEST_F(KvintakeDirs, HelpAndVersionTouchNothing) {
  struct Case {
    std::string args;
    int code;
    std::string out;  // standard output begins with it
    std::string err;  // standard error holds it
  };
  const Case cases[] = {
      {"--help", 0, "Usage: kvintake [-d DIR] [--from DIR2]", ""},
      {"--help -d " + q(data), 0, "Usage: kvintake", ""},
      {"--version", 0, "kvintake 1.09\n", ""},
      {"--version --from ../other", 0, "kvintake 1.09\n", ""},
      {"--help --bogus", 64, "", "unknown option --bogus"},
      // The feed's options go together, and with nothing of the news files'.
      {"--feed f.xml", 64, "", "--feed needs --conference N"},
      {"--feed f.xml --conference 10000", 64, "", "from 0 to 9999, not 10000"},
      {"--feed f.xml --conference 3x", 64, "", "from 0 to 9999, not 3x"},
      {"--feed f.xml --conference 3 --newest 0", 64, "", "--newest needs a number above 0"},
      {"--feed f.xml --conference 3 --from ../other", 64, "", "--feed takes no --from"},
      {"--feed f.xml --conference 3 --replace", 64, "", "--feed takes no --from"},
      {"--conference 3", 64, "", "--conference goes with --feed"},
      {"--newest 3", 64, "", "--newest goes with --feed"},
      {"--feed=", 64, "", "--feed needs a file"},
  };
  const auto before = kvtest::treeSnapshot(root.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const kvtest::RunResult r = kvtest::runCommand("cd " + q(news) + " && KORVELAN_DIR=" +
                                                   q(data) + " " + kvintake() + " " + c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(kvtest::treeSnapshot(root.path()), before);
  }
  const kvtest::RunResult help = kvtest::runCommand(kvintake() + " --help");
  for (const char* option : {"-d DIR", "--from DIR2", "KORVELAN_DIR", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
