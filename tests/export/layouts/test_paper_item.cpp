/*
 * Checks the Paper layout, which prints an item between two punched margins on 60 columns of
 * content, shaded in alternating bands of three lines. Plain and coloured examples are written out
 * by hand for a first and a later item, and odd lengths are compared with expectPaper. PAPERBODY
 * writes into memory buffers, while PAPERITEM writes the bulletin file. As the writer sets
 * FooterDone in the job, a test has to clear it before an item that should carry the credit
 * footer.
 */
#include "export/layouts/paper_item.h"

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
std::string fileText(const std::string& path) {
  kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}
// Takes at most 60 characters; a longer string would make the count negative and the cast in S
// would ask for an impossible length.
std::string padded(const std::string& s) { return s + S(60 - static_cast<int>(s.size())); }

// The sample board and item, default colours.
struct PaperFixture : ::testing::Test {
  kvtest::TempDir dir;
  EXPORTJOB job;
  NewsTable news;  // where storeText keeps the text
  ExpectBoard board;
  ExpectItem item{"New files online", "16:30:57", "December 3, 1988",
                  {"Two new areas are open.", "Enjoy."}};

  // The defaults are loaded before the names, which they would otherwise overwrite. The options
  // are global, so this also undoes the changes of earlier tests.
  void SetUp() override {
    DEFAULTOPTIONS();
    std::strcpy(BoardOptions.Bbs_Name, "Your BBS");
    std::strcpy(BoardOptions.Sysop_Name, "Your Name");
    BoardOptions.Codes = 'A';
    BoardOptions.Send_More = 'N';
    use(item);
  }
  void use(const ExpectItem& it) {
    job.Item.Time = it.time;
    job.Item.FmtDate = it.date;
    job.Item.Title = it.title;
    job.ItemText.clear();
    for (const std::string& l : it.lines) job.ItemText += l + "\n";
  }
  void TearDown() override {
    if (news.dbf >= 0) CLOSENEWSTEXT(news);
  }
  static void noFatal(const char* message) { ADD_FAILURE() << message; }

  // Stores the item's text in a news memo file, where the writer reads it.
  void storeText() {
    ASSERT_EQ(OPENNEWSTEXT(news, noFatal), 0);
    int32_t block = 0;
    // The text is closed by byte 0x1A, the dBASE memo end mark, and the block number stored in the
    // item afterwards is the one this call hands back.
    ASSERT_EQ(TFDMEMOWRITE(news.dbf, &block, (job.ItemText + "\x1a").c_str()), 0);
    job.Dbf = news.dbf;
    job.Item.Memo = block;
    // With no text left in the job, the bulletin can only show what the memo holds.
    job.ItemText.clear();
  }
  void write(std::string& colour, std::string& plain) {
    BulletinText c, p;
    // Both copies come from one call; passing a null pointer for the plain one gives the coloured
    // copy alone.
    PAPERBODY(job, c, &p);
    colour = c.bytes();
    plain = p.bytes();
  }
};

// The plain file of the sample item, line by line as the layout shows it.
std::vector<std::string> plainExample(bool footer) {
  // Each entry fills 60 columns: 16 + 36 + 8 for date and time, 26 + 8 + 26 for the board name, 10
  // + 40 + 10 for the SysOp line and 22 + 16 + 22 for the title.
  std::vector<std::string> content = {
      S(60),
      "December 3, 1988" + S(36) + "16:30:57",
      "Bulletin Board News from: Your BBS" + S(26),
      S(10) + "Brought to you by your SysOp: Your Name " + S(10),
      S(60),
      S(22) + "New files online" + S(22),
      S(60),
      padded("Two new areas are open."),
      padded("Enjoy."),
  };
  if (footer) {
    content.push_back(S(60));
    content.push_back(S(60));
    content.push_back(padded(L1));
    content.push_back(padded(L2));
  }
  content.push_back(S(60));
  content.push_back(std::string(60, '-'));
  return content;
}

std::string plainFile(const std::vector<std::string>& content) {
  std::string out;
  // The frame adds 8 columns on each side, 76 in all. The coloured copy has no space before the
  // right bar and is one column narrower.
  for (const std::string& c : content) out += "\xB3  O  | " + c + " |  O  \xB3" + NL;
  return out;
}

