/*
 * Tries TmuxSession on small shell scripts, checking the pane's size, directory, typed input,
 * environment, redirection and exit code, and skips where tmux is not installed.
 */
#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using kvtest::TmuxSession;

TEST(TmuxSession, RunsAtSizeInDirectoryAndReportsExitCode) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  // The read holds the shell until Enter is sent, so the first rows can be checked while it still
  // runs.
  const char* script =
      "stty size; pwd; printf 'ready\\n'; read line; echo \"got:$line\"; exit 3";
  TmuxSession t("/bin/sh", {"-c", script}, 40, 10, dir.path());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("ready"));
  EXPECT_EQ(t.row(0), "10 40");
  // Only the last part of the path is looked for, with its slash.
  EXPECT_NE(t.row(1).find(dir.path().substr(dir.path().rfind('/'))), std::string::npos);
  t.sendText("a'b c");
  t.sendKeys({"Enter"});
  EXPECT_TRUE(t.waitForText("got:a'b c"));
  EXPECT_EQ(t.waitForExit(), 3);
  // The pane stays after the end, so the last screen is still there.
  EXPECT_EQ(t.capture().size(), 10u);
  EXPECT_TRUE(t.waitForText("got:a'b c", 100));
}

TEST(TmuxSession, RedirectAndEnvironmentReachTheProgram) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  // With input from /dev/null the terminal test fails, so notty is printed.
  TmuxSession t("/bin/sh", {"-c", "[ -t 0 ] || echo notty; echo \"v=$KVX\""}, 40, 10, dir.path(),
                {{"KVX", "x y"}}, "< /dev/null");
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_TRUE(t.waitForText("notty"));
  EXPECT_TRUE(t.waitForText("v=x y"));
}
