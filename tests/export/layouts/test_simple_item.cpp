/*
 * Compares what the Simple layout writes for one news item, byte for byte, with expected strings
 * built here. SIMPLEBODY gives the bytes in memory from job.ItemText. SIMPLEITEM sends them to
 * files, and storeText runs before it to put the text in a memo file. Two pieces of state steer
 * the result: the global BoardOptions, set up again for each test, and job.FooterDone, which the
 * writer turns on once the credit footer is out. The tests that write files delete them after each
 * case, because a later item is added to the end of an existing file.
 */
#include "export/layouts/simple_item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "export/layouts/credit_footer.h"
#include "news/news_table.h"
#include "settings/options.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string E = "\x1b";
const std::string NL = "\r\n";
// The round brackets matter: braces would make a two-character string, since 60 is also the code
// of "<".
const std::string RULE(60, '=');
// Taken from the footer's own header, so these tests fix where the credit lines stand and not how
// they are worded.
const std::string L1 = kCreditLine1;
const std::string L2 = kCreditLine2;

// The sample board and item, default colours.
struct SimpleFixture : ::testing::Test {
  kvtest::TempDir dir;
  EXPORTJOB job;
  NewsTable news;  // where storeText keeps the text

  void SetUp() override {
    // Has to come first, since the lines below replace some of the defaults it sets.
    DEFAULTOPTIONS();
    std::strcpy(BoardOptions.Bbs_Name, "Your BBS");
    std::strcpy(BoardOptions.Sysop_Name, "Your Name");
    BoardOptions.Codes = 'A';
    // Keeps the more-prompt line out of the expected bytes; the one test about that line switches
    // it on itself.
    BoardOptions.Send_More = 'N';
    job.Item.Time = "16:30:57";
    job.Item.FmtDate = "December 3, 1988";
    job.Item.Title = "New files online";
    job.ItemText = "Two new areas are open.\nEnjoy.\n";
  }

  void TearDown() override {
    // Only tests that called storeText have the memo file open; a negative handle means there is
    // nothing to close.
    if (news.dbf >= 0) CLOSENEWSTEXT(news);
  }

  // Handed to OPENNEWSTEXT as its error callback; it marks the test as failed but lets it run on.
  static void noFatal(const char* message) { ADD_FAILURE() << message; }

  // Stores the item's text in a news memo file, where the writer reads it.
  void storeText() {
    ASSERT_EQ(OPENNEWSTEXT(news, noFatal), 0);
    int32_t block = 0;
    // The text is stored with the end mark 0x1A behind it, and the block number that comes back is
    // what the item needs to find it again.
    ASSERT_EQ(TFDMEMOWRITE(news.dbf, &block, (job.ItemText + "\x1a").c_str()), 0);
    job.Dbf = news.dbf;
    job.Item.Memo = block;
    // With the copy in memory gone, the text in the expected files can only have come from the
    // memo file.
    job.ItemText.clear();
  }

  std::string colour(bool* footerAfter = nullptr) {
    BulletinText c;
    SIMPLEBODY(job, c, nullptr);
    if (footerAfter) *footerAfter = job.FooterDone;
    return c.bytes();
  }
  // The colour text has to be produced as well, because SIMPLEBODY takes it by reference; it is
  // simply dropped.
  std::string plain() {
    BulletinText c, p;
    SIMPLEBODY(job, c, &p);
    return p.bytes();
  }
};

// The whole colour output of a first item. Each colour code opens with 0, a reset, so blink or
// bold from the code before does not carry over. The footer stands between the text and the rule
// and brings its own colour code.
std::string ansiFirst() {
  return E + "[0;1;33;44mBulletin Board News from: " + E + "[0;31;40mYour BBS" + NL +
         E + "[0;1;33;44mBrought to you by your SysOp: " + E + "[0;1;37;40mYour Name " + NL +
         E + "[0;1;33;44m at " + E + "[0;32;40m16:30:57" + E + "[0;1;33;44m on " + E +
         "[0;32;40mDecember 3, 1988" + NL + NL +
         E + "[0;1;33;44mSubject:  " + E + "[0;1;5;33;40mNew files online" + NL + NL +
         E + "[0;1;33;44mTwo new areas are open." + NL + "Enjoy." + NL +
         E + "[0;1;5;33;40m" + NL + L1 + NL + L2 + NL + NL +
         E + "[0;35;40m" + RULE + NL + E + "[0m";
}

// The same item without codes. Apart from those, one thing differs: " at " loses its leading
// space, while the space after the SysOp's name stays.
std::string plainFirst() {
  return "Bulletin Board News from: Your BBS" + NL +
         "Brought to you by your SysOp: Your Name " + NL +
         "at 16:30:57 on December 3, 1988" + NL + NL +
         "Subject:  New files online" + NL + NL +
         "Two new areas are open." + NL + "Enjoy." + NL +
         NL + L1 + NL + L2 + NL + NL + RULE + NL;
}

