// The board settings screen driven with scripted keys.
#include "settings/bbs_screen.h"

#include <gtest/gtest.h>

#include "screen/core/screen.h"
#include "screen/core/status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "settings/options.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace k = scr::key;
using kvtest::Bytes;

namespace {

uint16_t ch(char c) { return k::forChar(static_cast<uint8_t>(c)); }

// Gives one key per byte, so a script can type a whole field.
std::vector<uint16_t> text(const std::string& s) {
  std::vector<uint16_t> keys;
  for (char c : s) keys.push_back(ch(c));
  return keys;
}

// Lets key scripts be chained with +. The left side is taken by value, so shared scripts such as
// toCodes are extended in a copy and stay as they are.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A started screen over a headless backend, with the settings read from
// the (fresh) current directory.
class BbsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    READOPTIONS();
    ASSERT_EQ(scr::start(backend), 0);
  }
  void TearDown() override { scr::end(); }

  // The keys go in first because BBSCONFIG returns only when the form is left. A script must
  // therefore end with the key that leaves the form; keys still pending mean that it was left too
  // early.
  void run(const std::vector<uint16_t>& keys) {
    for (uint16_t key : keys) backend.addKey(key);
    BBSCONFIG();
    EXPECT_EQ(backend.pendingKeys(), 0u);
  }

  // Reads the raw bytes instead of calling READOPTIONS, so that the tests can check the file by
  // offset.
  Bytes optionsFile() const { return kvtest::readFile("KORVELAN.OPT"); }

  // Built with the fixture, before SetUp runs, so READOPTIONS already works in the fresh
  // directory.
  kvtest::TempDir dir;
  scr::HeadlessBackend backend;
};

// From the BBS Name field to the Codes field; its list opens.
const std::vector<uint16_t> toCodes = {k::Tab, k::Tab};
// Through the Codes list (left with Esc) to the Date Format field.
const std::vector<uint16_t> toDate = {k::Tab, k::Tab, k::Esc, k::Tab, k::Tab, k::Tab};

}  // namespace

TEST_F(BbsScreen, WindowTitleLabelsAndFieldsAtTheirCells) {
  std::string bbs = "The Board";
  // Copies the closing NUL as well, so nothing of an earlier name can show behind the new one.
  std::memcpy(BoardOptions.Bbs_Name, bbs.c_str(), bbs.size() + 1);
  bool looked = false;
  // Runs inside BBSCONFIG while the form waits for a key. The flag keeps the checks to one pass,
  // and the Esc at the end lets the form return.
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (looked) return;
    looked = true;
    EXPECT_EQ(b.rowText(4).substr(7, 19), "[BBS Configuration]");
    EXPECT_EQ(b.attrAt(4, 7), 0x71);
    EXPECT_EQ(b.attrAt(8, 50), 0x1F);
    EXPECT_EQ(b.rowText(5).substr(7, 12), "BBS Name....");
    EXPECT_EQ(b.attrAt(5, 7), 0x1E);
    EXPECT_EQ(b.rowText(5).substr(19, 9), "The Board");
    EXPECT_EQ(b.attrAt(5, 19), 0x70);  // the field with the cursor
    EXPECT_EQ(b.rowText(6).substr(7, 12), "SysOp Name..");
    EXPECT_EQ(b.rowText(7).substr(7, 12), "Codes.......");
    EXPECT_EQ(b.rowText(7)[19], 'A');
    EXPECT_EQ(b.attrAt(7, 19), 0x17);
    EXPECT_EQ(b.rowText(7).substr(21, 10), "Send More.");
    EXPECT_EQ(b.rowText(7)[31], 'N');
    EXPECT_EQ(b.rowText(7).substr(33, 10), "More Code.");
    EXPECT_EQ(b.rowText(8).substr(7, 12), "Date Format.");
    EXPECT_EQ(b.rowText(8)[19], '0');
    EXPECT_EQ(b.rowText(8).substr(22, 12), "Time Format.");
    EXPECT_EQ(b.rowText(8)[34], '0');
    EXPECT_EQ(b.rowText(8).substr(37, 10), "Web Pages.");
    EXPECT_EQ(b.attrAt(8, 37), 0x1E);
    EXPECT_EQ(b.rowText(8)[47], 'N');
    EXPECT_EQ(b.attrAt(8, 47), 0x17);
    // Shadow right of the window.
    EXPECT_EQ(b.attrAt(5, 61), 0x08);
    b.addKey(k::Esc);
  });
  BBSCONFIG();
  EXPECT_TRUE(looked);
  // Closed again: the cells under it are back.
  EXPECT_EQ(scr::screen().at(4, 7).ch, ' ');
  // This cell held the shadow's 0x08 while the window was open, so 0x07 shows that the shadow is
  // taken away too.
  EXPECT_EQ(scr::screen().at(5, 61).attr, 0x07);
}

