// make run and make clean, run for real: the board of make run lives
// outside the build tree, and make clean never deletes one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/main_screen.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

using kvtest::shellQuote;

std::string buildDir() {
  char* real = ::realpath((std::string(KV_BIN_DIR) + "/..").c_str(), nullptr);
  std::string dir = real ? real : "";
  std::free(real);
  return dir;
}

// The board is made where BOARD names (by default under the user's data
// directory), and korvelan writes its first settings there, not in build/.
TEST(MakeRun, TheBoardLivesOutsideTheBuildTree) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  const std::string build = buildDir();
  ASSERT_FALSE(build.empty());
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "BOARD named" : "the default board");
    const std::string board =
        named ? dir.file("my board") : dir.file("home/.local/share/korvelan/board");
    std::string command = "make -s -C " + shellQuote(KV_SOURCE_DIR) + " run BUILD=" +
                          shellQuote(build) + " HOME=" + shellQuote(dir.file("home")) +
                          " XDG_DATA_HOME=";
    if (named) command += " BOARD=" + shellQuote(board);
    kvtest::TmuxSession t("/bin/sh", {"-c", command}, 80, 25, dir.path());
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText(kTitleText, 60000));
    t.sendKeys({"Escape"});
    EXPECT_EQ(t.waitForExit(), 0);
    EXPECT_TRUE(kvtest::fileExists(board + "/KORVELAN.OPT"));
    EXPECT_FALSE(kvtest::fileExists(build + "/run"));
  }
}

// A board an older make run left in build/run stops make clean, which
// deletes nothing then.
TEST(MakeRun, CleanKeepsABoardLeftInTheBuildTree) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("old-build", 0755), 0);
  ASSERT_EQ(::mkdir("old-build/run", 0755), 0);
  kvtest::writeFile("old-build/run/KORVELAN.OPT", std::string("settings"));
  kvtest::writeFile("old-build/CMakeCache.txt", std::string("cache"));
  const kvtest::RunResult r = kvtest::runCommand(
      "make -s -C " + shellQuote(KV_SOURCE_DIR) + " clean BUILD=" + shellQuote(dir.file("old-build")) +
      " BOARD=" + shellQuote(dir.file("board")));
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("holds a board of an older make run; make run moves it to " +
                       dir.file("board")),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(kvtest::fileExists("old-build/run/KORVELAN.OPT"));
  EXPECT_TRUE(kvtest::fileExists("old-build/CMakeCache.txt"));
}

}  // namespace
