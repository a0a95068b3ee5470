// The View screen driven with scripted keys over exported bulletins.
#include "export/view/view_news.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "export/layouts/colour_codes.h"
#include "export/run/export_news.h"
#include "screen/platform/keys.h"
#include "tests/export/export_fixture.h"

namespace kvexport {
namespace {

namespace k = scr::key;

constexpr int kShownRows = 24;  // a 25-row screen less the status line

class ViewNews : public ExportBoard {
 protected:
  // Six items of three lines each give a bulletin longer than two screens, which the paging tests
  // depend on.
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
    addConference(conference(1));
    std::vector<Item> items;
    for (int i = 1; i <= 6; ++i)
      items.push_back({1, i, "Item " + std::to_string(i), {"line a", "line b", "line c"}});
    addItems(items);
  }

  ConfRec rec() const {
    ConfRec r{};
    std::strcpy(r.Path, "out");
    std::strcpy(r.ANSI_Nm, "NEWSA");
    std::strcpy(r.ASCII_Nm, "NEWS");
    return r;
  }

  // Reads the file with the decoder directly, giving the picture that the screen frames are then
  // measured against. A code of '\0' reads the plain copy.
  BulletinPicture decoded(const std::string& file, char codes) {
    BulletinPicture pic;
    EXPECT_TRUE(READBULLETIN(file, codes, pic)) << file;
    return pic;
  }

  // Runs View; frames[0] is the screen before the first key, frames[i] the
  // screen after keys[i - 1]. Esc follows the keys.
  std::vector<scr::CellScreen> view(const std::vector<uint16_t>& keys) {
    // The idle callback runs when View waits for input: it saves the screen, then supplies one
    // key. With two keys, the first three calls save frames 0, 1 and 2, and the third adds Esc.
    // Esc is offered at most three times, so a View that ignores it is not fed forever.
    std::vector<scr::CellScreen> frames;
    size_t next = 0;
    backend.setIdle([&](scr::HeadlessBackend& b) {
      frames.push_back(b.shown());
      if (next < keys.size())
        b.addKey(keys[next++]);
      else if (frames.size() <= keys.size() + 3)
        b.addKey(k::Esc);
    });
    EXPECT_NO_THROW(VIEWNEWS(1));
    // The callback holds references to the locals of this call, so it must be removed before they
    // go out of scope.
    backend.setIdle(nullptr);
    return frames;
  }

  static std::string status(const scr::CellScreen& s) { return s.rowText(kShownRows); }

  // The frame shows the picture's rows from `top`, cell for cell.
  static void expectRows(const scr::CellScreen& s, const BulletinPicture& pic, size_t top) {
    // Rows past the end of the picture are compared with a default BulletinRow, so a short
    // bulletin must leave the rest of the screen blank. The first differing cell ends the check,
    // which keeps one shift from reporting hundreds of failures.
    for (int r = 0; r < kShownRows; ++r) {
      const size_t at = top + static_cast<size_t>(r);
      const BulletinRow row = at < pic.rows.size() ? pic.rows[at] : BulletinRow{};
      for (int c = 0; c < kBulletinCols; ++c) {
        const BulletinCell& cell = row[static_cast<size_t>(c)];
        if (s.at(r, c).ch != cell.glyph || s.at(r, c).attr != cell.attr) {
          ADD_FAILURE() << "screen row " << r << " col " << c << " is not bulletin row " << at;
          return;
        }
      }
    }
  }
};

TEST_F(ViewNews, ShowsTheBulletinFromItsTopAndScrolls) {
  runExport(1, {k::F10});
  const BulletinPicture pic = decoded("out/NEWSA", 'A');
  const size_t n = pic.rows.size();
  // More than 48 rows put the last top row beyond 24, so the first PgDn moves a full page. With 60
  // rows, for example, last is 36.
  ASSERT_GT(n, static_cast<size_t>(2 * kShownRows));
  const size_t last = n - kShownRows;
  const scr::CellScreen before = scr::screen();

  struct Step {
    uint16_t key;
    size_t top;
  };
  // Each step starts from the top row the previous one left. The repeats after End and Home check
  // that scrolling stops at the edges: Down and PgDn stay at last, Up and PgUp stay at 0.
  const Step steps[] = {{k::PgDn, 24}, {k::Up, 23},  {k::Down, 24},    {k::End, last},
                        {k::Down, last}, {k::PgDn, last}, {k::Home, 0}, {k::Up, 0},
                        {k::PgUp, 0}, {k::PgDn, 24}, {k::PgUp, 0}};
  std::vector<uint16_t> keys;
  for (const Step& s : steps) keys.push_back(s.key);
  const std::vector<scr::CellScreen> frames = view(keys);
  ASSERT_EQ(frames.size(), keys.size() + 1);

  expectRows(frames[0], pic, 0);
  EXPECT_NE(status(frames[0]).find("out/NEWSA  rows 1-24 of " + std::to_string(n)),
            std::string::npos)
      << status(frames[0]);
  EXPECT_NE(status(frames[0]).find("Tab ASCII copy  Esc"), std::string::npos);
  EXPECT_EQ(frames[0].at(kShownRows, 0).attr, kViewStatusAttr);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    expectRows(frames[i + 1], pic, steps[i].top);
  }
  // The newest item is at the top, its title in the layout's blinking colour.
  EXPECT_EQ(frames[0].rowText(4).substr(0, 16), "Subject:  Item 6");
  // Column 10 holds the first letter of the title, after the eight characters of "Subject:" and
  // two spaces.
  EXPECT_EQ(frames[0].at(4, 10).attr, 0x8E);
  // Esc gave the screen back as it was.
  EXPECT_EQ(scr::screen().cells(), before.cells());
}

