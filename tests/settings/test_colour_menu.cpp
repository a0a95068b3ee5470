// The colour samples and choosers through the real program's menus on a
// terminal (tmux): the sample follows the highlight, a choice is on disk at
// once and shows when the sample is next drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "settings/options.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

using kvtest::TmuxSession;

namespace {

const std::pair<std::string, std::string> kUtf8 = {"LC_ALL", "C.UTF-8"};

// The screen column at which `text` starts in a captured (UTF-8) row, or -1.
int columnOf(const std::string& row, const std::string& text) {
  const size_t at = row.find(text);
  if (at == std::string::npos) return -1;
  int col = 0;
  for (size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  return col;
}

// Sample lines start at inside column 1 of the window at rows 9-22, cols 19-77.
constexpr int kRow0 = 10, kCol1 = 21;

// Which sample is on the screen, by a line only it has.
struct Sample {
  const char* name;
  int row;  // screen row
  int col;  // screen column of the text
  const char* text;
};
const Sample kSimple{"Simple", kRow0 + 5, kCol1, "Subject: Simple News Colors"};
const Sample kPaper{"Printer paper", kRow0 + 6, kCol1 + 8 + 9, "Printer Paper News Colors"};
const Sample kHeader{"Header", kRow0 + 7, kCol1 + 3, "Concerning: Header News Sample"};

void expectOnly(const TmuxSession& t, const Sample* shown) {
  for (const Sample* s : {&kSimple, &kPaper, &kHeader}) {
    SCOPED_TRACE(s->name);
    if (s == shown) {
      EXPECT_TRUE(t.waitForText(s->text));
      EXPECT_EQ(columnOf(t.row(s->row), s->text), s->col) << t.row(s->row);
    } else {
      EXPECT_TRUE(t.waitForTextGone(s->text));
    }
  }
}

}  // namespace

TEST(ColourMenus, SampleFollowsTheHighlightAndAChoiceIsSavedAtOnce) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  std::strcpy(BoardOptions.Bbs_Name, "Night Owl BBS");
  std::strcpy(BoardOptions.Sysop_Name, "Ann Example");
  BoardOptions.Date_Fmt = 3;  // 12/3/88
  BoardOptions.Time_Fmt = 1;  // 16:30:57
  EXPECT_TRUE(WRITEOPTIONS());
  const kvtest::Bytes before = kvtest::readFile(OptionsFileName);
  ASSERT_EQ(before.size(), 119u);

  TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path(), {kUtf8});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("Version 1.09"));
  expectOnly(t, nullptr);

  // Colors menu: the highlight on Simple shows its sample with the names.
  t.sendKeys({"M-f", "o"});
  expectOnly(t, &kSimple);
  EXPECT_EQ(columnOf(t.row(kRow0 + 1), "Bulletin Board News from: Night Owl BBS"), kCol1);
  EXPECT_EQ(columnOf(t.row(kRow0 + 2), "Brought to you by your SysOp: Ann Example"), kCol1);
  // The clock in the board's formats, in the bulletin's words:
  // "at hh:mm:ss on m/d/yy".
  const std::string clock = t.row(kRow0 + 3);
  const std::time_t now = std::time(nullptr);
  const std::tm* lt = std::localtime(&now);
  char today[40];
  std::snprintf(today, sizeof today, "%d/%d/%02d", lt->tm_mon + 1, lt->tm_mday, lt->tm_year % 100);
  EXPECT_EQ(columnOf(clock, "at "), kCol1) << clock;
  EXPECT_EQ(columnOf(clock, std::string(" on ") + today), kCol1 + 3 + 8) << clock;
  const size_t at = clock.find("at ");
  ASSERT_NE(at, std::string::npos) << clock;
  const std::string hms = clock.substr(at + 3, 8);
  EXPECT_EQ(hms[2], ':') << hms;
  EXPECT_EQ(hms[5], ':') << hms;
  t.sendKeys({"Down"});
  expectOnly(t, &kPaper);
  t.sendKeys({"Down"});
  expectOnly(t, &kHeader);
  EXPECT_EQ(columnOf(t.row(kRow0 + 5), "Bulletin Board News from:  Night Owl BBS"), kCol1 + 3);
  t.sendKeys({"Down"});  // wraps to Simple
  expectOnly(t, &kSimple);

  // Simple colours: the sample stays through its items; BBS Name's chooser.
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("Seperator"));
  expectOnly(t, &kSimple);
  t.sendKeys({"b"});
  ASSERT_TRUE(t.waitForText("Attribute: 04  Blink: Off"));
  t.sendKeys({"Right", "Enter"});
  ASSERT_TRUE(t.waitForTextGone("Attribute:"));
  kvtest::Bytes want = before;
  want[75 + CLR_BBS_NAME] = 0x05;
  EXPECT_EQ(kvtest::readFile(OptionsFileName), want);

  // Drawn afresh on arrival: the name now in magenta (0x05).
  t.sendKeys({"Down", "Up"});
  expectOnly(t, &kSimple);
  const std::vector<std::string> colours = t.capture(true);
  ASSERT_GT(colours.size(), static_cast<size_t>(kRow0 + 1));
  const std::string& line = colours[kRow0 + 1];
  const size_t from = line.find("from: "), name = line.find("Night Owl BBS");
  ASSERT_NE(from, std::string::npos) << line;
  ASSERT_NE(name, std::string::npos) << line;
  // The escapes between the label and the name switch to magenta.
  EXPECT_NE(line.substr(from, name - from).find("\x1b[35m"), std::string::npos) << line;

  // Esc in a chooser changes nothing.
  t.sendKeys({"t"});
  ASSERT_TRUE(t.waitForText("Attribute: 1E  Blink: Off"));
  t.sendKeys({"Down", "PgDn", "Escape"});
  ASSERT_TRUE(t.waitForTextGone("Attribute:"));
  EXPECT_EQ(kvtest::readFile(OptionsFileName), want);

  // Leaving the colours menu keeps the layout's sample; leaving Colors
  // removes it; the choice stays on disk.
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForTextGone("Seperator"));
  expectOnly(t, &kSimple);
  t.sendKeys({"Escape"});
  expectOnly(t, nullptr);
  t.sendKeys({"Escape", "Escape"});
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_EQ(kvtest::readFile(OptionsFileName), want);
}

TEST(ColourMenus, TextColoursOfPrinterPaperShareTheirLetter) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  const kvtest::Bytes before = kvtest::readFile(OptionsFileName);
  TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path(), {kUtf8});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("Version 1.09"));
  t.sendKeys({"M-f", "o", "p"});
  ASSERT_TRUE(t.waitForText("Edges"));
  expectOnly(t, &kPaper);
  // From Text Color 1, t selects Text Color 2 (0x70), then Text Color 1 (0xA0).
  t.sendKeys({"t"});
  ASSERT_TRUE(t.waitForText("Attribute: 70  Blink: Off"));
  t.sendKeys({"Right", "Enter"});
  ASSERT_TRUE(t.waitForTextGone("Attribute:"));
  t.sendKeys({"t"});
  ASSERT_TRUE(t.waitForText("Attribute: A0  Blink: On"));
  t.sendKeys({"PgUp", "Enter"});
  ASSERT_TRUE(t.waitForTextGone("Attribute:"));
  kvtest::Bytes want = before;
  want[85 + CLR_PAPER_TEXT2] = 0x71;
  want[85 + CLR_PAPER_TEXT1] = 0x20;
  EXPECT_EQ(kvtest::readFile(OptionsFileName), want);
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_EQ(kvtest::readFile(OptionsFileName), want);
}