std::string colourExample(bool footer) {
  const std::string t1 = E + "[0;5;30;42m", t2 = E + "[0;30;47m", dt = E + "[0;32;40m",
                    title = E + "[0;1;5;33;40m";
  std::vector<std::string> content = {
      t1 + S(60),
      dt + "December 3, 1988" + t1 + S(36) + dt + "16:30:57",
      t1 + "Bulletin Board News from: " + E + "[0;31;40mYour BBS" + t1 + S(26),
      t2 + S(10) + "Brought to you by your SysOp: " + E + "[0;1;37;40mYour Name" + t2 + S(11),
      t2 + S(60),
      t2 + S(22) + title + "New files online" + t2 + S(22),
      t1 + S(60),
      t1 + "Two new areas are open." + S(37),
      t1 + "Enjoy." + S(54),
  };
  if (footer) {
    content.push_back(t2 + S(60));
    content.push_back(t2 + S(60));
    content.push_back(title + L1 + t2 + S(60 - static_cast<int>(L1.size())));
    content.push_back(title + L2 + t1 + S(60 - static_cast<int>(L2.size())));
    content.push_back(t1 + S(60));
  } else {
    content.push_back(t2 + S(60));
  }
  // The dashes get no colour code and so keep the colour of the frame.
  content.push_back(std::string(60, '-'));
  std::string out;
  for (const std::string& c : content)
    out += E + "[0;5;34;47m\xB3  O  | " + c + E + "[0;5;34;47m|  O  \xB3" + E + "[0;37;40m" + NL;
  // One reset closes the item, with no line end after it.
  return out + E + "[0m";
}

TEST_F(PaperFixture, WorkedExampleFirstAndLaterItem) {
  for (bool footer : {true, false}) {
    SCOPED_TRACE(footer ? "first" : "later");
    // Set in each pass because the writer leaves the flag true after either kind of item.
    job.FooterDone = !footer;
    std::string colour, plain;
    write(colour, plain);
    EXPECT_TRUE(job.FooterDone);
    EXPECT_EQ(plain, plainFile(plainExample(footer)));
    EXPECT_EQ(colour, colourExample(footer));
    // Tests the example itself: a miscounted fill, or a credit line of the wrong width, shows up
    // here.
    for (const std::string& c : plainExample(footer)) EXPECT_EQ(c.size(), 60u) << c;
  }
}

