// Every screen of the real korvelan on a terminal, in one walk: at 80x25
// each screen, colours included, is compared cell for cell with the one
// kept under tests/app/screens/ (KV_WRITE_SCREENS=1 writes them instead);
// at 80x24 each screen must show all of what the operator needs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/export/export_fixture.h"
#include "tests/support/tmux_session.h"

namespace kvexport {
namespace {

struct Step {
  const char* name;                 // file name of the kept screen
  std::vector<std::string> keys;    // tmux key names sent first
  std::vector<std::string> shown;   // texts that must be on the screen
  bool action = false;  // after an action: the bottom row tells what was done
};

// The walk: every menu, form, list, window and box a session meets.
const std::vector<Step>& walk() {
  static const std::vector<Step> steps = {
      {"01-main", {}, {"Version 1.09", "F1 - Help", "News manager for bulletin board SysOps"}},
      {"02-help", {"F1"}, {"Help"}},
      {"03-file-menu", {"Escape", "M-f"}, {"BBS", "Conference", "Colors"}},
      {"04-bbs-form", {"Enter"}, {"BBS Configuration", "Date Format", "Web Pages"}},
      {"05-conf-form", {"Escape", "Down", "Enter"}, {"Conference Configuration", "F10 Save", "ASCII Name"}},
      {"06-colors-menu", {"Escape", "Down", "Enter"}, {"Simple", "Printer paper", "Header"}},
      {"07-simple-menu", {"Enter"}, {"Text Color", "Seperator"}},
      {"08-colour-chooser", {"Enter"}, {}},
      {"09-paper-menu", {"Escape", "Escape", "Down", "Enter"}, {"Text Color 1", "Edges"}},
      {"10-header-menu", {"Escape", "Down", "Enter"}, {"News Title", "Seperator"}},
      {"11-create-pick", {"Escape", "Escape", "Escape", "Right", "Enter"}, {"Conf    3"}},
      {"12-edit-pick", {"Escape", "Right", "Enter"}, {"Conf    3"}},
      {"13-edit-list", {"Enter"}, {"Ferry timetable", "Harbour festival"}},
      {"14-edit-title", {"Enter"}, {"Title for news: Ferry timetable"}},
      {"15-edit-editor", {"Enter"}, {"Boats leave hourly.", "Ins"}},
      {"16-edit-stored", {"C-k", "C-q"}, {"Item 1 stored in conference 3"}, true},
      {"17-export-pick", {"Right", "Enter"}, {"Conf    3"}},
      {"18-export-select", {"Enter"}, {"News Export Select", "Harbour festival"}},
      {"19-exported", {"F10"}, {"2 items \xE2\x86\x92 out/NEWSA, NEWS"}, true},
      {"20-view", {"Right", "Enter", "Enter"}, {"Bulletin Board News from", "rows 1-"}},
      {"21-view-plain", {"Tab"}, {"out/NEWS  rows 1-"}},
      {"22-create-title", {"Escape", "Left", "Left", "Left", "Enter", "Enter"}, {"Title for news:"}},
      {"23-create-editor", {"N", "e", "w", "Enter"}, {"Ins", "Esc Abandon"}},
  };
  return steps;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

// The clock's time and date (the colour samples show the current ones) as
// fixed marks, so that a kept screen stays true on another day.
std::string withoutClock(const std::string& screen) {
  static const std::regex time("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9]");
  static const std::regex date(
      "(January|February|March|April|May|June|July|August|September|October|November|December)"
      " [0-9]+, [0-9]{4}");
  return std::regex_replace(std::regex_replace(screen, time, "hh:mm:ss.cc"), date, "Month d, yyyy");
}

std::string keptScreen(const std::string& name) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/tests/app/screens/80x25/" + name + ".txt",
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What this issue changes on purpose in screens kept from before it: the
// Simple sample in the bulletin's words.
struct Change {
  const char* screen;
  const char* from;
  const char* to;
};
const Change kChanges[] = {
    {"06-colors-menu", "your Sysop: ", "your SysOp: "},
    {"06-colors-menu", "mAt \x1b", "mat \x1b"},
    {"06-colors-menu", "mat \x1b[32m\x1b[40mMonth", "mon \x1b[32m\x1b[40mMonth"},
    {"07-simple-menu", "your Sysop: ", "your SysOp: "},
    {"07-simple-menu", "mAt \x1b", "mat \x1b"},
    {"07-simple-menu", "mat \x1b[32m\x1b[40mMonth", "mon \x1b[32m\x1b[40mMonth"},
};

// Rows whose new look the issue asks for and headless tests check: Edit's
// list, wider now, with each item's number and date.
struct Rows {
  const char* screen;
  int first, last;
};
const Rows kRedrawn[] = {{"13-edit-list", 5, 14}};
// (tmux writes a row's colours from where the row above left them: the row
// after the redrawn ones is compared by its text alone.)

std::string withoutRedrawn(const std::string& name, const std::string& screen) {
  std::vector<std::string> rows;
  std::stringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  static const std::regex colours("\x1b\\[[0-9;]*m");
  for (const Rows& r : kRedrawn) {
    if (name != r.screen) continue;
    for (int i = r.first; i <= r.last && i < static_cast<int>(rows.size()); ++i) rows[i] = "(redrawn)";
    if (r.last + 1 < static_cast<int>(rows.size()))
      rows[r.last + 1] = std::regex_replace(rows[r.last + 1], colours, "");
  }
  return joined(rows);
}

std::string changedOnPurpose(const std::string& name, std::string screen) {
  for (const Change& c : kChanges) {
    if (name != c.screen) continue;
    const size_t at = screen.find(c.from);
    EXPECT_NE(at, std::string::npos) << name << ": " << c.from;
    if (at != std::string::npos) screen.replace(at, std::strlen(c.from), c.to);
  }
  return screen;
}

void keepScreen(const std::string& name, const std::string& text) {
  std::ofstream out(std::string(KV_SOURCE_DIR) + "/tests/app/screens/80x25/" + name + ".txt",
                    std::ios::binary);
  out << text;
}

class ScreensEndToEnd : public ExportBoard, public ::testing::WithParamInterface<int> {
 protected:
  void board() {
    ASSERT_EQ(::mkdir("out", 0777), 0);
    std::strcpy(BoardOptions.Bbs_Name, "Harbour Lights BBS");
    EXPECT_TRUE(WRITEOPTIONS());
    addConference(conference(3));
    addItems({{3, 1, "Ferry timetable", {"Boats leave hourly."}},
              {3, 2, "Harbour festival", {"Saturday at noon.", "Bring a lantern."}}});
  }
};

// Waits (up to some seconds) until the screen is no longer `before`.
void changed(const kvtest::TmuxSession& t, const std::vector<std::string>& before) {
  for (int i = 0; i < 125 && t.capture(true) == before; ++i) t.waitForText("\x01never\x01", 40);
}

// A screen has settled when two captures a moment apart agree.
std::vector<std::string> settled(const kvtest::TmuxSession& t) {
  std::vector<std::string> last = t.capture(true);
  for (int i = 0; i < 50; ++i) {
    t.waitForText("\x01never\x01", 40);
    std::vector<std::string> now = t.capture(true);
    if (now == last) return now;
    last = now;
  }
  return last;
}

TEST_P(ScreensEndToEnd, EveryScreen) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  board();
  const int rows = GetParam();
  const bool write = std::getenv("KV_WRITE_SCREENS") != nullptr;
  kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, rows, dir.path());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("Version 1.09"));
  for (const Step& s : walk()) {
    SCOPED_TRACE(s.name);
    // One key at a time: an Esc and the key after it in one read would be
    // an Alt key.
    for (const std::string& key : s.keys) {
      const std::vector<std::string> before = t.capture(true);
      t.sendKeys({key});
      // The program tells a lone Esc from the start of a key's sequence only
      // after a pause; a key sent before it took the Esc would make one Alt
      // key of both. Every Esc of the walk changes the screen.
      if (key == "Escape") changed(t, before);
      settled(t);
    }
    for (const std::string& text : s.shown) EXPECT_TRUE(t.waitForText(text)) << text << "\n" << joined(t.capture());
    const std::vector<std::string> screen = settled(t);
    EXPECT_EQ(static_cast<int>(t.capture().size()), rows);
    if (rows == 25) {
      std::vector<std::string> compared = screen;
      if (s.action) compared.pop_back();
      const std::string text = withoutClock(joined(compared));
      if (write) keepScreen(s.name, text);
      else
        EXPECT_EQ(withoutRedrawn(s.name, text),
                  withoutRedrawn(s.name, changedOnPurpose(s.name, keptScreen(s.name))));
    }
  }
  t.sendKeys({"Escape", "Escape", "Escape", "M-x"});
  EXPECT_EQ(t.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensEndToEnd, ::testing::Values(25, 24));

}  // namespace
}  // namespace kvexport
