// The installed programs: `make install` into any prefix gives programs that
// find their help file beside them, and manual pages that render cleanly and
// document every option.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/help_file.h"
#include "app/main_screen.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using kvtest::RunResult;
using kvtest::runCommand;
using kvtest::shellQuote;

std::string buildDir() { return std::string(KV_BIN_DIR) + "/.."; }

// Installed into prefix/, then run from another directory with a PATH that
// holds no help file: F1 shows the help of the installed help file.
TEST(Install, AnyPrefixFindsItsHelpFile) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  const std::string prefix = dir.file("pre fix");
  const RunResult inst = runCommand("cmake --install " + shellQuote(buildDir()) + " --prefix " +
                                    shellQuote(prefix));
  ASSERT_EQ(inst.code, 0) << inst.out << inst.err;
  for (const char* f : {"bin/korvelan", "bin/kvintake", "share/korvelan/KORVELAN.HLP",
                        "share/man/man1/korvelan.1", "share/man/man1/kvintake.1",
                        "share/man/man1/kvcheck.1"})
    EXPECT_TRUE(kvtest::fileExists(prefix + "/" + f)) << f;

  const RunResult help = runCommand(shellQuote(prefix + "/bin/korvelan") + " --help");
  EXPECT_NE(help.out.find(prefix + "/share/korvelan"), std::string::npos) << help.out;

  HelpFile file;
  ASSERT_TRUE(file.load(prefix + "/share/korvelan/KORVELAN.HLP"));
  auto category = file.find(1);  // the File item's
  ASSERT_TRUE(category);
  const std::string first = file.page(*category).lines.at(0);

  ASSERT_EQ(::mkdir("elsewhere", 0755), 0);
  kvtest::TmuxSession t(prefix + "/bin/korvelan", {}, 80, 25, dir.file("elsewhere"),
                        {{"LC_ALL", "C.UTF-8"}, {"PATH", "/usr/bin:/bin"}});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(kTitleText));
  t.sendKeys({"F1"});
  ASSERT_TRUE(t.waitForText("[ Help ]"));
  EXPECT_TRUE(t.waitForText(first));
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForTextGone("[ Help ]"));
  t.sendKeys({"Escape"});
  EXPECT_EQ(t.waitForExit(), 0);
}

bool haveGroff() { return runCommand("command -v groff").code == 0; }

// What a page says, as plain text.
std::string rendered(const std::string& page) {
  return runCommand("groff -man -Tutf8 -P-cbou " + shellQuote(page)).out;
}

// Every page renders without a warning and names every option of its
// program; for the programs of this tree, every option their --help lists.
TEST(ManPages, RenderCleanlyAndDocumentEveryOption) {
  ASSERT_TRUE(haveGroff()) << "groff is missing: install the Debian package groff-base";
  struct Page {
    const char* name;
    const char* program;  // whose --help is compared, or nullptr
    std::vector<std::string> mentions;
  };
  const Page pages[] = {
      {"korvelan", "korvelan",
       {"-d dir", "--export", "all", "-m", "-b", "-c", "--no-mouse", "--help", "--version", "KORVELAN_DIR",
        "KORVELAN.HLP", "../share/korvelan/", "EXIT STATUS", "database.err", "KORVELAN.OPT"}},
      {"kvintake", "kvintake",
       {"-d dir", "--from dir2", "--help", "--version", "KORVELAN_DIR", "64", "database.err"}},
      {"kvcheck", nullptr, {"-d dir", "--repair", "--help", "--version", "KORVELAN_DIR"}},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.name);
    const std::string file = std::string(KV_SOURCE_DIR) + "/man/" + p.name + ".1";
    ASSERT_TRUE(kvtest::fileExists(file));
    const RunResult check = runCommand("groff -man -Tutf8 -ww -z " + shellQuote(file));
    EXPECT_EQ(check.code, 0);
    EXPECT_EQ(check.err, "");
    const std::string text = rendered(file);
    for (const std::string& m : p.mentions) EXPECT_NE(text.find(m), std::string::npos) << m;
    if (!p.program) continue;
    // "  -d DIR  ..." lines of --help: the option word must be in the page.
    const std::string help = runCommand(shellQuote(kvtest::binPath(p.program)) + " --help").out;
    size_t at = 0;
    int options = 0;
    while ((at = help.find("\n  -", at)) != std::string::npos) {
      at += 3;
      const std::string word = help.substr(at, help.find_first_of(" \n", at) - at);
      ++options;
      EXPECT_NE(text.find(word), std::string::npos) << word;
    }
    EXPECT_GE(options, 3);
  }
}

}  // namespace
