// Whole exports of the Printer paper and Header layouts: the conference's
// Format picks the writer, newest item first, the footer on the first one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "screen/platform/keys.h"
#include "tests/export/export_fixture.h"
#include "tests/export/layout_expect.h"

namespace kvexport {
namespace {

using Expect = std::string (*)(const ExpectBoard&, const std::vector<ExpectItem>&, bool);

class ExportLayouts : public ExportBoard {
 protected:
  // mkdir fails if the directory is already there, so each test has to begin without one.
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
  }
};

TEST_F(ExportLayouts, PaperAndHeaderBulletinsOfEachDialect) {
  struct Case {
    char format;
    Expect expect;
    char codes;
    char more;
  };
  // Formats 2 and 3 are each run with all five dialects; the more setting is varied among them,
  // not crossed with them.
  const Case cases[] = {
      {'2', expectPaper, 'A', 'N'}, {'2', expectPaper, 'P', 'N'}, {'2', expectPaper, 'W', 'Y'},
      {'3', expectHeader, 'A', 'Y'}, {'3', expectHeader, 'P', 'N'}, {'3', expectHeader, 'W', 'N'},
      {'2', expectPaper, 'R', 'Y'}, {'2', expectPaper, 'S', 'N'},
      {'3', expectHeader, 'R', 'N'}, {'3', expectHeader, 'S', 'Y'},
  };
  int number = 1;
  // Each case has its own conference number, carried by its items too, so items left in the tables
  // by earlier cases stay out of its export.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("format ") + c.format + " codes " + c.codes + " more " + c.more);
    Conference conf = conference(number);
    conf.format = c.format;
    conf.sysop = "Jane Host";
    addConference(conf);
    // Added oldest first, the reverse of the order expected in the file. The 70-column line is
    // wider than the 60 columns of the paper layout, and the last item has no text at all.
    addItems({{number, 1, "Older", {"one", "", "three"}, "09:05", "12/03/88"},
              {number, 2, "Wide", {std::string(70, 'w')}},
              {number, 3, "Empty", {}}});
    BoardOptions.Codes = c.codes;
    BoardOptions.Send_More = c.more;
    // Set in the N cases too, where the expected bulletin holds no more code.
    std::strcpy(BoardOptions.More_Code, "[MORE]");
    // Old bulletins under both names show that dialect A replaces the two files and that the
    // others leave no NEWSA behind.
    kvtest::writeFile("out/NEWSA", std::string("old colour"));
    kvtest::writeFile("out/NEWS", std::string("old plain"));

    runExport(number, {scr::key::F10});

    ExpectBoard board;
    board.issuer = "Jane Host";
    board.sysopWording = false;
    board.codes = c.codes;
    if (c.more == 'Y') board.more = "[MORE]";
    const std::vector<ExpectItem> want = {
        {"Empty", "16:30:57", "December 3, 1988", {}},
        {"Wide", "16:30:57", "December 3, 1988", {std::string(70, 'w')}},
        {"Older", "09:05", "12/03/88", {"one", "", "three"}}};
    // Dialect A gives a plain and a coloured file; the others put their codes into a single file,
    // so only the coloured form is expected of them.
    if (c.codes == 'A') {
      EXPECT_EQ(fileText("out/NEWS"), c.expect(board, want, false));
      EXPECT_EQ(fileText("out/NEWSA"), c.expect(board, want, true));
    } else {
      const std::string name = c.codes == 'W' ? "out/NEWS.BBS" : "out/NEWS";
      EXPECT_EQ(fileText(name), c.expect(board, want, true));
      EXPECT_FALSE(kvtest::fileExists("out/NEWSA"));
    }
    std::remove("out/NEWS");
    std::remove("out/NEWSA");
    std::remove("out/NEWS.BBS");
    ++number;
  }
}

}  // namespace
}  // namespace kvexport
