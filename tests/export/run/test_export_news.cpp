#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/layouts/bulletin_output.h"
#include "export/run/export_news.h"
#include "screen/core/status.h"
#include "screen/platform/keys.h"
#include "tests/export/export_fixture.h"
#include "tests/export/simple_expect.h"

namespace kvexport {
namespace {

namespace key = scr::key;

// Screen row of selection row r (0-based), and its action and title texts.
constexpr int kFirstRow = 5;
std::string actionAt(const std::vector<std::string>& screen, int r) {
  return screen[kFirstRow + r].substr(12, 1);
}
std::string titleAt(const std::vector<std::string>& screen, int r) {
  return trimmed(screen[kFirstRow + r].substr(14, 45).c_str());
}

class Export : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
  }
  std::string plain() { return fileText("out/NEWS"); }
};

// A conference of more items than the export reads texts at once, among
// another's: every item is written with its own text, newest first.
TEST_F(Export, ManyItemsEachWrittenWithItsOwnText) {
  addConference(conference(1));
  addConference(conference(2));
  std::vector<Item> items;
  for (int s = 1; s <= 2600; ++s) {
    items.push_back({1, s, "Item " + std::to_string(s), {"Text of " + std::to_string(s)}});
    items.push_back({2, s, "Other " + std::to_string(s), {"Other text " + std::to_string(s)}});
  }
  items[2 * 1234].lines.clear();  // an item without text
  addItems(items);
  const ExportOutcome outcome = EXPORTCONF(1, ExportChoice::All);
  ASSERT_EQ(outcome.end, ExportEnd::Written) << outcome.message;
  EXPECT_EQ(outcome.items, 2600);
  const std::string bulletin = plain();
  EXPECT_EQ(subjects(bulletin), titlesNewestFirst(1, 2600));
  // Each item's part of the bulletin, up to the next subject, holds its text.
  const std::string tag = "Subject:  Item ";
  int seq = 2600;
  for (size_t at = bulletin.find(tag); at != std::string::npos; --seq) {
    const size_t next = bulletin.find(tag, at + 1);
    const std::string part = bulletin.substr(at, next - at);
    const bool hasText = part.find("Text of " + std::to_string(seq) + "\r\n") != std::string::npos;
    EXPECT_EQ(hasText, seq != 1235) << part;
    EXPECT_EQ(part.find("Other"), std::string::npos) << part;
    at = next;
  }
  EXPECT_EQ(seq, 0);
}

TEST_F(Export, NoNewsTableShowsTheMessageAndCreatesNothing) {
  addConference({});
  runExport(1, {});
  ASSERT_FALSE(idleScreens.empty());
  EXPECT_TRUE(onScreen(idleScreens[0], "No news text has been created"));
  EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbf"));
  EXPECT_FALSE(kvtest::fileExists("out/NEWS"));
}

TEST_F(Export, ConferenceWithoutItemsShowsTheMessage) {
  addConference(conference(1));
  addConference(conference(2));
  for (int other : {0, 3}) {  // items only before, or only after, conference 2
    SCOPED_TRACE(other);
    addItems(numbered(other == 0 ? 1 : 3, 1, 2));
    idleScreens.clear();
    kvtest::writeFile("out/NEWS", std::string("old"));
    runExport(2, {});
    ASSERT_FALSE(idleScreens.empty());
    EXPECT_TRUE(onScreen(idleScreens[0], "No news to export for selected conference"));
    EXPECT_EQ(plain(), "old");
  }
}

