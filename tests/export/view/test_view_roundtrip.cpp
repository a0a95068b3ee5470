// Every layout exported in every dialect and read back by View's decoder:
// the cells are those pyte shows for the layout's ANSI bulletin, for every
// row of the items (a line longer than the screen included).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "export/view/view_news.h"
#include "screen/platform/keys.h"
#include "tests/export/export_fixture.h"
#include "tests/export/pyte_cells.h"

namespace kvexport {
namespace {

constexpr int kRows = 120;

class ViewRoundTrip : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
  }

  // The bulletin of conference `number` exported in `codes`, decoded.
  BulletinPicture exported(int number, char codes) {
    BoardOptions.Codes = codes;
    runExport(number, {scr::key::F10});
    ConfRec rec{};
    std::strcpy(rec.Path, "out");
    std::strcpy(rec.ANSI_Nm, "NEWSA");
    std::strcpy(rec.ASCII_Nm, "NEWS");
    BulletinPicture pic;
    EXPECT_TRUE(READBULLETIN(VIEWFILES(rec, codes).colour, codes, pic)) << codes;
    return pic;
  }
};

TEST_F(ViewRoundTrip, EachDialectAndLayoutShowsWhatTheAnsiBulletinShows) {
  if (!pyteAvailable()) GTEST_SKIP() << "no pyte";
  for (char format : {'1', '2', '3'}) {
    SCOPED_TRACE(std::string("format ") + format);
    const int number = format - '0';
    Conference conf = conference(number);
    conf.format = format;
    addConference(conf);
    addItems({{number, 1, "Oldest", {"one", "", "three"}, "09:05", "12/03/88"},
              {number, 2, "Wide line", {std::string(70, 'w'), "after it"}},
              {number, 3, "Newest news", {"Doors reopen at noon.", "Bring a modem."}}});

    // The reference: pyte's screen of the ANSI bulletin.
    BoardOptions.Codes = 'A';
    runExport(number, {scr::key::F10});
    ASSERT_EQ(std::rename("out/NEWSA", "reference.ans"), 0);
    const std::vector<BulletinRow> want = pyteCells("reference.ans", kRows);
    ASSERT_EQ(want.size(), static_cast<size_t>(kRows));

    for (char codes : {'A', 'P', 'W', 'R', 'S'}) {
      SCOPED_TRACE(std::string("codes ") + codes);
      const BulletinPicture pic = exported(number, codes);
      // Three items fill a good part of the screen, and all of it fits.
      ASSERT_GT(pic.rows.size(), 25u);
      ASSERT_LT(pic.rows.size(), static_cast<size_t>(kRows));
      EXPECT_FALSE(pic.cut);
      int mismatches = 0;
      for (size_t r = 0; r < want.size() && mismatches < 3; ++r) {
        if (rowOf(pic, r) == want[r]) continue;
        ++mismatches;
        ADD_FAILURE() << "row " << r << "\nshown:\n"
                      << describe(rowOf(pic, r)) << "\npyte:\n"
                      << describe(want[r]);
      }
    }
  }
}

}  // namespace
}  // namespace kvexport
