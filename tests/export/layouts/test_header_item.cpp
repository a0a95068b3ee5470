/*
 * Checks the Header layout, which draws the date and time in two boxes above the issuer, title,
 * text and a closing rule. Most tests fill an EXPORTJOB, let HEADERBODY write into memory and
 * compare the bytes with lines spelled out here or with expectHeader; the others go through
 * HEADERITEM, which adds the item to the bulletin files. Dialect, names and more code come from
 * the global BoardOptions, while FooterDone in the job decides whether the credit footer is
 * written. The writer sets that flag, so a test has to set it again before each item that should
 * be a first one.
 */
#include "export/layouts/header_item.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/layouts/credit_footer.h"
#include "news/news_table.h"
#include "settings/options.h"
#include "tests/export/dialect_of.h"
#include "tests/export/layout_expect.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kvexport {
namespace {

const std::string E = "\x1b";
const std::string NL = "\r\n";
const std::string L1 = kCreditLine1;
const std::string L2 = kCreditLine2;

std::string S(int n) { return std::string(static_cast<size_t>(n), ' '); }
// Byte 0xCD is the horizontal double line of code page 437. As in S, n must not be negative: the
// cast would turn it into a length that std::string refuses.
std::string D(int n) { return std::string(static_cast<size_t>(n), '\xCD'); }
std::string fileText(const std::string& path) {
  kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}

struct HeaderFixture : ::testing::Test {
  kvtest::TempDir dir;
  EXPORTJOB job;
  NewsTable news;  // where storeText keeps the text
  ExpectBoard board;
  ExpectItem item{"New files online", "16:30:57", "December 3, 1988",
                  {"Two new areas are open.", "Enjoy."}};

  // BoardOptions is global and keeps what an earlier test put there, so the defaults come first;
  // loading them after the names would overwrite these.
  void SetUp() override {
    DEFAULTOPTIONS();
    std::strcpy(BoardOptions.Bbs_Name, "Your BBS");
    std::strcpy(BoardOptions.Sysop_Name, "Your Name");
    BoardOptions.Codes = 'A';
    BoardOptions.Send_More = 'N';
    use(item);
  }
  // Each line gets its own line feed, so an item without lines has an empty text, while one empty
  // line gives a single line feed.
  void use(const ExpectItem& it) {
    job.Item.Time = it.time;
    job.Item.FmtDate = it.date;
    job.Item.Title = it.title;
    job.ItemText.clear();
    for (const std::string& l : it.lines) job.ItemText += l + "\n";
  }
  // Runs before the members are destroyed, so the table is closed while the temporary directory
  // still exists. The test on dbf skips tests that never opened it.
  void TearDown() override {
    if (news.dbf >= 0) CLOSENEWSTEXT(news);
  }
  static void noFatal(const char* message) { ADD_FAILURE() << message; }