// The wheel scrolls three rows a turn, within the bulletin.
TEST_F(ViewNews, TheWheelScrollsThreeRows) {
  runExport(1, {k::F10});
  const BulletinPicture pic = decoded("out/NEWSA", 'A');
  const size_t last = pic.rows.size() - kShownRows;
  // Two turns down reach row 6, which must lie short of the end so that neither is clamped.
  ASSERT_GT(last, 6u);
  const std::vector<scr::CellScreen> frames =
      view({k::WheelDown, k::WheelDown, k::WheelUp, k::WheelUp, k::WheelUp, k::End, k::WheelDown});
  ASSERT_EQ(frames.size(), 8u);
  // The third turn up is stopped at 0, and the turn down after End stays at last.
  const size_t tops[] = {0, 3, 6, 3, 0, 0, last, last};
  for (size_t i = 0; i < std::size(tops); ++i) {
    SCOPED_TRACE(i);
    expectRows(frames[i], pic, tops[i]);
  }
}

TEST_F(ViewNews, TabSwitchesToThePlainCopyAndBack) {
  runExport(1, {k::F10});
  const BulletinPicture colour = decoded("out/NEWSA", 'A');
  const BulletinPicture plain = decoded("out/NEWS", '\0');
  const std::vector<scr::CellScreen> frames = view({k::PgDn, k::Tab, k::Tab});
  ASSERT_EQ(frames.size(), 4u);
  // Tab keeps the scroll position: the top row is still 24, which the status line, counting from
  // 1, shows as 25.
  expectRows(frames[2], plain, 24);
  EXPECT_NE(status(frames[2]).find(" out/NEWS  rows 25-"), std::string::npos) << status(frames[2]);
  EXPECT_NE(status(frames[2]).find("Tab colour codes"), std::string::npos);
  // The plain copy is light grey on black throughout.
  for (int c = 0; c < kBulletinCols; ++c) EXPECT_EQ(frames[2].at(0, c).attr, 0x07) << c;
  expectRows(frames[3], colour, 24);
}

TEST_F(ViewNews, OneFileDialectsHaveNoCopyToSwitchTo) {
  // These dialects export a single file, so Tab must leave the picture alone, beep once, and not
  // be offered in the status line.
  for (char codes : {'P', 'W', 'R', 'S'}) {
    SCOPED_TRACE(codes);
    BoardOptions.Codes = codes;
    runExport(1, {k::F10});
    const std::string file = codes == 'W' ? "out/NEWS.BBS" : "out/NEWS";
    const BulletinPicture pic = decoded(file, codes);
    // Taken after the export, so that the difference counts just the beeps made while View runs.
    const int beeps = backend.beeps();
    const std::vector<scr::CellScreen> frames = view({k::Tab});
    ASSERT_EQ(frames.size(), 2u);
    expectRows(frames[1], pic, 0);
    EXPECT_EQ(backend.beeps(), beeps + 1);
    EXPECT_NE(status(frames[1]).find(" " + file + "  rows 1-24"), std::string::npos);
    EXPECT_EQ(status(frames[1]).find("Tab"), std::string::npos);
  }
}

