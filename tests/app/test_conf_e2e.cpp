#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

// Columns [col, col + n) of a captured row, which is UTF-8 text: columns
// are counted in characters, not bytes.
std::string columns(const std::string& row, int col, int n) {
  std::string out;
  int c = 0, taken = 0;
  for (size_t i = 0; i < row.size(); ++c) {
    const auto b = static_cast<unsigned char>(row[i]);
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (c >= col && c < col + n) out += row.substr(i, len), ++taken;
    i += len;
  }
  // tmux drops the blanks at the end of a row.
  return out + std::string(static_cast<size_t>(n - taken), ' ');
}

// The number shown in Conference No. (screen row 5, columns 21-24).
std::string shownNumber(const kvtest::TmuxSession& t) { return columns(t.row(5), 21, 4); }

bool waitForNumber(const kvtest::TmuxSession& t, const std::string& nr) {
  for (int i = 0; i < 100; ++i) {
    if (shownNumber(t) == nr) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void chooseConference(kvtest::TmuxSession& t) {
  ASSERT_TRUE(t.waitForText("File"));
  t.sendKeys({"M-f"});
  ASSERT_TRUE(t.waitForText("Conference"));
  t.sendKeys({"c"});
}

void openConferenceScreen(kvtest::TmuxSession& t) {
  chooseConference(t);
  ASSERT_TRUE(t.waitForText("[Conference Configuration]"));
}

TEST(ConfEndToEnd, AddThreeQuitStartAgainAndPage) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  {
    kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
    ASSERT_TRUE(t.started());
    openConferenceScreen(t);
    const char* names[] = {"alpha", "beta", "gamma"};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(waitForNumber(t, "    ")) << i << "\n" << t.row(5);
      t.sendText(std::to_string(i + 1));
      t.sendKeys({"Tab"});
      t.sendText(names[i]);
      t.sendKeys({i < 2 ? "F2" : "F10"});
    }
    ASSERT_TRUE(t.waitForText("Gamma"));
    ASSERT_TRUE(waitForNumber(t, "   3"));
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForTextGone("[Conference Configuration]"));
    t.sendKeys({"M-x"});
    EXPECT_EQ(t.waitForExit(), 0);
  }
  ASSERT_TRUE(kvtest::fileExists(dir.file("KORVELAN.dbf")));
  {
    kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
    ASSERT_TRUE(t.started());
    openConferenceScreen(t);
    const std::pair<const char*, const char*> walk[] = {
        {nullptr, "   1"}, {"PageDown", "   2"}, {"PageDown", "   3"}, {"PageDown", "   3"},
        {"PageUp", "   2"},  {"PageUp", "   1"},
    };
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (const auto& [keyName, nr] : walk) {
      if (keyName) t.sendKeys({keyName});
      ASSERT_TRUE(waitForNumber(t, nr)) << (keyName ? keyName : "start") << " " << nr;
      EXPECT_TRUE(t.waitForText(names[nr[3] - '1']));
    }
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForTextGone("[Conference Configuration]"));
    t.sendKeys({"M-x"});
    EXPECT_EQ(t.waitForExit(), 0);
  }
}

TEST(ConfEndToEnd, DamagedTableEndsTheProgramWithTheErrorBox) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  // A table file whose version byte says it is not a dBASE III table.
  auto bytes = kvtest::Bytes(32 + 9 * 32 + 1, 0);
  bytes[0] = 0x30;
  kvtest::writeFile(dir.file("KORVELAN.dbf"), bytes);
  kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
  ASSERT_TRUE(t.started());
  chooseConference(t);
  // The box may be gone again before a capture sees it; the log and the
  // exit code are what must be there.
  EXPECT_EQ(t.waitForExit(), 1);
  auto log = kvtest::readFile(dir.file("database.err"));
  EXPECT_EQ(std::string(log.begin(), log.end()),
            "Conference database open failure TFile Error 703\r\n");
  EXPECT_EQ(kvtest::readFile(dir.file("KORVELAN.dbf")), bytes);
}

// The conference saved twice after the first record was deleted stays
// live: the export's picker still offers it.
TEST(ConfEndToEnd, ConferenceSavedTwiceAfterADeletionIsStillExported) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
  ASSERT_TRUE(t.started());
  openConferenceScreen(t);
  ASSERT_TRUE(waitForNumber(t, "    "));
  t.sendText("1");
  t.sendKeys({"F10"});
  ASSERT_TRUE(waitForNumber(t, "   1"));
  t.sendKeys({"F2"});
  ASSERT_TRUE(waitForNumber(t, "    "));
  t.sendText("2");
  t.sendKeys({"F10"});
  ASSERT_TRUE(waitForNumber(t, "   2"));
  t.sendKeys({"PageUp"});
  ASSERT_TRUE(waitForNumber(t, "   1"));
  t.sendKeys({"F3"});
  ASSERT_TRUE(t.waitForText("Delete this record (Enter=N)?"));
  t.sendText("y");
  ASSERT_TRUE(waitForNumber(t, "   2"));
  t.sendKeys({"F10"});
  t.sendKeys({"F10"});
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForTextGone("[Conference Configuration]"));
  // Back on the bar first: Esc and x sent together would read as Alt-x.
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForTextGone("Colors"));
  t.sendText("x");
  EXPECT_TRUE(t.waitForText("Conf    2 -"));
  EXPECT_FALSE(t.waitForText("No conferences defined", 200));
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForTextGone("Conf    2 -"));
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
  // Record 1 deleted, record 2 live.
  auto dbf = kvtest::readFile(dir.file("KORVELAN.dbf"));
  ASSERT_GE(dbf.size(), 12u);
  const size_t hdr = dbf[8] | dbf[9] << 8, len = dbf[10] | dbf[11] << 8;
  ASSERT_GE(dbf.size(), hdr + 2 * len);
  EXPECT_EQ(dbf[hdr], '*');
  EXPECT_EQ(dbf[hdr + len], ' ');
}

}  // namespace
