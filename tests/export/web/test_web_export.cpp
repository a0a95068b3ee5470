// The web files beside the bulletins: named from the ASCII name, written
// only when the board asks, replaced together with the bulletins (a failure
// leaves the old ones), the feed's dates read from the board's formats.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/web/atom_feed.h"
#include "export/web/feed_time.h"
#include "export/web/web_export.h"
#include "settings/web_option.h"
#include "tests/export/export_fixture.h"
#include "tests/export/file_size_limit.h"
#include "tests/support/program_run.h"
#include "tests/support/tmux_session.h"

namespace kvexport {
namespace {

// Every name in a directory, hidden ones (temporary files) too.
std::vector<std::string> dirList(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WebNames, FromTheAsciiNameBesideTheBulletins) {
  struct Case {
    const char *path, *ansi, *ascii;
    char codes;
    const char *page, *feed;  // empty: not written
  };
  const Case cases[] = {
      {"out", "NEWSA", "NEWS", 'A', "out/NEWS.HTML", "out/NEWS.XML"},
      {"/srv/bbs/", "NEWS.ANS", "NEWS.ASC", 'A', "/srv/bbs/NEWS.HTML", "/srv/bbs/NEWS.XML"},
      {"", "", "BULL", 'W', "BULL.HTML", "BULL.XML"},
      {"out  ", "NEWSA", "NEWS.TXT  ", 'P', "out/NEWS.HTML", "out/NEWS.XML"},
      // A bulletin keeps its name: no web file takes it.
      {"out", "NEWSA", "NEWS.XML", 'A', "", ""},
      {"out", "news.html", "NEWS", 'A', "", ""},
      {"out", "NEWSA", "", 'A', "", ""},
      // The extensions take the case of the name: of its extension's
      // letters, else of the whole name's.
      {"out", "news.ans", "news.asc", 'A', "out/news.html", "out/news.xml"},
      {"", "", "news", 'P', "news.html", "news.xml"},
      {"", "", "News", 'P', "News.html", "News.xml"},
      {"", "", "NEWS.asc", 'P', "NEWS.html", "NEWS.xml"},
      {"", "", "news.ASC", 'P', "news.HTML", "news.XML"},
      {"", "", "news.1", 'P', "news.html", "news.xml"},
      {"", "", "NEWS.1", 'P', "NEWS.HTML", "NEWS.XML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ansi) + " " + c.ascii);
    ConfRec conf{};
    std::strcpy(conf.Path, c.path);
    std::strcpy(conf.ANSI_Nm, c.ansi);
    std::strcpy(conf.ASCII_Nm, c.ascii);
    const WebNames names = WEBNAMES(conf, BULLETINNAMES(c.path, c.ansi, c.ascii, c.codes));
    EXPECT_EQ(names.page, c.page);
    EXPECT_EQ(names.feed, c.feed);
  }
}

TEST(FeedTime, ItemTextsInEveryFormatBecomeRfc3339) {
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  struct Case {
    const char *date, *time;
    int boardFmt;
    const char* want;  // nullptr: the date cannot be read
  };
  const Case cases[] = {
      {"December 3, 1988", "16:30:57.89", 0, "1988-12-03T16:30:57.89+01:00"},
      {"3 Dec 88", "16:30:57", 1, "1988-12-03T16:30:57+01:00"},
      {"12-3-88", "4:30 PM", 2, "1988-12-03T16:30:00+01:00"},
      {"12/3/88", "4:30p", 3, "1988-12-03T16:30:00+01:00"},
      // The board's format decides between month and day first.
      {"3/12/88", "4:30", 4, "1988-12-03T04:30:00+01:00"},
      {"3/12/88", "4:30", 3, "1988-03-12T04:30:00+01:00"},
      {"12/03/88", "04:30", 5, "1988-12-03T04:30:00+01:00"},
      {"June 30, 2027", "12:05 AM", 0, "2027-06-30T00:05:00+02:00"},
      {"1 Jul 26", "12:30p", 0, "2026-07-01T12:30:00+02:00"},
      // Another format than the board's, a locale's other separators.
      {"7/4/79", "16.30.57,01", 0, "2079-07-04T16:30:57.01+02:00"},
      {"29 Feb 80", "garbled", 1, "1980-02-29T00:00:00+01:00"},
      {"2/29/81", "", 3, nullptr},
      {"Smarch 3, 1988", "16:30", 0, nullptr},
      {"13/13/88", "16:30", 4, nullptr},
      {"", "16:30", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    const std::optional<NewsMoment> t = FEEDMOMENT(c.date, c.time, c.boardFmt);
    ASSERT_EQ(t.has_value(), c.want != nullptr);
    if (t) {
      EXPECT_EQ(RFC3339(*t), c.want);
    }
    // The feed's stamp: the moment, or one that never changes.
    EXPECT_EQ(FEEDSTAMP(c.date, c.time, c.boardFmt), c.want ? c.want : "1980-01-01T00:00:00+01:00");
  }
  ::unsetenv("TZ");
  ::tzset();
}

TEST(AtomFeed, IdsFromConferenceAndSequenceNumbersAndLinksToBothFiles) {
  AtomFeed feed;
  feed.board = "Night: Owl";
  feed.confNumber = "7";
  feed.now = "2026-12-31T10:00:00+01:00";
  feed.page = "MY NEWS.HTML";
  feed.self = "MY NEWS.XML";
  feed.entries = {{"5", "a", feed.now, ""}, {"5", "b", feed.now, ""}, {"4", "c", feed.now, ""}};
  const std::string xml = ATOMFEED(feed);
  // Shared sequence numbers still give distinct ids.
  for (const char* line : {"<id>urn:korvelan:7</id>", "<id>urn:korvelan:7:5</id>",
                           "<id>urn:korvelan:7:5.2</id>", "<id>urn:korvelan:7:4</id>",
                           "<link rel=\"self\" type=\"application/atom+xml\" "
                           "href=\"MY%20NEWS.XML\"/>",
                           "<link rel=\"alternate\" type=\"text/html\" href=\"MY%20NEWS.HTML\"/>"})
    EXPECT_NE(xml.find(line), std::string::npos) << line;
  // A board renamed keeps every id.
  auto ids = [](const std::string& x) {
    std::vector<std::string> out;
    for (size_t at = x.find("<id>"); at != std::string::npos; at = x.find("<id>", at + 1))
      out.push_back(x.substr(at, x.find("</id>", at) - at));
    return out;
  };
  AtomFeed renamed = feed;
  renamed.board = "Night Owl BBS";
  EXPECT_EQ(ids(ATOMFEED(renamed)), ids(xml));
  EXPECT_EQ(ids(xml).size(), 4u);
}

class WebExportBoard : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
  }
  void board(char codes) {
    BoardOptions.Codes = codes;
    Conference c = conference(1);
    c.ascii = codes == 'A' ? "NEWS.ASC" : "NEWS";
    c.ansi = codes == 'A' ? "NEWS.ANS" : "";
    addConference(c);
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i) lines.push_back("Line " + std::to_string(i) + " of the news.");
    addItems({{1, 1, "Older", lines}, {1, 2, "Newer", {"Short."}}});
  }
};

TEST_F(WebExportBoard, OnlyWhenSwitchedOnAndTheBulletinsStayTheSame) {
  for (char codes : {'A', 'P', 'W', 'R', 'S'}) {
    SCOPED_TRACE(codes);
    ASSERT_EQ(std::system("rm -rf out/* NEWSTEXT.* KORVELAN.*"), 0);
    board(codes);
    std::vector<std::string> bulletins;
    std::vector<kvtest::Bytes> off;
    ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
    bulletins = dirList("out");
    for (const std::string& b : bulletins) off.push_back(kvtest::readFile("out/" + b));

    ASSERT_TRUE(WRITEWEBOPTION(true));
    const ExportOutcome on = EXPORTCONF(1, ExportChoice::All);
    ASSERT_EQ(on.end, ExportEnd::Written) << on.message;
    ASSERT_GE(on.files.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(on.files.end() - 2, on.files.end()),
              (std::vector<std::string>{"out/NEWS.HTML", "out/NEWS.XML"}));
    for (size_t i = 0; i < bulletins.size(); ++i)
      EXPECT_EQ(kvtest::readFile("out/" + bulletins[i]), off[i]) << bulletins[i];
    std::vector<std::string> want = bulletins;
    want.insert(want.end(), {"NEWS.HTML", "NEWS.XML"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dirList("out"), want);  // no temporary file left

    // The page shows the colour-code file decoded in the board's dialect:
    // its codes are colours, none shows as text.
    const std::string page = fileText("out/NEWS.HTML");
    EXPECT_NE(page.find("<span class=\"f15 b0\">Your Name</span>"), std::string::npos);
    for (const char* code : {"@X", "@0F@", "|15", "\x01", "\x1b"})
      EXPECT_EQ(page.find(code), std::string::npos) << code;
    const size_t newer = page.find("<h2 class=\"sr\">Newer</h2>");
    const size_t older = page.find("<h2 class=\"sr\">Older</h2>");
    ASSERT_NE(newer, std::string::npos);
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newer, older);
    // Each item's lines under its own heading.
    EXPECT_LT(page.find("Short."), older);
    EXPECT_GT(page.find("Line 19 of the news."), older);

    ASSERT_TRUE(WRITEWEBOPTION(false));
  }
}

TEST_F(WebExportBoard, AFailedWebFileLeavesEveryOldFile) {
  board('A');
  ASSERT_TRUE(WRITEWEBOPTION(true));
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  const std::vector<std::string> files = dirList("out");
  std::vector<kvtest::Bytes> old;
  for (const std::string& f : files) old.push_back(kvtest::readFile("out/" + f));
  addItems({{1, 3, "Newest", {"More news."}}});

  auto unchanged = [&] {
    EXPECT_EQ(dirList("out"), files);
    for (size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(kvtest::readFile("out/" + files[i]), old[i]) << files[i];
  };
  {
    // The page outgrows what the disk takes; the bulletins would fit.
    const auto page = std::find(files.begin(), files.end(), "NEWS.HTML");
    ASSERT_NE(page, files.end());
    const size_t pageSize = old[static_cast<size_t>(page - files.begin())].size();
    FileSizeLimit limit(pageSize - 100);
    ASSERT_TRUE(limit.ok());
    const ExportOutcome outcome = EXPORTCONF(1, ExportChoice::All);
    EXPECT_EQ(outcome.end, ExportEnd::Failed);
    EXPECT_EQ(outcome.message, "Cannot write out/NEWS.HTML");
  }
  unchanged();
  // A directory where the feed goes cannot be replaced.
  ASSERT_EQ(::rename("out/NEWS.XML", "keep.xml"), 0);
  ASSERT_EQ(::mkdir("out/NEWS.XML", 0777), 0);
  const ExportOutcome outcome = EXPORTCONF(1, ExportChoice::All);
  EXPECT_EQ(outcome.end, ExportEnd::Failed);
  EXPECT_EQ(outcome.message, "Cannot replace out/NEWS.XML: is a directory, not a file");
  ASSERT_EQ(::rmdir("out/NEWS.XML"), 0);
  ASSERT_EQ(::rename("keep.xml", "out/NEWS.XML"), 0);
  unchanged();
  // The news is still all there for the next export.
  EXPECT_EQ(stored(1).size(), 3u);
}

// One name for both bulletins is refused before the page or the feed is
// written.
TEST_F(WebExportBoard, OneFileForBothBulletinsIsRefused) {
  Conference c = conference(1);
  c.ansi = c.ascii = "NEWS";
  addConference(c);
  addItems({{1, 1, "Older", {"Old news."}}, {1, 2, "Newer", {"New news."}}});
  ASSERT_TRUE(WRITEWEBOPTION(true));
  const ExportOutcome out = EXPORTCONF(1, ExportChoice::All);
  EXPECT_EQ(out.end, ExportEnd::Failed);
  EXPECT_NE(out.why.find("same file"), std::string::npos) << out.why;
  EXPECT_FALSE(kvtest::fileExists("out/NEWS"));
  EXPECT_FALSE(kvtest::fileExists("out/NEWS.HTML"));
  EXPECT_FALSE(kvtest::fileExists("out/NEWS.XML"));
}

// What a feed reader keys its items on stays from one export to the next:
// the ids when the board's name is corrected, the stamp of an item whose
// date cannot be read.
TEST_F(WebExportBoard, FeedItemsKeepTheirIdsAndStampsAcrossExports) {
  board('A');
  addItems({{1, 3, "Undated", {"When?"}, "16:30", "Smarch 3, 1988"}});
  ASSERT_TRUE(WRITEWEBOPTION(true));
  auto entries = [] {
    const std::string xml = fileText("out/NEWS.XML");
    return xml.substr(xml.find("<entry>"));
  };
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  const std::string first = entries();
  EXPECT_NE(first.find("<id>urn:korvelan:1:3</id>\n<title>Undated</title>\n"
                       "<updated>1980-01-01T00:00:00"),
            std::string::npos)
      << first;
  EXPECT_NE(fileText("out/NEWS.XML").find("<link rel=\"self\" type=\"application/atom+xml\" "
                                          "href=\"NEWS.XML\"/>"),
            std::string::npos);
  std::strcpy(BoardOptions.Bbs_Name, "Your Board");
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  EXPECT_EQ(entries(), first);
}

TEST_F(WebExportBoard, BatchExportWritesTheSamePageAndNamesTheFiles) {
  board('A');
  EXPECT_TRUE(WRITEOPTIONS());
  ASSERT_TRUE(WRITEWEBOPTION(true));
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  const kvtest::Bytes page = kvtest::readFile("out/NEWS.HTML");
  const kvtest::RunResult r =
      kvtest::runCommand("cd / && " + kvtest::shellQuote(kvtest::binPath("korvelan")) + " -d " +
                         kvtest::shellQuote(dir.path()) + " --export 1");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "conference 1: 2 items -> " + dir.file("out/NEWS.ANS") +
                       ", NEWS.ASC, NEWS.HTML, NEWS.XML\n");
  EXPECT_EQ(kvtest::readFile("out/NEWS.HTML"), page);
}

}  // namespace
}  // namespace kvexport