// A damaged options file can leave Codes without a dialect: the export then
// says so and leaves the old bulletins and the items as they are.
TEST_F(Export, NoDialectKeepsTheOldBulletins) {
  addConference(conference(1));
  addItems(numbered(1, 1, 2));
  kvtest::writeFile("out/NEWS", std::string("old"));
  kvtest::writeFile("out/NEWSA", std::string("old ansi"));
  const std::string table = fileText("NEWSTEXT.dbf");
  for (char codes : {'\0', 'X', 'a'}) {
    SCOPED_TRACE(static_cast<int>(codes));
    BoardOptions.Codes = codes;
    idleScreens.clear();
    runExport(1, {});
    ASSERT_FALSE(idleScreens.empty());
    EXPECT_TRUE(onScreen(idleScreens[0], "Codes must be A, P, W, R or S"));
    EXPECT_EQ(plain(), "old");
    EXPECT_EQ(fileText("out/NEWSA"), "old ansi");
    EXPECT_EQ(fileText("NEWSTEXT.dbf"), table);
  }
}

class ExportPages : public Export, public ::testing::WithParamInterface<int> {};

// PgDn turns each page; on the last page it exports. The keys run out once
// on every page, which keeps its screen.
TEST_P(ExportPages, PagesOfEighteen) {
  const int count = GetParam();
  addConference({});
  addItems(numbered(1, 1, count));
  int pages = 0;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    std::vector<std::string> rows;
    for (int r = 0; r < b.rows(); ++r) rows.push_back(b.rowText(r));
    idleScreens.push_back(rows);
    if (++pages <= 5) b.addKey(key::PgDn);
  });
  EXPORTNEWS(1);
  backend.setIdle(nullptr);
  ASSERT_EQ(idleScreens.size(), static_cast<size_t>((count + 17) / 18));
  int seq = 1;
  for (const std::vector<std::string>& screen : idleScreens) {
    for (int r = 0; r < 18; ++r, ++seq) {
      SCOPED_TRACE(seq);
      const bool item = seq <= count;
      EXPECT_EQ(actionAt(screen, r), item ? "A" : " ");
      EXPECT_EQ(titleAt(screen, r), item ? "Item " + std::to_string(seq) : "");
    }
  }
  EXPECT_EQ(subjects(plain()), titlesNewestFirst(1, count));
}

INSTANTIATE_TEST_SUITE_P(Counts, ExportPages, ::testing::Values(1, 18, 19, 37));

TEST_F(Export, SelectionWindowFrameAndHeading) {
  addConference({});
  addItems({{1, 1, std::string(50, 'T'), {}}});
  runExport(1, {});  // the keys run out on the page: Esc abandons it
  ASSERT_FALSE(idleScreens.empty());
  const std::vector<std::string>& s = idleScreens[0];
  EXPECT_EQ(s[3].substr(11, 22), "[ News Export Select ]");
  EXPECT_EQ(s[23].substr(12, 27), "[ A(dd) D(elete) I(gnore) ]");
  EXPECT_EQ(s[23].substr(40, 16), "[ F10 - Export ]");
  EXPECT_EQ(s[4].substr(12, 24), "Action File        Title");
  EXPECT_EQ(titleAt(s, 0), std::string(45, 'T'));  // the first 45 of 50
  // Colours as last shown: heading, frame, the field being edited, the
  // other fields, and the shadow right of the window.
  struct Attr {
    int row, col;
    uint8_t attr;
  };
  const Attr attrs[] = {{4, 12, 0x1E}, {3, 11, 0x71}, {23, 12, 0x71}, {5, 12, 0x71},
                        {6, 12, 0x1F}, {5, 14, 0x1F}, {4, 66, 0x08}, {24, 14, 0x08}};
  for (const Attr& a : attrs)
    EXPECT_EQ(idleCells[0].at(a.row, a.col).attr, a.attr) << a.row << "," << a.col;
}

TEST_F(Export, IgnoredItemIsLeftOutAndOfferedAgain) {
  addConference({});
  addItems(numbered(1, 1, 3));
  backend.addKey(key::Down);
  backend.type("i");
  backend.addKey(key::F10);
  runExport(1, {});
  EXPECT_EQ(subjects(plain()), (std::vector<std::string>{"Item 3", "Item 1"}));
  for (const Stored& s : stored(1)) EXPECT_TRUE(s.include) << s.title;

  idleScreens.clear();
  runExport(1, {});  // look at the page, then Esc
  ASSERT_FALSE(idleScreens.empty());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(actionAt(idleScreens[0], r), "A");
}

