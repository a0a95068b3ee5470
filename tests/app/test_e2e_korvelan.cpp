// The real korvelan binary on a terminal (tmux): start, draw, edit the
// board settings, quit; and the refusals at start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/help_file.h"
#include "app/main_screen.h"
#include "screen/platform/terminal_backend.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

using kvtest::TmuxSession;

namespace {

const std::pair<std::string, std::string> kUtf8 = {"LC_ALL", "C.UTF-8"};

// The screen column at which `text` starts in a captured (UTF-8) row, or -1.
int columnOf(const std::string& row, const std::string& text) {
  size_t at = row.find(text);
  if (at == std::string::npos) return -1;
  int col = 0;
  for (size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  return col;
}

// The default settings record, from the options layout.
kvtest::Bytes defaultOptions() {
  kvtest::Bytes b(119, 0);
  b[70] = 'A';
  const uint8_t common[10] = {0x04, 0x0F, 0x8E, 0x02, 0x1E, 0x05, 0x07, 0x07, 0x07, 0x07};
  const uint8_t paper[10] = {0x04, 0x0F, 0x8E, 0x02, 0xA0, 0x70, 0xF1, 0x07, 0x07, 0x07};
  for (int i = 0; i < 10; ++i) {
    b[75 + i] = common[i];
    b[85 + i] = paper[i];
    b[95 + i] = common[i];
  }
  b[105] = 'N';
  return b;
}

int centredColumn(const std::string& text) {
  return 1 + 78 / 2 - static_cast<int>(text.size()) / 2;
}

}  // namespace

TEST(KorvelanEndToEnd, FirstRunEditBbsNameSaveAndQuit) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path(), {kUtf8});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(kTitleText)) << t.row(22);
  EXPECT_EQ(columnOf(t.row(22), kTitleText), centredColumn(kTitleText));
  const std::string credit = "News manager for bulletin board SysOps";
  EXPECT_EQ(columnOf(t.row(23), credit), centredColumn(credit));
  EXPECT_EQ(columnOf(t.row(0), kVersionText), kVersionColumn);
  EXPECT_EQ(columnOf(t.row(24), kHelpHintText), kHelpHintColumn);
  // Colours as the terminal shows them: the title in bright white on blue,
  // File highlighted in yellow on red (tmux reports one SGR per change).
  std::vector<std::string> colours = t.capture(true);
  ASSERT_GE(colours.size(), 23u);
  size_t title = colours[22].find(std::string("\x1b[97m") + kTitleText);
  ASSERT_NE(title, std::string::npos) << colours[22];
  EXPECT_NE(colours[22].rfind("\x1b[44m", title), std::string::npos);
  EXPECT_NE(colours[1].find("\x1b[93m\x1b[41mFile"), std::string::npos) << colours[1];
  // The first run has written the defaults.
  EXPECT_EQ(kvtest::readFile("KORVELAN.OPT"), defaultOptions());

  t.sendKeys({"M-f"});
  ASSERT_TRUE(t.waitForText("Conference"));
  EXPECT_EQ(columnOf(t.row(4), "BBS"), 3);
  EXPECT_EQ(columnOf(t.row(5), "Conference"), 3);
  EXPECT_EQ(columnOf(t.row(6), "Colors"), 3);

  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("[BBS Configuration]"));
  EXPECT_EQ(columnOf(t.row(4), "[BBS Configuration]"), 7);
  t.sendText("the night owl");
  // Shown in mixed case while it is typed.
  ASSERT_TRUE(t.waitForText("The Night Owl")) << t.row(5);
  t.sendKeys({"C-j"});  // Ctrl-Enter completes the form
  ASSERT_TRUE(t.waitForTextGone("[BBS Configuration]"));

  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
  kvtest::Bytes opt = kvtest::readFile("KORVELAN.OPT");
  ASSERT_EQ(opt.size(), 119u);
  kvtest::Bytes want = defaultOptions();
  const std::string name = "The Night Owl";
  std::copy(name.begin(), name.end(), want.begin());
  EXPECT_EQ(opt, want);
}

TEST(KorvelanEndToEnd, EscOnTheBarEndsWithZero) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  TmuxSession t(kvtest::binPath("korvelan"), {"-BM", "/x", "-q"}, 80, 30, dir.path(), {kUtf8});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(kTitleText));
  EXPECT_EQ(columnOf(t.row(22), kTitleText), centredColumn(kTitleText));
  EXPECT_EQ(columnOf(t.row(29), kHelpHintText), kHelpHintColumn);
  t.sendKeys({"Escape"});
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_TRUE(t.waitForTextGone(kTitleText));
}

