// Export and then View in a real terminal: the bulletin shown starts with
// the newest item, and Tab shows the plain copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/platform/keys.h"
#include "tests/export/export_fixture.h"
#include "tests/support/tmux_session.h"

namespace kvexport {
namespace {

class ViewEndToEnd : public ExportBoard {};

// The first screen row holding `text`, or -1.
int rowWith(const std::vector<std::string>& rows, const std::string& text) {
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
  return -1;
}

TEST_F(ViewEndToEnd, ExportThenViewShowsTheNewestItemAtTheTop) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  ASSERT_EQ(::mkdir("out", 0777), 0);
  std::strcpy(BoardOptions.Bbs_Name, "Harbour Lights BBS");
  // korvelan runs as a separate process and cannot see BoardOptions in this one, so the board name
  // has to be saved before the session starts.
  EXPECT_TRUE(WRITEOPTIONS());
  addConference(conference(3));
  // The items are stored oldest first; the bulletin must turn that round and lead with sequence 3.
  addItems({{3, 1, "Ferry timetable", {"Boats leave hourly."}},
            {3, 2, "New file area", {"Uploads welcome."}},
            {3, 3, "Harbour festival", {"Saturday at noon.", "Bring a lantern."}}});

  kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("View"));
  t.sendKeys({"x"});
  ASSERT_TRUE(t.waitForText("Conf    3"));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("News Export Select"));
  t.sendKeys({"F10"});
  // The selection screen must be gone before the next key, or the "v" could go to it instead of
  // the main screen.
  ASSERT_TRUE(t.waitForTextGone("News Export Select"));

  t.sendKeys({"v"});
  ASSERT_TRUE(t.waitForText("Conf    3"));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("out/NEWSA  rows 1-24 of"));
  std::vector<std::string> rows = t.capture();
  // Counting from row 0: board line, issuer line, time and date, a blank, the subject on row 4,
  // another blank, and the first text line on row 6.
  EXPECT_EQ(rowWith(rows, "Bulletin Board News from: Harbour Lights BBS"), 0);
  EXPECT_EQ(rowWith(rows, "Subject:  Harbour festival"), 4);
  EXPECT_EQ(rowWith(rows, "Saturday at noon."), 6);
  const int older = rowWith(rows, "Subject:  New file area");
  // The older item may lie below the rows on show, which gives -1; if it is visible, it must come
  // after the newest subject.
  EXPECT_TRUE(older == -1 || older > 4) << older;
  // The main screen is covered: its title line is gone.
  EXPECT_EQ(rowWith(rows, "Korvelan Bulletin Board System News Manager"), -1);

  t.sendKeys({"Tab"});
  ASSERT_TRUE(t.waitForText("out/NEWS  rows 1-24 of"));
  rows = t.capture();
  // The plain copy differs in colour codes but not in line positions, so the subject stays on row
  // 4.
  EXPECT_EQ(rowWith(rows, "Subject:  Harbour festival"), 4);

  t.sendKeys({"Escape"});
  ASSERT_TRUE(t.waitForText("Korvelan Bulletin Board System News Manager"));
  t.sendKeys({"M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
}

}  // namespace
}  // namespace kvexport