TEST_F(Export, DeletedItemLeavesTableAndIndexBeforeAnythingIsWritten) {
  addConference({});
  addItems(numbered(1, 1, 20));
  kvtest::writeFile("out/NEWS", std::string("old plain"));
  kvtest::writeFile("out/NEWSA", std::string("old colour"));
  // D on the second row of page 1, next page (Y to the question), then Esc
  // there.
  backend.addKey(key::Down);
  backend.type("D");
  backend.addKey(key::PgDn);
  backend.type("Y");
  backend.addKey(key::Esc);
  runExport(1, {});
  std::vector<Stored> left = stored(1);
  ASSERT_EQ(left.size(), 19u);
  for (const Stored& s : left) EXPECT_NE(s.title, "Item 2");
  EXPECT_EQ(plain(), "old plain");
  EXPECT_EQ(fileText("out/NEWSA"), "old colour");

  // The record itself is marked deleted.
  ASSERT_EQ(OPENNEWSREAD(news, nullptr), 0);
  NewsRecT rec;
  EXPECT_EQ(TFDREAD(news.dbf, 2, &rec), 1);
  CLOSENEWSTEXT(news);

  runExport(1, {key::F10});
  std::vector<std::string> want = titlesNewestFirst(1, 20);
  want.erase(want.begin() + 18);  // Item 2
  EXPECT_EQ(subjects(plain()), want);
}

// A D mark is done only after the question; N (or Esc) brings the window
// back with the marks as they were.
TEST_F(Export, DeletionsAreAskedForFirst) {
  addConference({});
  addItems(numbered(1, 1, 3));
  backend.type("D");
  backend.addKey(key::Down);
  backend.addKey(key::Down);
  backend.type("d");
  backend.addKey(key::F10);
  runExport(1, {});  // idle at the question: Esc; idle at the window: Esc
  ASSERT_GE(idleScreens.size(), 2u);
  EXPECT_TRUE(onScreen(idleScreens[0], "2 items will be deleted for good. Delete them? (Y/N)"));
  EXPECT_FALSE(onScreen(idleScreens[1], "Delete them?"));
  EXPECT_TRUE(onScreen(idleScreens[1], "News Export Select"));
  EXPECT_EQ(stored(1).size(), 3u);
  EXPECT_FALSE(kvtest::fileExists("out/NEWS"));

  idleScreens.clear();
  backend.type("D");
  backend.addKey(key::F10);
  backend.type("n");
  runExport(1, {});  // idle at the window, the mark kept: Esc
  ASSERT_EQ(idleScreens.size(), 1u);
  const bool marked = std::any_of(idleScreens[0].begin(), idleScreens[0].end(), [](const std::string& row) {
    return row.find(" D ") != std::string::npos && row.find("Item 1") != std::string::npos;
  });
  EXPECT_TRUE(marked) << idleScreens[0][5];
  EXPECT_EQ(stored(1).size(), 3u);

  backend.type("D");
  backend.addKey(key::F10);
  backend.type("y");
  runExport(1, {});
  ASSERT_EQ(stored(1).size(), 2u);
  EXPECT_EQ(subjects(plain()), titlesNewestFirst(2, 3));
}

TEST_F(Export, ActionInAnEmptyRowDoesNothing) {
  addConference({});
  addItems(numbered(1, 1, 3));
  for (int i = 0; i < 5; ++i) backend.addKey(key::Down);
  backend.type("D");
  backend.addKey(key::Down);
  backend.type("I");
  backend.addKey(key::F10);
  runExport(1, {});
  EXPECT_EQ(stored(1).size(), 3u);
  EXPECT_EQ(subjects(plain()), titlesNewestFirst(1, 3));
}