TEST_F(ViewNews, MissingFileOrDialectIsSaid) {
  struct Case {
    char codes;
    const char* message;
  };
  // No export has run, so the out directory holds no bulletin. The first three cases name the file
  // each dialect looks for; 'x' is no dialect, so its message names no file.
  const Case cases[] = {{'A', "No bulletin file out/NEWSA"},
                        {'W', "No bulletin file out/NEWS.BBS"},
                        {'R', "No bulletin file out/NEWS"},
                        {'x', MSG_NO_DIALECT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    BoardOptions.Codes = c.codes;
    const scr::CellScreen before = scr::screen();
    // With no keys to send, the first frame is the message itself, and Esc follows at once.
    const std::vector<scr::CellScreen> frames = view({});
    ASSERT_FALSE(frames.empty());
    std::vector<std::string> rows;
    for (int r = 0; r < frames[0].rows(); ++r) rows.push_back(frames[0].rowText(r));
    EXPECT_TRUE(onScreen(rows, c.message));
    EXPECT_EQ(scr::screen().cells(), before.cells());
  }
}

// Damaged and hostile bulletins: View shows what it can, keeps no more
// rows than its cap, and leaves with Esc.
TEST_F(ViewNews, HostileFilesAreShownWithinTheRowCap) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(15);
  std::string noise(10 * 1024 * 1024, '\0');
  // Without SUB, which would end the file at once.
  for (char& c : noise) {
    const auto b = random() & 0xFF;
    c = static_cast<char>(b == 26 ? 27 : b);
  }
  const std::string giantLine(3 * 1024 * 1024, 'g');
  // The cut flag says whether the decoder is expected to stop at its row cap for these bytes,
  // whichever dialect reads them.
  struct Case {
    const char* name;
    std::string bytes;
    bool cut;
  };
  const Case cases[] = {
      {"random bytes, 10 MB", noise, true},
      {"one giant line", giantLine, true},
      {"codes cut short", "\x1b[0;1;3@X1@1|1\x01\x1b[", false},
      {"endless cursor moves", std::string(1 << 20, '\n') + "\x1b[99999B\x1b[99999;99999HX", true},
  };
  for (const Case& c : cases) {
    for (char codes : {'A', 'P', 'W', 'R', 'S'}) {
      SCOPED_TRACE(std::string(c.name) + " " + codes);
      BoardOptions.Codes = codes;
      const std::string file = codes == 'A' ? "out/NEWSA" : codes == 'W' ? "out/NEWS.BBS" : "out/NEWS";
      kvtest::writeFile(file, c.bytes);
      const BulletinPicture pic = decoded(file, codes);
      // Checks the capacity and not just the size, so memory reserved beyond the rows in use is
      // held to the cap as well.
      EXPECT_LE(pic.rows.capacity(), kBulletinMaxRows);
      EXPECT_EQ(pic.cut, c.cut);
      const std::vector<scr::CellScreen> frames = view({k::End, k::PgUp});
      ASSERT_EQ(frames.size(), 3u);
      // A picture shorter than the screen has its top at 0; subtracting without the test would
      // wrap around, as size_t is unsigned.
      const size_t last = pic.rows.size() > kShownRows ? pic.rows.size() - kShownRows : 0;
      expectRows(frames[1], pic, last);
      // A picture cut at the cap has a "+" in its status line, while a complete one gives its
      // total after " of ".
      EXPECT_NE(status(frames[1]).find(c.cut ? "+" : " of "), std::string::npos)
          << status(frames[1]);
      // 'P', 'R' and 'S' share the name out/NEWS, so the file is removed to keep one round from
      // leaving its bytes to the next.
      std::remove(file.c_str());
    }
  }
}

}  // namespace
}  // namespace kvexport