// Each case patches its expected bytes into a copy of the file as it was before the run and
// compares all 119 bytes, so a change to any other setting fails as well.
TEST_F(BbsScreen, CompletedFormStoresAndWritesOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int offset;       // first byte of the stored value
    std::string want; // its bytes, NUL included where it ends a text
  };
  // Names are capitalised on the way in, also after an apostrophe: "o'neil" becomes "O'Neil". Of
  // the 31 letters typed for the SysOp 29 are kept, filling bytes 40 to 68 with the NUL in 69,
  // just before the Codes letter in 70. The formats are two-byte numbers, low byte first, so 3 is
  // "\3\0". Strings holding a NUL are given with their length, since the plain literal would end
  // at it.
  const Case cases[] = {
      {"mixed-case name without trailing blanks", text("sysop jones") + std::vector{k::CtrlEnter},
       0, std::string("Sysop Jones\0", 12)},
      {"SysOp name", std::vector{k::Tab} + text("o'neil bbs") + std::vector{k::CtrlEnter}, 40,
       std::string("O'Neil Bbs\0", 11)},
      {"longest SysOp name keeps its NUL in byte 69",
       std::vector{k::Tab} + text(std::string(31, 'z')) + std::vector{k::CtrlEnter}, 40,
       "Z" + std::string(28, 'z') + std::string(1, '\0')},
      {"Wildcat from the list", toCodes + std::vector{k::Down, k::Down, k::Enter, k::CtrlEnter},
       70, "W"},
      // Their entries begin with P and C; the letters stored are R and S.
      {"Pipe codes from the list",
       toCodes + std::vector{k::Down, k::Down, k::Down, k::Enter, k::CtrlEnter}, 70, "R"},
      {"Ctrl-A codes from the list (End)", toCodes + std::vector{k::End, k::Enter, k::CtrlEnter},
       70, "S"},
      {"s typed after Esc in the list", toCodes + std::vector{k::Esc, ch('s'), k::CtrlEnter}, 70,
       "S"},
      {"p typed after Esc in the list, x ignored",
       toCodes + std::vector{k::Esc, ch('x'), ch('p'), k::CtrlEnter}, 70, "P"},
      {"Send More E", toCodes + std::vector{k::Esc, k::Tab, ch('e'), k::CtrlEnter}, 105, "E"},
      {"Send More ignores other letters",
       toCodes + std::vector{k::Esc, k::Tab, ch('q'), k::CtrlEnter}, 105, "N"},
      {"emptied Send More keeps its setting",
       toCodes + std::vector{k::Esc, k::Tab, k::Del, k::CtrlEnter}, 105, "N"},
      {"More Code as typed",
       toCodes + std::vector{k::Esc, k::Tab, k::Tab} + text("@more@ x") +
           std::vector{k::CtrlEnter},
       106, std::string("@more@ x\0", 9)},
      {"Date format 3", toDate + std::vector{k::Down, k::Down, k::Down, k::Enter, k::Esc,
                                             k::CtrlEnter},
       71, std::string("\3\0", 2)},
      // The Tab pushed after the choice moves on to Web Pages; Tab in that
      // last field completes the form.
      {"Time format 5 (End)", toDate + std::vector{k::Esc, k::Tab, k::End, k::Enter, k::Tab}, 73,
       std::string("\5\0", 2)},
      {"digit typed after Esc in the date list is not stored",
       toDate + std::vector{k::Esc, ch('4'), k::CtrlEnter}, 71, std::string("\0\0", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back what the case before has stored; `before` is read after this so that it belongs to
    // the present case.
    DEFAULTOPTIONS();
    Bytes before = optionsFile();
    ASSERT_EQ(before.size(), 119u);
    run(c.keys);
    Bytes after = optionsFile();
    ASSERT_EQ(after.size(), 119u);
    Bytes want = before;
    for (size_t i = 0; i < c.want.size(); ++i) want[c.offset + i] = static_cast<uint8_t>(c.want[i]);
    EXPECT_EQ(after, want);
    // Completing the form must leave the record in memory and the file byte for byte the same.
    EXPECT_EQ(0, std::memcmp(&BoardOptions, after.data(), 119));
  }
}

TEST_F(BbsScreen, DateFormatChosenThenEscOnTheFormStaysInMemoryOnly) {
  Bytes before = optionsFile();
  // Date list: "3 - 12/3/88"; the cursor moves on into the time list, which
  // is left with Esc, then Esc leaves the form.
  bool sawList = false;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (sawList) return;
    sawList = true;
    EXPECT_EQ(b.rowText(12).substr(12, 20), "0 - December 3, 1988");
    EXPECT_EQ(b.rowText(15).substr(12, 11), "3 - 12/3/88");
    EXPECT_EQ(b.attrAt(12, 12), 0x4E);
    // Three Downs lead from entry 0 on row 12 to entry 3 on row 15, and Enter takes it. The first
    // Esc then closes the time list, the second the form.
    b.addKeys({k::Down, k::Down, k::Down, k::Enter, k::Esc, k::Esc});
  });
  for (uint16_t key : toDate) backend.addKey(key);
  BBSCONFIG();
  EXPECT_TRUE(sawList);
  EXPECT_EQ(optionsFile(), before);
  // The list puts its choice into BoardOptions at once, and leaving the form with Esc does not
  // take it back.
  EXPECT_EQ(BoardOptions.Date_Fmt, 3);
  // Written with the next save of any kind.
  EXPECT_TRUE(WRITEOPTIONS());
  // Byte 71 is the low byte of Date_Fmt. The write takes the whole record, so the choice left in
  // memory goes out with it.
  EXPECT_EQ(optionsFile()[71], 3);
}