// FooterDone is left at its initial value, so this is the first item; one call must fill both
// texts and then turn the flag on.
TEST_F(SimpleFixture, AnsiFirstItemCarriesTheFooterInBothFiles) {
  BulletinText c, p;
  SIMPLEBODY(job, c, &p);
  EXPECT_EQ(c.bytes(), ansiFirst());
  EXPECT_EQ(p.bytes(), plainFirst());
  EXPECT_TRUE(job.FooterDone);
}

TEST_F(SimpleFixture, AnsiLaterItemHasNoFooter) {
  job.FooterDone = true;
  BulletinText c, p;
  SIMPLEBODY(job, c, &p);
  const std::string footerC = E + "[0;1;5;33;40m" + NL + L1 + NL + L2 + NL + NL;
  const std::string footerP = NL + L1 + NL + L2 + NL + NL;
  std::string wantC = ansiFirst(), wantP = plainFirst();
  // Cuts the footer out of the first item's bytes, so the two expectations cannot drift apart. The
  // match starts at the blank line above the credit, so the line end after "Enjoy." stays. If the
  // footer were not found, erase would throw on npos and the test would fail.
  wantC.erase(wantC.find(footerC), footerC.size());
  wantP.erase(wantP.find(footerP), footerP.size());
  EXPECT_EQ(c.bytes(), wantC);
  EXPECT_EQ(p.bytes(), wantP);
}

struct DialectCase {
  char codes;
  bool footer;
  std::string want;
};

TEST_F(SimpleFixture, OneFileDialectItems) {
  // Builds the expected file for any dialect. `code` turns a two-digit hex attribute, background
  // then foreground, into that dialect's colour code: "1E" becomes "@X1E" for 'P' and "@1E@" for
  // 'W'. It is `auto` because each translator below is a lambda of a different type.
  auto item = [](const std::string& start, auto code, bool footer, const std::string& reset) {
    std::string s = start + code("1E") + "Bulletin Board News from: " + code("04") + "Your BBS" +
                    NL + code("1E") + "Brought to you by your SysOp: " + code("0F") +
                    "Your Name " + NL + code("1E") + " at " + code("02") + "16:30:57" +
                    code("1E") + " on " + code("02") + "December 3, 1988" + NL + NL +
                    code("1E") + "Subject:  " + code("8E") + "New files online" + NL + NL +
                    code("1E") + "Two new areas are open." + NL + "Enjoy." + NL;
    if (footer) s += code("8E") + NL + L1 + NL + L2 + NL + NL;
    return s + code("05") + RULE + NL + reset;
  };
  storeText();
  auto pcb = [](const std::string& h) { return "@X" + h; };
  auto wc = [](const std::string& h) { return "@" + h + "@"; };
  // The Simple colours as pipe codes and as Ctrl-A codes ("^" is byte 1).
  auto pipe = [](const std::string& h) {
    // The second digit is the foreground in decimal, and the first plus 16 is the background: "1E"
    // gives 14 and 1 + 16 = 17, "8E" gives 14 and 8 + 16 = 24. A pair missing from the map makes
    // at() throw.
    static const std::map<std::string, std::string> codes = {
        {"1E", "|14|17"}, {"04", "|04|16"}, {"0F", "|15|16"},
        {"02", "|02|16"}, {"8E", "|14|24"}, {"05", "|05|16"}};
    return codes.at(h);
  };
  auto ctrlA = [](const std::string& h) {
    static const std::map<std::string, std::string> codes = {
        {"1E", "^N^H^Y^4"}, {"04", "^N^R^0"},     {"0F", "^N^H^W^0"},
        {"02", "^N^G^0"},   {"8E", "^N^H^I^Y^0"}, {"05", "^N^M^0"}};
    std::string code = codes.at(h);
    // Writing "^" in the table avoids hex escapes that would swallow a digit after them.
    for (char& c : code)
      if (c == '^') c = '\x01';
    return code;
  };
  // Rows come in pairs, first item then later item. The checks after the loop pick rows 0, 2, 4
  // and 6 by number, so a new row belongs at the end.
  const DialectCase cases[] = {
      {'P', true, item("@X00", pcb, true, "@XFF")},
      {'P', false, item("@X00", pcb, false, "@XFF")},
      {'W', true, item("", wc, true, "")},
      {'W', false, item("", wc, false, "")},
      {'R', true, item("", pipe, true, "|07|16")},
      {'R', false, item("", pipe, false, "|07|16")},
      {'S', true, item("", ctrlA, true, "\x01N")},
      {'S', false, item("", ctrlA, false, "\x01N")},
  };
  for (const DialectCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.codes) + (c.footer ? " first" : " later"));
    BoardOptions.Codes = c.codes;
    // Set in every round, because a first item leaves the flag on.
    job.FooterDone = !c.footer;
    job.PlainName = dir.file("NEWS");
    ASSERT_TRUE(SIMPLEITEM(job));
    kvtest::Bytes got = kvtest::readFile("NEWS");
    EXPECT_EQ(std::string(got.begin(), got.end()), c.want);
    std::remove("NEWS");
  }
  // The first line as the layout's description gives it.
  EXPECT_EQ(cases[0].want.substr(0, cases[0].want.find(NL)),
            "@X00@X1EBulletin Board News from: @X04Your BBS");
  EXPECT_EQ(cases[2].want.substr(0, cases[2].want.find(NL)),
            "@1E@Bulletin Board News from: @04@Your BBS");
  EXPECT_EQ(cases[4].want.substr(0, cases[4].want.find(NL)),
            "|14|17Bulletin Board News from: |04|16Your BBS");
  // The literal is split before "4" and "0" because a hex escape takes every hex digit that
  // follows: unsplit, "\x014" would be the single byte 0x14.
  EXPECT_EQ(cases[6].want.substr(0, cases[6].want.find(NL)),
            "\x01N\x01H\x01Y\x01" "4Bulletin Board News from: \x01N\x01R\x01" "0Your BBS");
}