  // Stores the item's text in a news memo file, where the writer reads it.
  void storeText() {
    ASSERT_EQ(OPENNEWSTEXT(news, noFatal), 0);
    int32_t block = 0;
    // Byte 0x1A is the end mark of a dBASE memo. The block number comes back through the pointer
    // and is how the item finds its text.
    ASSERT_EQ(TFDMEMOWRITE(news.dbf, &block, (job.ItemText + "\x1a").c_str()), 0);
    job.Dbf = news.dbf;
    job.Item.Memo = block;
    // Emptied so that the text must be read back from the memo.
    job.ItemText.clear();
  }
  void write(std::string& colour, std::string& plain) {
    BulletinText c, p;
    HEADERBODY(job, c, &p);
    colour = c.bytes();
    plain = p.bytes();
  }
};

// The plain file of the sample item, one entry per line.
std::vector<std::string> plainExample(bool footer) {
  // The middle line has to meet the corners above and below. The date box opens at column 6 and
  // holds 2 spaces, 16 characters of date and 3 of fill, 21 in all, so it closes at 28. The time
  // box opens at 48 and holds 1 + 8 + 4 = 13, closing at 62.
  std::vector<std::string> l = {
      S(6) + "\xC9" + D(21) + "\xBB" + S(19) + "\xC9" + D(13) + "\xBB",
      D(6) + "\xB9  December 3, 1988" + S(3) + "\xCC" + D(19) + "\xB9 16:30:57" + S(4) + "\xCC" + D(6),
      S(6) + "\xC8" + D(21) + "\xBC" + S(19) + "\xC8" + D(13) + "\xBC",
      "",
      S(6) + "Bulletin Board News from:  Your BBS",
      S(6) + "Issued by: Your SysOp, Your Name",
      "",
      S(6) + "Concerning:  New files online",
      "",
      S(6) + "Two new areas are open.",
      S(6) + "Enjoy.",
  };
  if (footer) {
    for (const std::string& s : {std::string(), std::string(), S(6) + L1, S(6) + L2, std::string()})
      l.push_back(s);
  }
  l.push_back(D(60));
  l.push_back("");
  return l;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + NL;
  return out;
}

TEST_F(HeaderFixture, WorkedExamplePlainFirstAndLaterItem) {
  for (bool footer : {true, false}) {
    SCOPED_TRACE(footer ? "first" : "later");
    // A flag that is already set suppresses the footer; it ends up set in both passes.
    job.FooterDone = !footer;
    std::string colour, plain;
    write(colour, plain);
    EXPECT_TRUE(job.FooterDone);
    EXPECT_EQ(plain, joined(plainExample(footer)));
  }
  // The boxes' vertical pieces stand under their corners.
  const std::vector<std::string> l = plainExample(true);
  // Each corner follows from the widths: 6, then 6 + 1 + 21 = 28, 28 + 1 + 19 = 48 and 48 + 1 + 13
  // = 62.
  for (size_t col : {6u, 28u, 48u, 62u}) {
    SCOPED_TRACE(col);
    EXPECT_NE(l[0][col], ' ');
    EXPECT_NE(l[1][col], '\xCD');
    EXPECT_NE(l[2][col], ' ');
  }
}

TEST_F(HeaderFixture, WorkedExampleColourLines) {
  std::string colour, plain;
  write(colour, plain);
  const std::string sep = E + "[0;35;40m", dt = E + "[0;32;40m", grey = E + "[0;37;40m";
  // The fill after the date goes back to light grey, but the fill after the time stays in the
  // date's green.
  const std::string line2 = sep + D(6) + "\xB9" + dt + "  December 3, 1988" + grey + S(3) + sep +
                            "\xCC" + D(19) + "\xB9" + dt + " 16:30:57" + S(4) + sep + "\xCC" +
                            D(6) + NL;
  const std::string line1 = grey + S(6) + sep + "\xC9" + D(21) + "\xBB" + grey + S(19) + sep +
                            "\xC9" + D(13) + "\xBB" + NL;
  EXPECT_EQ(colour.substr(0, line1.size() + line2.size()), line1 + line2);
  // The reset code stands on a line of its own, so the coloured item ends with one line more than
  // the plain one.
  const std::string end = sep + D(60) + NL + E + "[0m" + NL + NL;
  // Without this check a short result would make the subtraction below wrap, and substr would
  // throw.
  ASSERT_GE(colour.size(), end.size());
  EXPECT_EQ(colour.substr(colour.size() - end.size()), end);
  EXPECT_EQ(colour, expectHeader(board, {item}, true));
  // The footer: two empty lines in light grey, the credit lines indented.
  const std::string title = E + "[0;1;5;33;40m";
  EXPECT_NE(colour.find("Enjoy." + NL + grey + NL + NL + S(6) + title + L1 + NL + grey + S(6) +
                        title + L2 + NL + NL + sep + D(60)),
            std::string::npos);
}

TEST_F(HeaderFixture, WorkedExampleInPcBoardAndWildcat) {
  storeText();
  struct Case {
    char codes;
    bool footer;
    std::string begin, end;  // first bytes; the line after the rule
  };
  // This layout writes start and reset codes for each item, so a later item in P also begins with
  // @X00 and ends with @XFF. W has neither and leaves an empty line where the reset would be.
  const Case cases[] = {
      {'P', true, "@X00@X07      @X05\xC9", "@XFF"},
      {'P', false, "@X00@X07      @X05\xC9", "@XFF"},
      {'W', true, "@07@      @05@\xC9", ""},
      {'W', false, "@07@      @05@\xC9", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.codes) + (c.footer ? " first" : " later"));
    BoardOptions.Codes = board.codes = c.codes;
    job.FooterDone = !c.footer;
    job.PlainName = dir.file("NEWS");
    job.ColourName = dir.file("NEWSA");
    ASSERT_TRUE(HEADERITEM(job));
    const std::string got = fileText("NEWS");
    std::string want = expectHeader(board, {item}, true);
    // Only the first item of a bulletin has the footer. Cutting the length of the one-item
    // bulletin off the two-item one leaves exactly the bytes of a later item.
    if (!c.footer) want = expectHeader(board, {item, item}, true).substr(want.size());
    EXPECT_EQ(got, want);
    EXPECT_FALSE(kvtest::fileExists("NEWSA"));
    EXPECT_EQ(got.substr(0, c.begin.size()), c.begin);
    const std::string tail = D(60) + NL + c.end + NL + NL;
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
    // The same bytes as the ANSI copy of the item in this dialect.
    BoardOptions.Codes = 'A';
    BulletinText ansi;
    // HEADERITEM has set the flag by now, so it is put back to give both copies the same footer.
    job.FooterDone = !c.footer;
    job.ItemText = "Two new areas are open.\nEnjoy.\n";
    HEADERBODY(job, ansi, nullptr);
    EXPECT_EQ(got, inDialect(ansi.bytes(), c.codes));
    // HEADERITEM adds to a file that exists, so the next case would otherwise read two items.
    std::remove("NEWS");
  }
}