TEST_F(Export, ExportKeysOnTheFirstPageOfFortyExportAll) {
  for (uint16_t k : {key::F10, key::CtrlEnter}) {
    SCOPED_TRACE(k);
    std::remove("NEWSTEXT.dbf");
    std::remove("NEWSTEXT.dbt");
    std::remove("NEWSTEXT.ndx");
    std::remove("KORVELAN.dbf");
    std::remove("KORVELAN.ndx");
    addConference({});
    addItems(numbered(1, 1, 40));
    backend.type("I");  // item 1 out
    backend.addKey(k);
    runExport(1, {});
    std::vector<std::string> want = titlesNewestFirst(2, 40);
    EXPECT_EQ(subjects(plain()), want);
    EXPECT_TRUE(idleScreens.empty());  // no second page was shown
  }
}

TEST_F(Export, EscAfterPagingKeepsTheOldFilesAndIncludeValues) {
  addConference({});
  addItems(numbered(1, 1, 30));
  kvtest::writeFile("out/NEWS", std::string("old"));
  backend.type("I");
  backend.addKey(key::PgDn);
  backend.type("I");  // on page 2: never applied
  backend.addKey(key::Esc);
  runExport(1, {});
  EXPECT_EQ(plain(), "old");
  EXPECT_FALSE(kvtest::fileExists("out/NEWSA"));
  std::vector<Stored> s = stored(1);
  ASSERT_EQ(s.size(), 30u);
  EXPECT_FALSE(s[0].include);
  EXPECT_TRUE(s[18].include);
}

TEST_F(Export, PathWithAndWithoutTrailingSlash) {
  for (const char* path : {"out", "out/", "out/   ", "./out//"}) {
    SCOPED_TRACE(path);
    std::remove("KORVELAN.dbf");
    std::remove("KORVELAN.ndx");
    std::remove("out/NEWS");
    addConference(conference(1, path));
    if (!kvtest::fileExists("NEWSTEXT.dbf")) addItems(numbered(1, 1, 2));
    runExport(1, {key::F10});
    EXPECT_EQ(subjects(plain()), titlesNewestFirst(1, 2));
  }
}

TEST_F(Export, FilesOfEachDialect) {
  struct Case {
    char codes;
    const char* ascii;
    const char* written;              // the coloured bulletin
    std::vector<const char*> absent;  // deleted and not created again
  };
  const Case cases[] = {
      {'W', "NEWS.TXT", "out/NEWS.BBS", {"out/NEWSA", "out/NEWS.TXT"}},
      {'W', "NEWS", "out/NEWS.BBS", {"out/NEWSA", "out/NEWS"}},
      {'P', "NEWS", "out/NEWS", {"out/NEWSA"}},
      {'R', "NEWS", "out/NEWS", {"out/NEWSA"}},
      {'S', "NEWS.TXT", "out/NEWS.TXT", {"out/NEWSA"}},
  };
  addItems(numbered(1, 1, 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::remove("KORVELAN.dbf");
    std::remove("KORVELAN.ndx");
    Conference conf;
    conf.ascii = c.ascii;
    addConference(conf);
    kvtest::writeFile("out/NEWSA", std::string("old ansi"));
    kvtest::writeFile(c.written, std::string("old"));
    BoardOptions.Codes = c.codes;
    runExport(1, {key::F10});
    ExpectBoard board;
    board.codes = c.codes;
    std::vector<ExpectItem> want;
    for (int s = 2; s >= 1; --s)
      want.push_back({"Item " + std::to_string(s), "16:30:57", "December 3, 1988",
                      {"Text of " + std::to_string(s)}});
    EXPECT_EQ(fileText(c.written), expectColour(board, want));
    for (const char* gone : c.absent) EXPECT_FALSE(kvtest::fileExists(gone)) << gone;
  }
}

TEST_F(Export, MoreCodeOnceAtTheEnd) {
  struct Case {
    const char* more;
    bool ignoreAll;
    std::string tail;  // what the colour file ends with
  };
  const Case cases[] = {
      {"", false, std::string(60, '=') + "\r\n\x1b[0m"},
      {"  ", false, std::string(60, '=') + "\r\n\x1b[0m"},
      {"[MORE]", false, std::string(60, '=') + "\r\n\x1b[0m[MORE]\r\n"},
      {"[MORE]", true, "[MORE]\r\n"},
  };
  addConference({});
  addItems(numbered(1, 1, 2));
  BoardOptions.Send_More = 'E';
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.more) + (c.ignoreAll ? " all ignored" : ""));
    std::strcpy(BoardOptions.More_Code, c.more);
    if (c.ignoreAll) {
      backend.type("I");
      backend.addKey(key::Down);
      backend.type("I");
    }
    backend.addKey(key::F10);
    runExport(1, {});
    const std::string colour = fileText("out/NEWSA");
    if (c.ignoreAll) {
      EXPECT_EQ(colour, c.tail);
      EXPECT_FALSE(kvtest::fileExists("out/NEWS"));
    } else {
      ASSERT_GE(colour.size(), c.tail.size());
      EXPECT_EQ(colour.substr(colour.size() - c.tail.size()), c.tail);
      const bool set = std::string(c.more).find('M') != std::string::npos;
      EXPECT_EQ(colour.find("[MORE]"), set ? colour.size() - 8 : std::string::npos);
      EXPECT_EQ(plain().find("[MORE]"), std::string::npos);
    }
  }
}

