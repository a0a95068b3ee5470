// The one table of exit codes: every manual page and every --help shows it
// as db/tfexit.h holds it, and the three programs give the same code for
// the same situation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "db/tfexit.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using kvtest::RunResult;
using kvtest::runCommand;
using kvtest::shellQuote;

using Rows = std::vector<std::pair<int, std::string>>;

Rows tableRows() {
  Rows rows;
  for (const ExitCodeRow& r : kExitTable) rows.push_back({r.code, r.text});
  return rows;
}

// The ".TP / .B code / text" rows of a page's EXIT STATUS section, the
// text's lines each ended by a line end and "\-" read as "-".
Rows manualRows(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  bool inSection = false;
  Rows rows;
  bool inRow = false;
  bool afterTP = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) {
      inSection = line == ".SH EXIT STATUS";
      inRow = false;
      continue;
    }
    if (!inSection) continue;
    if (line == ".TP" || line == ".PP") {
      inRow = false;
      afterTP = line == ".TP";
      continue;
    }
    if (afterTP && line.rfind(".B ", 0) == 0) {
      rows.push_back({std::stoi(line.substr(3)), ""});
      inRow = true;
      afterTP = false;
      continue;
    }
    if (!inRow) continue;
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') continue;
      text += line[i];
    }
    rows.back().second += text + "\n";
  }
  return rows;
}

TEST(ExitCodes, EveryManualAndHelpShowsTheOneTable) {
  for (const char* program : {"korvelan", "kvintake", "kvcheck"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(manualRows(std::string(KV_SOURCE_DIR) + "/man/" + program + ".1"), tableRows());
    const RunResult help = runCommand(shellQuote(kvtest::binPath(program)) + " --help");
    EXPECT_EQ(help.code, kExitOk);
    EXPECT_NE(help.out.find(EXITCODEHELP()), std::string::npos) << help.out;
  }
  // Every code of the table is told apart from the others.
  for (size_t i = 0; i < std::size(kExitTable); ++i)
    for (size_t j = i + 1; j < std::size(kExitTable); ++j)
      EXPECT_NE(kExitTable[i].code, kExitTable[j].code);
}

// One situation, one code, whichever program meets it; each names what it
// could not take.
TEST(ExitCodes, SameSituationSameCodeInEveryProgram) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("data", 0755), 0);
  ASSERT_EQ(::chmod("data", 0755), 0);
  struct Case {
    const char* what;
    std::string args;  // after the program's name
    int code;
    std::string err;  // standard error holds it
  };
  const std::string missing = shellQuote(dir.file("missing"));
  const Case cases[] = {
      {"missing data directory", "-d " + missing, kExitNoDir, dir.file("missing")},
      {"missing data directory by KORVELAN_DIR", "", kExitNoDir, dir.file("missing")},
      {"unknown long option", "--frobnicate", kExitUsage, "--frobnicate"},
      {"a typo of an option", "--exprot=1", kExitUsage, "--exprot=1"},
      {"stray argument", "-d " + shellQuote(dir.file("data")) + " stray", kExitUsage, "stray"},
  };
  for (const char* program : {"korvelan", "kvintake", "kvcheck"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ": " + c.what);
      const std::string env = c.args.empty() ? "KORVELAN_DIR=" + missing + " " : "";
      const RunResult r = runCommand("cd " + shellQuote(dir.file("data")) + " && " + env +
                                     shellQuote(kvtest::binPath(program)) + " " + c.args);
      EXPECT_EQ(r.code, c.code) << r.err;
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(kvtest::treeSnapshot(dir.file("data")).empty());
    }
  }
}

// A data directory that is not writable: the lock file cannot be made.
// Said with the file, the system's reason and the remedy; code 66 in each
// program (korvelan --export: tests/export/run/test_batch_failures.cpp).
TEST(ExitCodes, DataDirectoryNotWritableIsSixtySix) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("data", 0755), 0);
  kvtest::writeFile("data/1-1.nws", std::string("T\n1\nD\nx\n"));
  // As root, permissions would not apply: the programs run as nobody then.
  std::string user;
  if (::geteuid() == 0) {
    ASSERT_EQ(runCommand("chown -R 65534:65534 " + shellQuote(dir.path())).code, 0);
    user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  ASSERT_EQ(::chmod("data", 0555), 0);
  for (const char* program : {"kvintake", "kvcheck"}) {
    SCOPED_TRACE(program);
    const RunResult r = runCommand("cd " + shellQuote(dir.file("data")) + " && " + user +
                                   shellQuote(kvtest::binPath(program)));
    EXPECT_EQ(r.code, kExitNoDir) << r.out << r.err;
    EXPECT_EQ(r.err, std::string(program) +
                         ": KORVELAN.LCK: Permission denied (TFile Error 5001); the data "
                         "directory is not writable: give this user write permission on it\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(kvtest::treeSnapshot(dir.file("data")).size(), 1u);
  ASSERT_EQ(::chmod("data", 0755), 0);
}

}  // namespace