// Here the dialect list is used, and its choice, unlike one from the date list, does not outlive
// Esc on the form. The Down and Enter pick PCBoard, the cursor moves on, and the y goes to Send
// More.
TEST_F(BbsScreen, EscOnTheFormChangesNothing) {
  BoardOptionsT was = BoardOptions;
  Bytes before = optionsFile();
  run(text("new name") + std::vector{k::Tab} + text("someone") +
      std::vector{k::Tab, k::Down, k::Enter, ch('y'), k::Esc});
  EXPECT_EQ(optionsFile(), before);
  EXPECT_EQ(0, std::memcmp(&was, &BoardOptions, sizeof was));
}

TEST_F(BbsScreen, ListChoicePassesTheCursorOnTheWayItCame) {
  // Shift-Tab from Time Format into Date Format: after the choice the cursor
  // goes back to More Code, where the typed text lands.
  run(toDate + std::vector{k::Esc, k::Tab, k::Esc, k::ShiftTab, k::Down, k::Enter} +
      text("back") + std::vector{k::CtrlEnter});
  EXPECT_STREQ(BoardOptions.More_Code, "back");
  EXPECT_EQ(BoardOptions.Date_Fmt, 1);
  Bytes file = optionsFile();
  ASSERT_EQ(file.size(), 119u);
  EXPECT_EQ(file[71], 1);
  // More_Code starts at byte 106, and the string made from that address ends at the NUL stored
  // behind the text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[106])), "back");
}