TEST_F(Export, NewestFirstAcrossSequenceNumbersAndConferences) {
  addConference(conference(9));
  addConference(conference(10, "ten"));
  ASSERT_EQ(::mkdir("ten", 0777), 0);
  std::vector<Item> items;
  for (int s : {10, 9, 11}) {
    items.push_back({9, s, "Nine " + std::to_string(s), {}});
    items.push_back({10, s, "Ten " + std::to_string(s), {}});
  }
  addItems(items);
  runExport(9, {key::F10});
  EXPECT_EQ(subjects(plain()), (std::vector<std::string>{"Nine 11", "Nine 10", "Nine 9"}));
  runExport(10, {key::F10});
  EXPECT_EQ(subjects(fileText("ten/NEWS")), (std::vector<std::string>{"Ten 11", "Ten 10", "Ten 9"}));
}

TEST_F(Export, WholeBulletinsOfTheSimpleLayout) {
  Conference conf;
  conf.sysop = "Jane Host";
  addConference(conf);
  addItems({{1, 1, "Older", {"one", "", "three"}, "09:05", "12/03/88"},
            {1, 2, std::string(50, 'L'), {"x"}},
            {1, 3, "Empty", {}}});
  ExpectBoard board;
  board.issuer = "Jane Host";
  board.sysopWording = false;
  std::vector<ExpectItem> want = {{"Empty", "16:30:57", "December 3, 1988", {}},
                                  {std::string(50, 'L'), "16:30:57", "December 3, 1988", {"x"}},
                                  {"Older", "09:05", "12/03/88", {"one", "", "three"}}};
  // A second export in the same run carries the footer on its first item again.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    runExport(1, {key::F10});
    EXPECT_EQ(plain(), expectPlain(board, want));
    EXPECT_EQ(fileText("out/NEWSA"), expectColour(board, want));
  }
}

