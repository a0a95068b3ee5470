// F1 through the real start-up: the help window over the menus.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/korvelan.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace k = scr::key;

namespace {

// As in the file itself, each text carries its own page breaks and closing *E line; writeHelp()
// adds none.
struct Entry {
  uint16_t number;
  std::string name, text;
};

// Writes into the current directory, so a test creates its TempDir first and calls this before
// play(), since the file must be there when the program starts. Names are not cut here and have to
// end before the offset at byte 28.
void writeHelp(const std::vector<Entry>& entries) {
  std::string sig = "*I Korvelan\n";
  kvtest::Bytes out(sig.begin(), sig.end());
  // The first text follows the signature, all records and the end mark. With the four entries of
  // kHelp that is 12 + 32 * 5 = byte 172.
  uint32_t at = static_cast<uint32_t>(out.size() + 32 * (entries.size() + 1));
  std::string texts;
  for (const Entry& e : entries) {
    uint8_t rec[32] = {};
    rec[0] = static_cast<uint8_t>(e.number & 0xFF);
    rec[1] = static_cast<uint8_t>(e.number >> 8);
    for (size_t i = 0; i < e.name.size(); ++i) rec[2 + i] = e.name[i];
    uint32_t off = at + static_cast<uint32_t>(texts.size());
    for (int i = 0; i < 4; ++i) rec[28 + i] = (off >> (8 * i)) & 0xFF;
    out.insert(out.end(), rec, rec + 32);
    texts += e.text;
  }
  uint8_t end[32] = {};
  for (int i = 28; i < 32; ++i) end[i] = 0xFF;
  out.insert(out.end(), end, end + 32);
  out.insert(out.end(), texts.begin(), texts.end());
  kvtest::writeFile("KORVELAN.HLP", out);
}

// Before each step's keys go in, its check looks at the screen.
struct Step {
  // May be null for a step that only sends keys.
  std::function<void(scr::HeadlessBackend&)> check;
  std::vector<uint16_t> keys;
};

// Runs the whole program on a headless screen, taking one step at each idle call. A step's check
// therefore sees what the keys of the step before it did, and its own keys are judged by the next
// step. The last step's keys must end the program; the run passes only if it returns 0 and every
// step was used.
void play(const std::vector<Step>& steps, bool realBbs = false) {
  scr::HeadlessBackend backend;
  size_t next = 0;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (next >= steps.size()) return;
    const Step& s = steps[next++];
    if (s.check) s.check(b);
    for (uint16_t key : s.keys) b.addKey(key);
  });
  // Works on a copy of the menu's actions whose bbs entry does nothing, unless a test needs the
  // real BBS screen.
  MenuActions none = menuActions();
  if (!realBbs) none.bbs = [] {};
  EXPECT_EQ(RUNKORVELAN(backend, {}, &none), 0);
  EXPECT_EQ(next, steps.size());
}

// Inner row r of the help window starts at screen row 4, column 9.
std::string helpRow(const scr::HeadlessBackend& b, int r, size_t len) {
  return b.rowText(4 + r).substr(9, len);
}

// Tests rely on what is absent as well as on what is here: no entry is called Missing and none has
// number 2, so both lead to the "not found" message. The link "colors" differs in case from the
// entry "Colors" and must still reach it.
const std::vector<Entry> kHelp = {
    {1, "File", "File help\n*P\nsecond page\n*E\n"},
    {10, "BBS", "Board: see ^colors^ or ^Missing^\n*E\n"},
    {12, "Colors", "Colour help\n*E\n"},
    {103, "Date Format", "How dates look\n*E\n"},
};

}  // namespace