TEST_F(PaperFixture, WorkedExampleInPcBoardAndWildcat) {
  storeText();
  struct Case {
    char codes;
    bool footer;
    std::string line1;  // as the layout's description gives it
  };
  const Case cases[] = {
      {'P', true, "@X00@XF1\xB3  O  | @XA0" + S(60) + "@XF1|  O  \xB3@X07"},
      {'P', false, "@X00@XF1\xB3  O  | @XA0" + S(60) + "@XF1|  O  \xB3@X07"},
      {'W', true, "@F1@\xB3  O  | @A0@" + S(60) + "@F1@|  O  \xB3@07@"},
      {'W', false, "@F1@\xB3  O  | @A0@" + S(60) + "@F1@|  O  \xB3@07@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.codes) + (c.footer ? " first" : " later"));
    // The example is built from ANSI codes and inDialect turns it into the dialect of the case, so
    // one hand-written copy serves both.
    BoardOptions.Codes = c.codes;
    job.FooterDone = !c.footer;
    job.PlainName = dir.file("NEWS");
    job.ColourName = dir.file("NEWSA");
    ASSERT_TRUE(PAPERITEM(job));
    const std::string got = fileText("NEWS");
    EXPECT_EQ(got, inDialect(colourExample(c.footer), c.codes));
    EXPECT_EQ(got.substr(0, got.find(NL)), c.line1);
    EXPECT_FALSE(kvtest::fileExists("NEWSA"));
    // Removed so that the next case reads a bulletin holding only its own item.
    std::remove("NEWS");
  }
}

TEST_F(PaperFixture, FillsOfLongAndShortPieces) {
  struct Case {
    std::string what;
    std::string bbs, sysop, title, date, time;
    std::vector<std::string> lines;
  };
  // The heading before the board name takes 26 columns, so 34 fill the line and 37 run 3 over. The
  // SysOp line has 30 columns before the name and a space after it, so 29 letters fill it. Pieces
  // that are too long get no fill and move the right margin; they are neither cut nor wrapped.
  const Case cases[] = {
      {"board name of 34 fills line 3 exactly", std::string(34, 'B'), "Your Name", "T", "D", "t", {}},
      {"board name of 37 pushes the margin", std::string(37, 'B'), "Your Name", "T", "D", "t", {}},
      {"odd title", "Your BBS", "Your Name", "Odd", "D", "t", {}},
      {"title of 60", "Your BBS", "Your Name", std::string(60, 'x'), "D", "t", {}},
      {"title of 63", "Your BBS", "Your Name", std::string(63, 'x'), "D", "t", {}},
      {"text lines of 60 and 65", "Your BBS", "Your Name", "T", "D", "t",
       {std::string(60, 'a'), std::string(65, 'b'), ""}},
      {"long date and time", "Your BBS", "Your Name", "T", std::string(40, 'd'), std::string(25, 't'), {}},
      {"SysOp name of 29", "Your BBS", std::string(29, 'N'), "T", "D", "t", {}},
      {"SysOp name of 8", "Your BBS", "Ann Kite", "T", "D", "t", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::strcpy(BoardOptions.Bbs_Name, c.bbs.c_str());
    std::strcpy(BoardOptions.Sysop_Name, c.sysop.c_str());
    ExpectItem it{c.title, c.time, c.date, c.lines};
    use(it);
    // Cleared each time, since the previous case has set it and every expected bulletin here has
    // the footer.
    job.FooterDone = false;
    board.bbsName = c.bbs;
    board.issuer = c.sysop;
    std::string colour, plain;
    write(colour, plain);
    EXPECT_EQ(plain, expectPaper(board, {it}, false));
    EXPECT_EQ(colour, expectPaper(board, {it}, true));
  }
  // Spot checks of the plain lines against the layout's own words.
  std::strcpy(BoardOptions.Bbs_Name, std::string(37, 'B').c_str());
  // FooterDone is still set from the last case, so this item has no footer; the lines searched for
  // below do not depend on it.
  use({"Odd", "t", "D", {std::string(65, 'b')}});
  std::string colour, plain;
  write(colour, plain);
  EXPECT_NE(plain.find("\xB3  O  | Bulletin Board News from: " + std::string(37, 'B') + " |  O  \xB3" + NL),
            std::string::npos);
  // 60 - 3 leaves an odd 57 columns, of which the extra one goes to the right: 28 and 29.
  EXPECT_NE(plain.find("| " + S(28) + "Odd" + S(29) + " |"), std::string::npos);
  EXPECT_NE(plain.find("| " + std::string(65, 'b') + " |"), std::string::npos);
}

TEST_F(PaperFixture, HostWordingAndItsCentring) {
  struct Case {
    std::string host;
    std::string plainLine, colourTail;  // content; colour after the band code
  };
  const std::string t2 = E + "[0;30;47m";
  const Case cases[] = {
      // n = 9: plain (29-9)/2 = 10, colour (30-9)/2 = 10.
      {"Jane Host", S(10) + "Brought to you by your host: Jane Host " + S(11),
       S(10) + "Brought to you by your host: " + E + "[0;1;37;40mJane Host" + t2 + S(12)},
      // n = 8: plain 10, colour 11: the files differ by a column.
      {"Bob Host", S(10) + "Brought to you by your host: Bob Host " + S(12),
       S(11) + "Brought to you by your host: " + E + "[0;1;37;40mBob Host" + t2 + S(12)},
      {"YOUR NAME", S(10) + "Brought to you by your SysOp: Your Name " + S(10),
       S(10) + "Brought to you by your SysOp: " + E + "[0;1;37;40mYour Name" + t2 + S(11)},
  };
  // FooterDone is not reset here, because only the issuer line is searched for and the footer
  // comes after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // The name decides the wording: one that matches the board's SysOp without regard to case,
    // like YOUR NAME, is printed as the options spell it.
    std::strcpy(job.Conf.Sysop, c.host.c_str());
    std::string colour, plain;
    write(colour, plain);
    EXPECT_NE(plain.find("\xB3  O  | " + c.plainLine + " |  O  \xB3"), std::string::npos);
    // The band code follows the left margin directly and the frame code follows the fill, so the
    // match covers the full width of the content.
    EXPECT_NE(colour.find("\xB3  O  | " + t2 + c.colourTail + E + "[0;5;34;47m|"), std::string::npos);
  }
}

TEST_F(PaperFixture, EveryItemStartsInTheFirstBand) {
  // Two later items of two text lines: 11 framed lines each, so the first
  // ends in band 2; the second begins in band 1 again.
  ExpectItem it{"T", "t", "D", {"1", "2"}};
  use(it);
  // Both items are later ones, because a footer in the first would make the two copies differ.
  job.FooterDone = true;
  BulletinText c1, c2;
  PAPERBODY(job, c1, nullptr);
  PAPERBODY(job, c2, nullptr);
  EXPECT_EQ(c1.bytes(), c2.bytes());
  const std::string t1 = E + "[0;5;30;42m", t2 = E + "[0;30;47m";
  std::vector<std::string> bands;
  const std::string& s = c1.bytes();
  for (size_t at = 0; at < s.size();) {
    size_t end = s.find(NL, at);
    std::string line = s.substr(at, end - at);
    // The band is known by its colour code. The closing dashes carry neither code and give a
    // hyphen.
    bands.push_back(line.find(t1) != std::string::npos   ? "1"
                    : line.find(t2) != std::string::npos ? "2"
                                                         : "-");
    at = end + 2;
    // What remains after the last line is the reset without a line end. Going on would make find
    // return npos, and npos + 2 wraps to 1, so the loop would start over without end.
    if (s.find(NL, at) == std::string::npos) break;
  }
  EXPECT_EQ(bands,
            (std::vector<std::string>{"1", "1", "1", "2", "2", "2", "1", "1", "1", "2", "-"}));
}

}  // namespace
}  // namespace kvexport