// Each line feed becomes CR LF, and a last line without one still gets its line end. "a\n\nb\n"
// therefore gives three lines, the middle one blank. Empty text gives no line at all, while a lone
// "\n" gives one blank line. A carriage return inside a line passes through unchanged.
TEST_F(SimpleFixture, TextLinesAsTyped) {
  struct Case {
    std::string text;
    std::string lines;  // between the Subject block and the footer, plain file
  };
  const Case cases[] = {
      {"", ""},
      {"no line feed", "no line feed" + NL},
      {"a\n\nb\n", "a" + NL + NL + "b" + NL},
      {"\n", NL},
      {"cr\rinside\n", "cr\rinside" + NL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    job.ItemText = c.text;
    // Both plain() and colour() run on this job, so the flag keeps the footer out of both.
    job.FooterDone = true;
    std::string want = "Bulletin Board News from: Your BBS" + NL +
                       "Brought to you by your SysOp: Your Name " + NL +
                       "at 16:30:57 on December 3, 1988" + NL + NL +
                       "Subject:  New files online" + NL + NL + c.lines + RULE + NL;
    EXPECT_EQ(plain(), want);
    // The colour file goes from the text colour straight on to its lines.
    std::string col = colour();
    std::string head = E + "[0;1;5;33;40mNew files online" + NL + NL + E + "[0;1;33;44m";
    // Must stop the case here, since the substr below would compute a meaningless offset from
    // npos.
    ASSERT_NE(col.find(head), std::string::npos);
    EXPECT_EQ(col.substr(col.find(head) + head.size()),
              c.lines + E + "[0;35;40m" + RULE + NL + E + "[0m");
  }
}

// An empty conference SysOp, or one equal to the board's SysOp when case is ignored, gives the
// SysOp wording with the board's spelling of the name. Any other name gives the host wording,
// whose second space after the colon makes both labels equally wide.
TEST_F(SimpleFixture, SysopOrHostWording) {
  struct Case {
    const char* confSysop;
    std::string plainLine;
    std::string colourLine;
  };
  const Case cases[] = {
      {"", "Brought to you by your SysOp: Your Name ",
       E + "[0;1;33;44mBrought to you by your SysOp: " + E + "[0;1;37;40mYour Name "},
      {"YOUR name", "Brought to you by your SysOp: Your Name ",
       E + "[0;1;33;44mBrought to you by your SysOp: " + E + "[0;1;37;40mYour Name "},
      {"Jane Host", "Brought to you by your host:  Jane Host ",
       E + "[0;1;33;44mBrought to you by your host:  " + E + "[0;1;37;40mJane Host "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confSysop);
    std::strcpy(job.Conf.Sysop, c.confSysop);
    job.FooterDone = true;
    std::string p = plain();
    std::string col = colour();
    // Cuts out the second line: from just past the first CR LF, two bytes long, up to the next
    // one.
    auto line2 = [](const std::string& s) {
      size_t a = s.find(NL) + 2;
      return s.substr(a, s.find(NL, a) - a);
    };
    EXPECT_EQ(line2(p), c.plainLine);
    EXPECT_EQ(line2(col), c.colourLine);
  }
}

TEST_F(SimpleFixture, MoreCodeFollowsTheResetInTheColourFileOnly) {
  struct Case {
    char codes;
    const char* more;
    // Starts at the rule, below any footer, so FooterDone need not be set for each case. 'W' has
    // no reset code, so its line follows the rule directly. A more code that is empty or all
    // spaces adds no line.
    std::string colourTail;  // end of the colour-code file
  };
  const Case cases[] = {
      {'A', "[MORE]", RULE + NL + E + "[0m[MORE]" + NL},
      {'P', "[MORE]", RULE + NL + "@XFF[MORE]" + NL},
      {'W', "[MORE]", RULE + NL + "[MORE]" + NL},
      {'A', "   ", RULE + NL + E + "[0m"},
      {'A', "", RULE + NL + E + "[0m"},
  };
  storeText();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.codes) + c.more);
    BoardOptions.Codes = c.codes;
    BoardOptions.Send_More = 'Y';
    std::strcpy(BoardOptions.More_Code, c.more);
    job.ColourName = dir.file("COLOUR");
    job.PlainName = dir.file("PLAIN");
    ASSERT_TRUE(SIMPLEITEM(job));
    ASSERT_TRUE(SIMPLEITEM(job));  // two items: the line follows each one
    // Only 'A' writes a separate colour file; the other dialects here put their codes in the file
    // named by PlainName.
    const std::string colourFile = c.codes == 'A' ? "COLOUR" : "PLAIN";
    kvtest::Bytes got = kvtest::readFile(colourFile);
    std::string s(got.begin(), got.end());
    // Guards the subtraction below, which would wrap around if the file were shorter than the
    // tail.
    ASSERT_GE(s.size(), c.colourTail.size());
    EXPECT_EQ(s.substr(s.size() - c.colourTail.size()), c.colourTail);
    // Each item's reset is followed by the line, nothing else carries it.
    const std::string reset = c.codes == 'A' ? E + "[0m" : c.codes == 'P' ? "@XFF" : "";
    const std::string more = c.more;
    const bool blank = more.find_first_not_of(' ') == std::string::npos;
    auto count = [](const std::string& hay, const std::string& needle) {
      size_t n = 0;
      for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
      return n;
    };
    if (!blank) {
      EXPECT_EQ(count(s, RULE + NL + reset + more + NL), 2u);
      // Together with the count above, this shows that both copies sit right after a reset and
      // that there is no stray third one.
      EXPECT_EQ(count(s, more), 2u);
    }
    if (c.codes == 'A') {
      kvtest::Bytes pl = kvtest::readFile("PLAIN");
      std::string ps(pl.begin(), pl.end());
      EXPECT_EQ(ps.find('\x1b'), std::string::npos);
      if (!blank) {
        EXPECT_EQ(ps.find(more), std::string::npos);
      }
    }
    std::remove("COLOUR");
    std::remove("PLAIN");
  }
}

}  // namespace