TEST(KorvelanEndToEnd, F1FindsTheHelpFileAlongPath) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  const std::string shipped = KV_SOURCE_DIR "/app/KORVELAN.HLP";
  ASSERT_EQ(mkdir("share", 0755), 0);
  kvtest::writeFile("share/KORVELAN.HLP", kvtest::readFile(shipped));
  HelpFile help;
  ASSERT_TRUE(help.load(shipped));
  auto file = help.find(1);  // the File item's category
  ASSERT_TRUE(file);
  const std::string first = help.page(*file).lines.at(0);
  const char* path = std::getenv("PATH");
  TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path(),
                {kUtf8, {"PATH", dir.file("share") + ":" + (path ? path : "")}});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(kTitleText));
  t.sendKeys({"F1"});
  ASSERT_TRUE(t.waitForText("[ Help ]"));
  EXPECT_EQ(columnOf(t.row(4), first), 9) << t.row(4);
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForTextGone("[ Help ]"));
  t.sendKeys({"Escape"});
  EXPECT_EQ(t.waitForExit(), 0);
}

TEST(KorvelanEndToEnd, NarrowTerminalIsRefused) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  struct Size {
    int cols, rows;
  };
  for (Size s : {Size{79, 25}, Size{80, 23}}) {
    SCOPED_TRACE(std::to_string(s.cols) + "x" + std::to_string(s.rows));
    kvtest::TempDir dir;
    TmuxSession t(kvtest::binPath("korvelan"), {}, s.cols, s.rows, dir.path(), {kUtf8});
    ASSERT_TRUE(t.started());
    EXPECT_EQ(t.waitForExit(), 1);
    std::string why = scr::sizeRefusal(s.cols, s.rows);
    ASSERT_FALSE(why.empty());
    EXPECT_TRUE(t.waitForText(why, 1000));
    // Refused before anything was read or written.
    EXPECT_FALSE(kvtest::fileExists("KORVELAN.OPT"));
  }
}

TEST(KorvelanEndToEnd, TerminalWithoutCursorAddressingIsRefused) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path(), {kUtf8, {"TERM", "dumb"}});
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.waitForExit(), 1);
  EXPECT_TRUE(t.waitForText("Korvelan needs a terminal with cursor addressing; TERM=dumb has none.", 1000));
  EXPECT_FALSE(kvtest::fileExists("KORVELAN.OPT"));
}

TEST(KorvelanEndToEnd, StandardInputNotATerminalIsRefused) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path(), {kUtf8}, "< /dev/null");
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.waitForExit(), 1);
  EXPECT_TRUE(t.waitForText("standard input", 1000));
  EXPECT_FALSE(kvtest::fileExists("KORVELAN.OPT"));
}

// The mouse on a real terminal at 80 x 24: a click on File opens it, one
// on BBS opens the form, a click in its SysOp Name field puts the cursor
// there; keys go on as ever. (tmux hands the report bytes on as typed.)
TEST(KorvelanEndToEnd, MouseClicksOpenMenusAndFormsAt80x24) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 24, dir.path(), {kUtf8, {"TERM", "xterm"}});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(kTitleText));
  t.sendText("\x1b[<0;3;2M\x1b[<0;3;2m");  // File, row 1 column 2
  ASSERT_TRUE(t.waitForText("Conference"));
  t.sendText("\x1b[<0;4;5M\x1b[<0;4;5m");  // BBS, row 4 column 3
  ASSERT_TRUE(t.waitForText("BBS Configuration"));
  t.sendText("\x1b[<0;20;7M");  // the SysOp Name field, row 6 column 19
  t.sendText("Ann");
  t.sendKeys({"C-j"});  // Ctrl-Enter completes the form
  ASSERT_TRUE(t.waitForText("Settings stored"));
  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForTextGone("BBS         "));
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
  kvtest::Bytes opt = kvtest::readFile(dir.file("KORVELAN.OPT"));
  ASSERT_GE(opt.size(), 44u);
  EXPECT_EQ(std::string(opt.begin() + 40, opt.begin() + 44), std::string("Ann\0", 4));
}

// A window grown after start is drawn at its new height at once, and shrunk
// back it is as it was.
TEST(KorvelanEndToEnd, GrownWindowIsRepaintedAtOnce) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  kvtest::TempDir dir;
  TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path(), {kUtf8});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(kTitleText));
  const std::vector<std::string> before = t.capture();
  // Polls the pane until `done` holds (the never-shown text only paces it).
  auto until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 250 && !done(); ++i) t.waitForText("\x01", 20);
    return done();
  };
  t.resize(80, 30);
  EXPECT_TRUE(until([&] { return columnOf(t.row(29), kHelpHintText) == kHelpHintColumn; })) << t.row(29);
  EXPECT_EQ(t.row(24), "\u2502" + std::string(78, ' ') + "\u2502");
  EXPECT_EQ(columnOf(t.row(22), kTitleText), centredColumn(kTitleText));
  t.resize(80, 25);
  EXPECT_TRUE(until([&] { return t.capture() == before; }));
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
}