TEST_F(HeaderFixture, WordingFillsAndTexts) {
  struct Case {
    std::string what;
    std::string host, date, time;
    std::vector<std::string> lines;
    std::string plainLine;  // a line the plain file must hold
  };
  // A host name equal to the board's SysOp name, whatever its case, gives the SysOp wording in the
  // board's spelling. A date of 22 with its 2 spaces exceeds the 21 columns, and a time of 14 with
  // its space exceeds 13, so the boxes grow instead of cutting. Text lines are not wrapped, and an
  // empty one keeps its indent.
  const Case cases[] = {
      {"host wording", "Jane Host", "D", "t", {"x"}, S(6) + "Issued by: Your host, Jane Host"},
      {"SysOp in other case", "your NAME", "D", "t", {"x"}, S(6) + "Issued by: Your SysOp, Your Name"},
      {"long date and time get no fill", "", std::string(22, 'd'), std::string(14, 't'), {},
       D(6) + "\xB9  " + std::string(22, 'd') + "\xCC" + D(19) + "\xB9 " + std::string(14, 't') +
           "\xCC" + D(6)},
      {"empty text", "", "D", "t", {}, "Concerning:  New files online" + NL + NL + NL + NL + S(6) + L1},
      {"long and empty lines", "", "D", "t", {std::string(80, 'w'), "", "cr\rin"},
       S(6) + std::string(80, 'w') + NL + S(6) + NL + S(6) + "cr\rin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::strcpy(job.Conf.Sysop, c.host.c_str());
    ExpectItem it{item.title, c.time, c.date, c.lines};
    use(it);
    job.FooterDone = false;
    const bool host = c.host == "Jane Host";
    board.sysopWording = !host;
    board.issuer = host ? c.host : "Your Name";
    std::string colour, plain;
    write(colour, plain);
    EXPECT_EQ(plain, expectHeader(board, {it}, false));
    EXPECT_EQ(colour, expectHeader(board, {it}, true));
    EXPECT_NE(plain.find(c.plainLine), std::string::npos);
  }
}

TEST_F(HeaderFixture, MoreCodeAfterTheClosingLines) {
  BoardOptions.Send_More = 'Y';
  std::strcpy(BoardOptions.More_Code, "[MORE]");
  job.PlainName = dir.file("NEWS");
  job.ColourName = dir.file("NEWSA");
  use({item.title, item.time, item.date, {}});
  ASSERT_TRUE(HEADERITEM(job));
  ASSERT_TRUE(HEADERITEM(job));
  const std::string colour = fileText("NEWSA"), plain = fileText("NEWS");
  const std::string close = D(60) + NL + E + "[0m" + NL + NL + "[MORE]" + NL;
  const size_t first = colour.find(close);
  ASSERT_NE(first, std::string::npos);
  // The second match must end the file, which shows that both items are in it and each is followed
  // by the more code. The search starts one past the first match, so that match has to be valid:
  // npos + 1 would be 0.
  EXPECT_EQ(colour.find(close, first + 1), colour.size() - close.size());
  EXPECT_EQ(plain.find("[MORE]"), std::string::npos);
}

}  // namespace
}  // namespace kvexport