namespace {

// Which files an item goes to, and an item that cannot reach one of them
// reaching neither.
TEST_F(SimpleFixture, FilesOfOneItem) {
  // 'A' needs both files, while 'P' and 'W' use only the plain name, so their colour file must not
  // even be created. 'X' matches no dialect: the call succeeds and writes nothing. The directory
  // "none" does not exist, so a name inside it cannot be opened, and FailedFile must then hold
  // that name exactly as given.
  struct Case {
    char codes;
    const char* colourName;
    const char* plainName;
    bool ok;
    const char* failed;
    bool colourWritten, plainWritten;
  };
  const Case cases[] = {
      {'A', "C", "P", true, "", true, true},
      {'P', "C", "P", true, "", false, true},
      {'W', "C", "P", true, "", false, true},
      {'X', "C", "P", true, "", false, false},
      {'A', "C", "none/P", false, "none/P", false, false},
      {'A', "none/C", "P", false, "none/C", false, false},
      {'P', "C", "none/P", false, "none/P", false, false},
  };
  storeText();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.codes) + " " + c.colourName + " " + c.plainName);
    BoardOptions.Codes = c.codes;
    job.ColourName = c.colourName;
    job.PlainName = c.plainName;
    // Emptied so that a name left by an earlier case cannot affect the comparison.
    job.FailedFile.clear();
    EXPECT_EQ(SIMPLEITEM(job), c.ok);
    EXPECT_EQ(job.FailedFile, c.failed);
    const kvtest::Bytes colour = kvtest::readFile("C"), plain = kvtest::readFile("P");
    EXPECT_EQ(!colour.empty(), c.colourWritten);
    EXPECT_EQ(!plain.empty(), c.plainWritten);
    if (c.ok) {  // a failed item may leave the other file created, but empty
      EXPECT_EQ(kvtest::fileExists("C"), c.colourWritten);
      EXPECT_EQ(kvtest::fileExists("P"), c.plainWritten);
    }
    std::remove("C");
    std::remove("P");
  }
}

}  // namespace