TEST_F(Export, OutputThatCannotBeCreatedIsReportedOnce) {
  const std::string longPath = "missing/" + std::string(54, 'x');
  struct Case {
    std::string path;
    std::string shown;  // in the error box
  };
  const std::string why = ": No such file or directory";
  const Case cases[] = {
      {"missing/dir", "Cannot write missing/dir/NEWSA" + why + " "},
      // Too long for the box as it stands: 74 characters, keeping the end
      // of the name and the reason.
      {longPath, "Cannot write ..." + (longPath + "/NEWSA").substr(68 - (74 - 16 - why.size())) +
                     why + " "},
  };
  addItems(numbered(1, 1, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::remove("KORVELAN.dbf");
    std::remove("KORVELAN.ndx");
    addConference(conference(1, c.path));
    idleScreens.clear();
    runExport(1, {key::F10});
    // Keys ran out once: in the error box, which names the first file it
    // could not open, the colour-code file.
    ASSERT_EQ(idleScreens.size(), 1u);
    bool named = false;
    for (const std::string& row : idleScreens[0]) named |= row.find(c.shown) != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_FALSE(kvtest::fileExists("missing"));
    // The tables were closed whole: every item is there and included again.
    std::vector<Stored> s = stored(1);
    EXPECT_EQ(s.size(), 3u);
    for (const Stored& item : s) EXPECT_TRUE(item.include);
  }
}

}  // namespace
}  // namespace kvexport