TEST(HelpViewer, WindowPagesAndHints) {
  kvtest::TempDir dir;
  writeHelp(kHelp);
  play({
      {nullptr, {k::F1}},
      {[](auto& b) {
         // Row 3, column 8 is the top left corner of the help window. It reads 0xD5 while help is
         // open and 0xCD on the main screen, which is how later checks tell that the window has
         // closed.
         EXPECT_EQ(b.charAt(3, 8), 0xD5);
         EXPECT_EQ(b.attrAt(3, 8), 0x70);
         EXPECT_EQ(b.rowText(3).substr(36, 8), "[ Help ]");
         EXPECT_EQ(helpRow(b, 0, 9), "File help");
         EXPECT_EQ(b.attrAt(4, 9), 0x70);
         EXPECT_EQ(b.attrAt(5, 9), 0x71);
         // The bottom border offers PgDn and PgUp only where there is a page that way, so the
         // first page lacks PgUp and the second, being the last, lacks PgDn.
         EXPECT_EQ(b.rowText(21).substr(65, 4), "PgDn");
         EXPECT_NE(b.rowText(21).substr(60, 4), "PgUp");
         EXPECT_EQ(b.attrAt(10, 72), 0x08);  // shadow
       },
       {k::PgDn}},
      {[](auto& b) {
         EXPECT_EQ(helpRow(b, 0, 11), "second page");
         EXPECT_EQ(b.rowText(21).substr(60, 4), "PgUp");
         EXPECT_NE(b.rowText(21).substr(65, 4), "PgDn");
       },
       {k::PgDn}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 11), "second page"); }, {k::PgUp}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 9), "File help"); }, {k::Esc}},
      // Closed: the main screen is back; Conference carries category 1 too.
      {[](auto& b) { EXPECT_EQ(b.charAt(3, 8), 0xCD); }, {k::Down, k::Down, k::F1}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 9), "File help"); }, {k::Esc, k::Esc, k::Esc}},
  });
}

TEST(HelpViewer, CrossReferencesAndMessages) {
  kvtest::TempDir dir;
  writeHelp(kHelp);
  play({
      {nullptr, {k::Down, k::F1}},  // BBS, category 10
      {[](auto& b) {
         EXPECT_EQ(helpRow(b, 0, 28), "Board: see colors or Missing");
         // The carets are not shown, so "colors" starts after the 11 characters of "Board: see ",
         // and "Missing" 6 + 4 columns later, at 21. Both are added to the window's first inner
         // column, 9.
         EXPECT_EQ(b.attrAt(4, 9 + 11), 0x4E);  // the highlighted link
         EXPECT_EQ(b.attrAt(4, 9 + 21), 0x07);  // the other link
       },
       {k::Enter}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 11), "Colour help"); }, {k::AltF1}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 10), "Board: see"); }, {k::Right, k::Enter}},
      {[](auto& b) {
         // A reference that leads nowhere gives a message in place of the page; the next key
         // brings back the page that held it.
         EXPECT_EQ(helpRow(b, 0, 34), "Help category not found:   Missing");
         EXPECT_EQ(helpRow(b, 1, 24), "Press a key to continue.");
         EXPECT_GE(b.beeps(), 1);
       },
       {k::Space}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 10), "Board: see"); },
       {k::Esc, k::Esc, k::Left, k::F1}},
      // Quit has category 0.
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 25), "No help category defined."); }, {k::Space}},
      {[](auto& b) { EXPECT_EQ(b.charAt(3, 8), 0xCD); }, {k::Right, k::Right, k::F1}},
      // Create's category 2 is not in the file.
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 28), "Help category not found:   2"); },
       {k::Space, k::Esc}},
  });
}

// No help file is written here. Row 3 would show the top border of a help window, so an unchanged
// row means that none was opened.
TEST(HelpViewer, WithoutAHelpFileF1IsAnOrdinaryKey) {
  kvtest::TempDir dir;
  std::string before;
  play({
      {[&](auto& b) { before = b.rowText(3); }, {k::F1}},
      {[&](auto& b) { EXPECT_EQ(b.rowText(3), before); }, {k::Esc}},
  });
}

