// korvelan exporting under a file-size limit (ulimit -f): the bulletin
// write past the limit fails with the program's own message, and the
// program goes on; the signal the system sends for it does not end it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/conf_table.h"
#include "settings/options.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

TEST(ExportFileLimit, BulletinPastTheLimitIsAnErrorNotASignal) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("bulletins", 0777), 0);
  DEFAULTOPTIONS();
  EXPECT_TRUE(WRITEOPTIONS());
  kvconf::addConfs({kvconf::harbourNews(3, "bulletins/")});
  // Some 24 KB of bulletin from a few small files.
  for (int i = 1; i <= 6; ++i) {
    std::string text = "Item " + std::to_string(i) + "\r\n10:00\r\nMay 2, 1993\r\n";
    for (int l = 0; l < 60; ++l) text += std::string(60, static_cast<char>('a' + l % 26)) + "\r\n";
    kvtest::writeFile("3-" + std::to_string(i) + ".nws", text);
  }
  const std::string intake = "cd " + kvtest::shellQuote(dir.path()) + " && " +
                             kvtest::shellQuote(kvtest::binPath("kvintake"));
  ASSERT_EQ(std::system(intake.c_str()), 0);

  // 16 blocks of 512 bytes: the tables fit, the bulletins do not.
  const std::string command = "ulimit -f 16 && exec " + kvtest::shellQuote(kvtest::binPath("korvelan"));
  kvtest::TmuxSession t("/bin/sh", {"-c", command}, 80, 25, dir.path());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("Export"));
  t.sendKeys({"x"});
  ASSERT_TRUE(t.waitForText("Harbour News"));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("News Export Select"));
  t.sendKeys({"F10"});
  ASSERT_TRUE(t.waitForText("Cannot write")) << [&t] {
    std::string s;
    for (const std::string& row : t.capture()) s += row + "\n";
    return s;
  }();
  t.sendKeys({"Enter"});
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
}

}  // namespace