TEST_F(BbsScreen, ListsStartOnTheCurrentSetting) {
  struct Case {
    char codes;
    int16_t date;
    int codesRow, dateRow;  // screen rows of the highlighted entries
  };
  // Entries start on row 12, so 'W', the third, is on 14 and date format 5 on 17. A letter or
  // number that no entry stands for, such as '?' or 99, starts the list on its first entry.
  const Case cases[] = {{'A', 0, 12, 12}, {'P', 2, 13, 14}, {'W', 5, 14, 17}, {'?', 99, 12, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    DEFAULTOPTIONS();
    BoardOptions.Codes = c.codes;
    BoardOptions.Date_Fmt = c.date;
    // Counts the pauses for a key: the first comes with the Codes list open, the second with the
    // date list.
    int idle = 0;
    backend.setIdle([&](scr::HeadlessBackend& b) {
      ++idle;
      if (idle == 1) {
        EXPECT_EQ(b.attrAt(c.codesRow, 22), 0x4E);
        // Esc closes the Codes list but stays in its field; the Tabs then pass Send More and More
        // Code to reach Date Format.
        b.addKeys({k::Esc, k::Tab, k::Tab, k::Tab});
      } else if (idle == 2) {
        EXPECT_EQ(b.attrAt(c.dateRow, 12), 0x4E);
        b.addKeys({k::Esc, k::Esc});
      }
    });
    run(toCodes);
    // Exactly two pauses: fewer would mean that a list did not open and its checks were skipped.
    EXPECT_EQ(idle, 2);
  }
}

TEST_F(BbsScreen, DamagedOptionsFileStillEditsAndSavesWhole) {
  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes unterminated(119, 'Q');
  // The high byte stays 'Q', which is 0x51, so the two bytes read low byte first give 0x5140.
  unterminated[71] = 0x40;  // Date_Fmt 0x5140: no list offers it
  const Case cases[] = {{"empty", {}}, {"ten bytes", Bytes(10, 'a')}, {"no NULs", unterminated},
                        {"too long", Bytes(500, 0x1A)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::writeFile("KORVELAN.OPT", c.file);
    READOPTIONS();
    // Taken after READOPTIONS, so the checks compare with what reading made of the damaged file,
    // not with its raw bytes.
    BoardOptionsT was = BoardOptions;
    // Look at every field, leave every list with Esc, complete at the end.
    run(std::vector{k::Tab, k::Tab, k::Esc, k::Tab, k::Tab, k::Tab, k::Esc, k::Tab, k::Esc,
                    k::CtrlEnter});
    Bytes after = optionsFile();
    // Saving writes the full record, whether the file was shorter or longer before.
    ASSERT_EQ(after.size(), 119u);
    EXPECT_EQ(0, std::memcmp(&BoardOptions, after.data(), 119));
    // No list choice was made, so even a value that no list offers must come through the walk
    // unchanged.
    EXPECT_EQ(BoardOptions.Date_Fmt, was.Date_Fmt);
    EXPECT_EQ(BoardOptions.Codes, was.Codes);
    EXPECT_EQ(0, std::memcmp(BoardOptions.Paper_Clr, was.Paper_Clr, 10));
  }
}

TEST_F(BbsScreen, ListsAtTheirWindowsWithTheirEntries) {
  // The four numbers are the border rows and columns. The entries lie between them, so bottom is
  // top + entries + 1: 11 + 5 + 1 = 17 for the dialects and 11 + 6 + 1 = 18 for the formats.
  struct ListCase {
    const char* name;
    std::vector<uint16_t> keys;  // from the BBS Name field into the list
    int top, left, bottom, right;
    std::vector<std::string> entries;
  };
  const ListCase cases[] = {
      {"dialect", toCodes, 11, 20, 17, 37,
       {"ANSI", "PCBoard", "Wildcat", "Pipe codes", "Ctrl-A codes"}},
      {"date", toDate, 11, 10, 18, 32,
       {"0 - December 3, 1988", "1 - 3 Dec 88", "2 - 12-3-88", "3 - 12/3/88", "4 - 3/12/88",
        "5 - 12/03/88"}},
      {"time", toDate + std::vector{k::Esc, k::Tab}, 11, 10, 18, 28,
       {"0 - 16:30:57.89", "1 - 16:30:57", "2 - 4:30 PM", "3 - 4:30p", "4 - 4:30",
        "5 - 04:30"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool looked = false;
    backend.setIdle([&](scr::HeadlessBackend& b) {
      if (looked) return;
      looked = true;
      EXPECT_EQ(b.charAt(c.top, c.left), 0xD5);
      EXPECT_EQ(b.charAt(c.top, c.right), 0xB8);
      EXPECT_EQ(b.charAt(c.bottom, c.left), 0xD4);
      EXPECT_EQ(b.charAt(c.bottom, c.right), 0xBE);
      EXPECT_EQ(b.attrAt(c.top, c.left), 0x71);
      // Shadow right of the list and under it.
      EXPECT_EQ(b.attrAt(c.top + 1, c.right + 1), 0x08);
      EXPECT_EQ(b.attrAt(c.bottom + 1, c.left + 2), 0x08);
      for (size_t i = 0; i < c.entries.size(); ++i) {
        // The first entry is on the row under the top border, and its text starts two columns
        // right of the left border.
        const int row = c.top + 1 + static_cast<int>(i);
        const std::string& e = c.entries[i];
        EXPECT_EQ(b.rowText(row).substr(c.left + 2, e.size()), e) << i;
        // The first entry has the highlight, the others the window colour.
        EXPECT_EQ(b.attrAt(row, c.left + 2), i == 0 ? 0x4E : 0x17) << i;
      }
      b.addKeys({k::Esc, k::Esc});
    });
    // The defaults select the first entry of each list, which the highlight check above relies on.
    DEFAULTOPTIONS();
    run(c.keys);
    EXPECT_TRUE(looked);
  }
}

TEST_F(BbsScreen, DialectListStartsOnTheBoardsDialect) {
  // In the order of the entries, by the letter each one stores: Pipe codes is R and Ctrl-A codes
  // is S.
  const char letters[] = "APWRS";
  for (int entry = 0; entry < 5; ++entry) {
    SCOPED_TRACE(letters[entry]);
    DEFAULTOPTIONS();
    BoardOptions.Codes = letters[entry];
    // Stays -1 if no entry has the highlight colour, which then fails against `entry`.
    int highlighted = -1;
    backend.setIdle([&](scr::HeadlessBackend& b) {
      if (highlighted >= 0) return;
      for (int i = 0; i < 5; ++i)
        if (b.attrAt(12 + i, 22) == 0x4E) highlighted = i;
      b.addKeys({k::Esc, k::Esc});
    });
    run(toCodes);
    EXPECT_EQ(highlighted, entry);
    // Drops the callback before `highlighted`, which it refers to, goes out of scope.
    backend.setIdle(nullptr);
  }
}

// The switch is kept apart from the 119-byte record, so KORVELAN.OPT must stay the same in each
// case, even when the form is completed.
TEST_F(BbsScreen, WebPagesSwitchLivesInItsOwnFile) {
  // Through the time list (left with Esc) into Web Pages.
  const std::vector<uint16_t> toWeb = toDate + std::vector{k::Esc, k::Tab, k::Esc, k::Tab};
  struct Case {
    const char* name;
    const char* before;  // KORVELAN.WEB before, nullptr for none
    std::vector<uint16_t> keys;
    const char* after;   // nullptr: no file
  };
  // A board without the file does not get one just because its form was completed. In the last
  // case the file holds "N" with no line end, so even writing the same answer again as "N\r\n"
  // would be noticed.
  const Case cases[] = {
      {"old board, form completed untouched: no new file", nullptr,
       std::vector{k::CtrlEnter}, nullptr},
      {"switched on", nullptr, toWeb + std::vector{ch('y'), k::CtrlEnter}, "Y\r\n"},
      {"switched off again", "Y\r\n", toWeb + std::vector{ch('n'), k::Tab}, "N\r\n"},
      {"a letter the field refuses keeps it", "Y\r\n", toWeb + std::vector{ch('x'), k::CtrlEnter},
       "Y\r\n"},
      {"Esc on the form stores nothing", "N", toWeb + std::vector{ch('y'), k::Esc}, "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink("KORVELAN.WEB");
    // With no `before` the file stays missing, as the unlink above has removed what the last case
    // left.
    if (c.before) kvtest::writeFile("KORVELAN.WEB", std::string(c.before));
    DEFAULTOPTIONS();
    const Bytes options = optionsFile();
    run(c.keys);
    EXPECT_EQ(optionsFile(), options);
    if (c.after) {
      ASSERT_TRUE(kvtest::fileExists("KORVELAN.WEB"));
      const Bytes web = kvtest::readFile("KORVELAN.WEB");
      EXPECT_EQ(std::string(web.begin(), web.end()), c.after);
    } else {
      EXPECT_FALSE(kvtest::fileExists("KORVELAN.WEB"));
    }
  }
}

TEST_F(BbsScreen, WebPagesFieldShowsTheStoredSwitch) {
  struct Case {
    const char* file;  // nullptr for none
    char shown;
  };
  // A small y counts as yes, and without a file the field shows N.
  const Case cases[] = {{nullptr, 'N'}, {"Y\r\n", 'Y'}, {"y", 'Y'}, {"N\r\n", 'N'}, {"", 'N'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    ::unlink("KORVELAN.WEB");
    if (c.file) kvtest::writeFile("KORVELAN.WEB", std::string(c.file));
    char shown = 0;
    backend.setIdle([&](scr::HeadlessBackend& b) {
      shown = static_cast<char>(b.charAt(8, 47));
      b.addKey(k::Esc);
    });
    // Nothing else is called between writing the file and opening the form, so the form itself has
    // to fetch the switch each time.
    BBSCONFIG();
    EXPECT_EQ(shown, c.shown);
  }
}

// Storing the settings says so on the bottom row; Esc says nothing.
TEST_F(BbsScreen, StoringSaysSoOnTheBottomRow) {
  // The Esc run comes first, while no message from a store can still be on the bottom row.
  run({k::Esc});
  EXPECT_FALSE(scr::statusShown());
  run(text("x") + std::vector{k::CtrlEnter});
  EXPECT_TRUE(scr::statusShown());
  // The message starts at column 2 of the last of 25 rows; its 17 characters include a blank at
  // each end.
  EXPECT_EQ(scr::screen().rowText(24).substr(2, 17), " Settings stored ");
}

// Settings that cannot be stored are said in a box, never as stored; the
// file keeps what it held.
TEST_F(BbsScreen, SettingsThatCannotBeStoredSaySoInABox) {
  const Bytes before = optionsFile();
  // Done before the identity changes, because only the owner or root may change a file's mode.
  ASSERT_EQ(chmod("KORVELAN.OPT", 0444), 0);
  // Root may write to a read-only file, so the save fails as wanted only under another identity.
  // Where that cannot be had, the test is skipped.
  kvtest::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "cannot leave the root identity";
  std::string box;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    // Searches all rows, so the test does not depend on where the box opens, and keeps the first
    // row found if the callback runs again. Esc is sent at each pause, so the run cannot stop at
    // the box or at a form still open behind it.
    for (int r = 0; r < 25 && box.empty(); ++r)
      if (b.rowText(r).find("Settings not stored") != std::string::npos) box = b.rowText(r);
    b.addKey(k::Esc);
  });
  run(text("x") + std::vector{k::CtrlEnter});
  EXPECT_NE(box.find("Settings not stored: KORVELAN.OPT: Permission denied"), std::string::npos)
      << box;
  EXPECT_FALSE(scr::statusShown());
  // Mode 0444 still allows reading, so the file can be compared without restoring its mode.
  EXPECT_EQ(optionsFile(), before);
}