TEST(HelpViewer, DateFormatFieldAndItsListShowTheirCategory) {
  kvtest::TempDir dir;
  writeHelp(kHelp);
  // Shared by both checks: F1 must give category 103 from the open list as well as from the field
  // it belongs to.
  auto dateHelp = [](scr::HeadlessBackend& b) { EXPECT_EQ(helpRow(b, 0, 14), "How dates look"); };
  play({{nullptr, {k::AltF, k::Enter, k::Tab, k::Tab}},  // BBS screen, Codes list
        {nullptr, {k::Esc, k::Tab, k::Tab, k::Tab}},     // on to the Date Format list
        {[](auto& b) { EXPECT_EQ(b.rowText(15).substr(12, 11), "3 - 12/3/88"); }, {k::F1}},
        {dateHelp, {k::Esc, k::Esc, k::F1}},  // back in the list; Esc to the field
        {dateHelp, {k::Esc, k::Esc, k::Esc, k::Esc}}},
       true);
}

TEST(HelpViewer, FileGoneOrWithoutSignatureSaysSoOnEveryF1) {
  struct Case {
    const char* name;
    std::function<void()> spoil;  // done once the program has started
    std::string message;          // the full name is appended when empty
  };
  // The file has to be spoiled while the program runs. Were it gone before the start, F1 would be
  // an ordinary key and no message would appear.
  const Case cases[] = {
      {"removed after start", [] { std::remove("KORVELAN.HLP"); }, ""},
      {"first line without *I", [] { kvtest::writeFile("KORVELAN.HLP", "I*\n"); },
       "Help category not found:   1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    writeHelp(kHelp);
    // Built after the TempDir exists, because the message shows the full path of the help file in
    // the current directory.
    const std::string want =
        c.message.empty() ? "Help file not found:    " +
                                  (std::filesystem::current_path() / "KORVELAN.HLP").string() : c.message;
    auto shows = [&](scr::HeadlessBackend& b) {
      EXPECT_EQ(helpRow(b, 0, want.size()), want);
      EXPECT_EQ(helpRow(b, 1, 24), "Press a key to continue.");
    };
    // Lives outside the steps so that the second failure can be compared with the count noted at
    // the first.
    int beeps = 0;
    play({{[&](auto&) { c.spoil(); }, {k::F1}},
          {[&](auto& b) {
             shows(b);
             beeps = b.beeps();
           },
           {k::Space, k::Down, k::F1}},  // again, on BBS
          {[&](auto& b) {
             // Without a signature no category is found, so the message names the one asked for,
             // now 10 for BBS. For a removed file the message is the same whatever the category.
             if (!c.message.empty()) {
               EXPECT_EQ(helpRow(b, 0, 30), "Help category not found:   10 ");
             } else {
               shows(b);
             }
             // A higher count shows that the second F1 failed anew and that this is not the first
             // message still standing.
             EXPECT_GT(b.beeps(), beeps);
           },
           {k::Space, k::Esc, k::Esc}}});
  }
}

TEST(HelpViewer, AltF1GoesBackNoFurtherThanTheHistoryHolds) {
  kvtest::TempDir dir;
  const int kPages = 18;  // more than the 16 start positions kept
  std::string text;
  // Each page ends in *P, and the last *P stands right before *E, which adds no empty page: the
  // pages are 0 to 17.
  for (int i = 0; i < kPages; ++i) text += "page " + std::to_string(i) + "\n*P\n";
  writeHelp({{1, "File", text + "*E\n"}});
  auto on = [](int page) {
    return [page](scr::HeadlessBackend& b) {
      // The blank after the number keeps "page 1" from matching "page 10".
      std::string want = "page " + std::to_string(page) + " ";
      EXPECT_EQ(helpRow(b, 0, want.size()), want);
    };
  };
  std::vector<Step> steps = {{nullptr, {k::F1}}};
  for (int i = 0; i < kPages - 1; ++i) steps.push_back({on(i), {k::PgDn}});
  // Back through the kept pages, one per Alt-F1: the last shown first.
  const int oldestKept = kPages - 16;
  // The 16 kept positions include the page being shown: at page 17 they are pages 2 to 17, so 15
  // presses of Alt-F1 lead back to page 2 and one more changes nothing.
  for (int i = kPages - 1; i > oldestKept; --i) steps.push_back({on(i), {k::AltF1}});
  steps.push_back({on(oldestKept), {k::AltF1}});  // nothing older is kept
  steps.push_back({on(oldestKept), {k::Esc, k::Esc}});
  play(steps);
}

TEST(HelpViewer, HighlightSkipsReferencesTheWindowCannotShow) {
  struct Case {
    const char* name;
    std::string hidden;  // the rest of the page after a visible ^Colors^
  };
  std::string rows;
  // Together with the line that holds ^Colors^ these 16 rows fill the window's 17, so ^Missing^
  // lands on the first row below it. In the next case 62 x fill the width in the same way.
  for (int i = 1; i < 17; ++i) rows += "row " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"below the last row", rows + "^Missing^\n"},
      {"past the right edge", std::string(62, 'x') + "^Missing^\n"},
      {"an empty one", "open caret ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    writeHelp({{1, "File", "see ^Colors^\n" + c.hidden + "*E\n"}, {12, "Colors", "Colour help\n*E\n"}});
    // Down must leave the highlight on Colors, the only reference in view. Had it moved to the
    // hidden one, Enter would not show the colour help.
    play({{nullptr, {k::F1, k::Down, k::Enter}},
          {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 11), "Colour help"); }, {k::Esc, k::Esc}}});
  }
}

