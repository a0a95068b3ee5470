// The full-screen program started with a data directory elsewhere: its
// first run writes the settings there, none in the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/main_screen.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

TEST(DataDirectory, ScreenRunKeepsItsFilesThere) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool env;  // KORVELAN_DIR names the data directory
  };
  const Case cases[] = {
      {"-d", {"-d", "../data", "-m"}, false},
      {"KORVELAN_DIR", {}, true},
      {"-d over KORVELAN_DIR", {"-d", "../data"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    // Relative names here and dir.file() below must mean the same place, so the temporary
    // directory has to be the current one.
    ASSERT_EQ(::mkdir("data", 0755), 0);
    ASSERT_EQ(::mkdir("here", 0755), 0);
    ASSERT_EQ(::mkdir("wrong", 0755), 0);
    std::vector<std::pair<std::string, std::string>> env = {{"LC_ALL", "C.UTF-8"}};
    // Without arguments the variable names "data" and is the only way there; beside -d it names
    // "wrong", so a file there would show that the variable had won.
    if (c.env) env.push_back({"KORVELAN_DIR", dir.file(c.args.empty() ? "data" : "wrong")});
    // Started in "here", so "../data" leads to its sibling "data".
    kvtest::TmuxSession t(kvtest::binPath("korvelan"), c.args, 80, 25, dir.file("here"), env);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText(kTitleText));
    t.sendKeys({"Escape"});
    // The files are looked at only after the program has ended.
    EXPECT_EQ(t.waitForExit(), 0);
    EXPECT_TRUE(kvtest::fileExists("data/KORVELAN.OPT"));
    // The snapshot must be empty, so a stray file of another name fails too.
    EXPECT_TRUE(kvtest::treeSnapshot(dir.file("here")).empty());
    EXPECT_TRUE(kvtest::treeSnapshot(dir.file("wrong")).empty());
  }
}

}  // namespace