namespace kvexport {
namespace {

// The ANSI name is unused by the one-file dialects and may be left blank;
// a blank name names no file, so nothing stands in the export's way.
TEST_F(Export, BlankAnsiNameOfAOneFileDialect) {
  struct Case {
    char codes;
    const char* written;
  };
  const Case cases[] = {
      {'P', "out/NEWS"}, {'W', "out/NEWS.BBS"}, {'R', "out/NEWS"}, {'S', "out/NEWS"}};
  addItems(numbered(1, 1, 2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    std::remove("KORVELAN.dbf");
    std::remove("KORVELAN.ndx");
    Conference conf;
    conf.ansi = "";
    addConference(conf);
    kvtest::writeFile(c.written, std::string("old"));
    BoardOptions.Codes = c.codes;
    idleScreens.clear();
    runExport(1, {key::F10});
    EXPECT_TRUE(idleScreens.empty());  // no error box
    ExpectBoard board;
    board.codes = c.codes;
    std::vector<ExpectItem> want;
    for (int s = 2; s >= 1; --s)
      want.push_back({"Item " + std::to_string(s), "16:30:57", "December 3, 1988",
                      {"Text of " + std::to_string(s)}});
    EXPECT_EQ(fileText(c.written), expectColour(board, want));
  }
}

// A bulletin that cannot be written stops the items, not the walk: every
// record passed over still leaves the export included, the records of
// other conferences too.
TEST_F(Export, RecordsAfterAFailedItemAreIncludedAgain) {
  addConference(conference(1));
  addConference(conference(2, "missing/dir"));
  addConference(conference(3));
  std::vector<Item> items = numbered(1, 1, 2);
  for (const Item& it : numbered(2, 1, 3)) items.push_back(it);
  for (const Item& it : numbered(3, 1, 2)) items.push_back(it);
  addItems(items);  // all stored not included
  backend.addKey(key::Down);
  backend.type("I");
  runExport(2, {key::F10});
  EXPECT_FALSE(kvtest::fileExists("missing"));
  for (int conf : {1, 2, 3}) {
    std::vector<Stored> s = stored(conf);
    EXPECT_EQ(s.size(), conf == 2 ? 3u : 2u);
    for (const Stored& item : s) EXPECT_TRUE(item.include) << conf << " " << item.title;
  }
}

}  // namespace
}  // namespace kvexport

namespace kvexport {
namespace {

std::vector<ExpectItem> expectedNewestFirst(const std::vector<Item>& items) {
  std::vector<ExpectItem> want;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    want.push_back({it->title, it->time, it->date, it->lines});
  return want;
}

// An export larger than the writes it is stored in: the files hold every
// item, in order, exactly as the layout defines them.
TEST_F(Export, LargeExportIsWrittenWhole) {
  addConference({});
  std::vector<Item> items;
  for (int s = 1; s <= 1000; ++s)
    items.push_back({1, s, "Item " + std::to_string(s),
                     {std::string(300, static_cast<char>('a' + s % 26)), "end"}});
  addItems(items);
  runExport(1, {key::F10});
  const std::vector<ExpectItem> want = expectedNewestFirst(items);
  ExpectBoard board;
  const std::string colour = expectColour(board, want);
  ASSERT_GT(colour.size() + expectPlain(board, want).size(), 2 * BulletinOutput::kFlushAt);
  EXPECT_EQ(plain(), expectPlain(board, want));
  EXPECT_EQ(fileText("out/NEWSA"), colour);
}

// A conference that gives both files one name would get the plain and the
// coloured copy interleaved in one file: refused, the old file kept, said.
TEST_F(Export, BothNamesOneFileIsRefused) {
  Conference conf;
  conf.ansi = "NEWS";
  addConference(conf);
  addItems(numbered(1, 1, 3));
  kvtest::writeFile("out/NEWS", std::string("old"));
  runExport(1, {key::F10});
  EXPECT_EQ(fileText("out/NEWS"), "old");
  bool said = false;
  for (const auto& rows : idleScreens) said = said || onScreen(rows, "Same file as another");
  EXPECT_TRUE(said);
  EXPECT_EQ(stored(1).size(), 3u);
}

}  // namespace
}  // namespace kvexport

namespace kvexport {
namespace {

// Every command key ends the page and turns to the next one: the action
// typed after it lands on the first row of page 2 (item 19).
TEST_F(Export, CommandKeysTurnThePage) {
  const uint16_t keys[] = {key::CtrlE, key::CtrlS,  key::CtrlD, key::CtrlG,    key::CtrlH,
                           key::AltC,  key::CtrlM,  key::F2,    key::F3,       key::F4,
                           key::F5,    key::F6,     key::F7,    key::F8,       key::F9,
                           key::F11,   key::F12,    key::PgUp,  key::PgDn,     key::CtrlPgUp,
                           key::CtrlPgDn};
  addConference({});
  addItems(numbered(1, 1, 20));
  std::vector<std::string> want = titlesNewestFirst(1, 20);
  want.erase(want.begin() + 1);  // Item 19
  for (uint16_t k : keys) {
    SCOPED_TRACE(k);
    backend.addKey(k);
    backend.type("I");
    runExport(1, {key::F10});
    EXPECT_EQ(subjects(plain()), want);
  }
}

// The cursor moves between the action fields only: Enter and Down go to the
// next row, Up to the row above, lower-case letters count as upper-case.
TEST_F(Export, CursorVisitsTheActionFields) {
  struct Case {
    std::vector<uint16_t> keys;  // 0 stands for typing "i"
    std::vector<int> ignored;    // sequence numbers left out
  };
  const Case cases[] = {
      {{0, key::Enter, 0}, {1, 2}},
      {{key::Down, key::Down, 0, key::Up, 0}, {2, 3}},
      {{key::Enter, key::Enter, key::Up, 0}, {2}},
      {{key::Tab, 0}, {2}},
  };
  addConference({});
  addItems(numbered(1, 1, 5));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    for (uint16_t k : c.keys) {
      if (k == 0)
        backend.type("i");
      else
        backend.addKey(k);
    }
    runExport(1, {key::F10});
    std::vector<std::string> want;
    for (int s = 5; s >= 1; --s)
      if (std::find(c.ignored.begin(), c.ignored.end(), s) == c.ignored.end())
        want.push_back("Item " + std::to_string(s));
    EXPECT_EQ(subjects(plain()), want);
  }
}

// An export says what it wrote on the bottom row.
TEST_F(Export, ExportSaysWhatItWroteOnTheBottomRow) {
  addConference({});
  addItems(numbered(1, 1, 12));
  runExport(1, {key::F10});
  EXPECT_TRUE(scr::statusShown());
  EXPECT_EQ(scr::screen().rowText(24).substr(2, 28), " 12 items \x1A out/NEWSA, NEWS ");
}

}  // namespace
}  // namespace kvexport