// F1 in the help window shows the help's own keys in that window.
TEST(HelpViewer, F1InsideTheHelpWindowShowsItsKeys) {
  kvtest::TempDir dir;
  std::vector<Entry> help = kHelp;
  // Category 9 is what F1 asks for while the help window is open. It joins the same history as
  // other pages, so Alt-F1 leads back to the File text.
  help.push_back({9, "Help keys", "Tab: the next reference\n*E\n"});
  writeHelp(help);
  play({{nullptr, {k::F1, k::F1}},
        {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 23), "Tab: the next reference"); }, {k::AltF1}},
        {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 10), "File help "); }, {k::Esc}},
        // One Esc closed it: no second window was opened over the first.
        {[](auto& b) { EXPECT_EQ(b.charAt(3, 8), 0xCD); }, {k::Esc, k::Esc}}});
}

// The wheel turns the help's pages, as PgDn and PgUp.
TEST(HelpViewer, TheWheelTurnsThePages) {
  kvtest::TempDir dir;
  writeHelp(kHelp);
  // The second WheelDown comes on the last page and must do nothing, so that one WheelUp is enough
  // to reach the first page again.
  play({
      {nullptr, {k::F1, k::WheelDown}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 11), "second page"); }, {k::WheelDown, k::WheelUp}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 10), "File help "); }, {k::Esc, k::Esc}},
  });
}

// Tab and Shift-Tab move the highlight between references, as Down and Up.
TEST(HelpViewer, TabAndShiftTabMoveBetweenReferences) {
  kvtest::TempDir dir;
  writeHelp(kHelp);
  // The last two Tabs start on "colors", go to "Missing" and wrap round to "colors", so Enter
  // shows the colour help and not the message.
  play({
      {nullptr, {k::Down, k::F1, k::Tab}},
      {[](auto& b) {
         EXPECT_EQ(b.attrAt(4, 9 + 11), 0x07);
         EXPECT_EQ(b.attrAt(4, 9 + 21), 0x4E);
       },
       {k::ShiftTab}},
      {[](auto& b) { EXPECT_EQ(b.attrAt(4, 9 + 11), 0x4E); }, {k::Tab, k::Tab, k::Enter}},
      {[](auto& b) { EXPECT_EQ(helpRow(b, 0, 11), "Colour help"); }, {k::Esc, k::Esc, k::Esc}},
  });
}
