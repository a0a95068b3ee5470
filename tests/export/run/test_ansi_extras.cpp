// The UTF-8 copy and the SAUCE record of an ANSI board's colour bulletin:
// off by default (every file as it was), on only for the ANSI dialect,
// judged by readers that are not ours: pyte and xterm.js read the copy as
// pyte reads the CP437 bulletin; ansilove and a reader written from the
// published SAUCE layout read the record. View and the web page see the
// bulletin as if it had none.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export/layouts/bulletin_decode.h"
#include "export/view/view_news.h"
#include "settings/bulletin_switches.h"
#include "settings/switch_file.h"
#include "settings/web_option.h"
#include "tests/export/export_fixture.h"
#include "tests/export/pyte_cells.h"
#include "tests/support/program_run.h"
#include "tests/support/tmux_session.h"
#include "text/cp437.h"

namespace kvexport {
namespace {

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

BulletinPicture decoded(const std::string& path, BulletinCharset charset) {
  return DECODEBULLETIN(fileText(path), 'A', kBulletinMaxRows, charset);
}

std::map<std::string, std::string> sauceFields(const std::string& path) {
  const kvtest::RunResult r = kvtest::runCommand(
      "/usr/bin/python3 " + std::string(KV_SOURCE_DIR) + "/tests/export/sauce_read.py " +
      kvtest::shellQuote(path));
  EXPECT_EQ(r.code, 0) << r.err;
  std::map<std::string, std::string> fields;
  size_t at = 0;
  while (at < r.out.size()) {
    size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    const std::string line = r.out.substr(at, end - at);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    at = end + 1;
  }
  return fields;
}

// Cells of xterm.js (headless) for a UTF-8 file, as the decoder's cells;
// the package is installed into the build tree the first time.
std::vector<BulletinRow> xtermCells(const std::string& file, int rows, std::string& why) {
  const std::string prefix = std::string(KV_TEST_BIN_DIR) + "/../node";
  const std::string modules = prefix + "/node_modules";
  const std::string install =
      "flock " + kvtest::shellQuote(prefix + ".lock") + " sh -c " +
      kvtest::shellQuote("test -d " + modules + "/@xterm/headless || { mkdir -p " + prefix +
                         " && cp " + KV_SOURCE_DIR + "/tests/export/xterm/package.json " +
                         prefix + "/ && npm install --prefix " + prefix +
                         " --no-audit --no-fund --loglevel=error; }");
  const kvtest::RunResult setup = kvtest::runCommand(install);
  if (setup.code != 0) {
    why = "npm install @xterm/headless failed: " + setup.err;
    return {};
  }
  const kvtest::RunResult r = kvtest::runCommand(
      "node " + std::string(KV_SOURCE_DIR) + "/tests/export/xterm/xterm_cells.js " +
      kvtest::shellQuote(modules) + " " + kvtest::shellQuote(file) + " " + std::to_string(rows));
  if (r.code != 0) {
    why = "xterm_cells.js: " + r.err;
    return {};
  }
  std::vector<BulletinRow> cells;
  size_t at = 0;
  while (at < r.out.size()) {
    const size_t end = r.out.find('\n', at);
    const std::string line = r.out.substr(at, end - at);
    at = end == std::string::npos ? r.out.size() : end + 1;
    if (line.size() != 8 * kBulletinCols) {
      why = "bad line from xterm_cells.js: " + line;
      return {};
    }
    BulletinRow row;
    for (size_t c = 0; c < row.size(); ++c) {
      const auto ch = static_cast<char32_t>(std::stoul(line.substr(8 * c, 6), nullptr, 16));
      const int byte = ch == 0 ? ' ' : cp437::byteOf(ch);
      row[c].glyph = static_cast<uint8_t>(byte < 0 ? '?' : byte);
      row[c].attr = static_cast<uint8_t>(std::stoi(line.substr(8 * c + 6, 2), nullptr, 16));
    }
    cells.push_back(row);
  }
  return cells;
}

class AnsiExtrasBoard : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    ASSERT_EQ(::mkdir("out", 0777), 0);
    // CP437 beyond ASCII in the board's, the SysOp's and the items' texts.
    std::strcpy(BoardOptions.Bbs_Name, "Caf\x82 \xc9\xcd\xbb BBS");
    std::strcpy(BoardOptions.Sysop_Name, "Ren\x82 M\x81ller");
  }
  void board(char codes, char format = '2') {
    BoardOptions.Codes = codes;
    Conference c = conference(1);
    c.name = "Nouvelles du jour \xb0\xb1\xb2";
    c.ansi = codes == 'A' ? "NEWS.ANS" : "";
    c.ascii = "NEWS.ASC";
    c.format = format;
    addConference(c);
    addItems({{1, 1, "Gr\x81\xe1 \xc4\xc4 \x9c 5", {"Line one.", "", "Line three of the news."}},
              {1, 2, "\xda\xc4\xbf Newer \xdb\xdb", {"Short."}}});
  }
  // The files of out/, but the feed, which carries the time of its export.
  std::map<std::string, kvtest::Bytes> files() {
    std::map<std::string, kvtest::Bytes> out;
    for (const std::string& f : dirList("out"))
      if (f != "NEWS.XML") out[f] = kvtest::readFile("out/" + f);
    return out;
  }
  void expectFiles(const std::map<std::string, kvtest::Bytes>& want) {
    const auto now = files();
    ASSERT_EQ(now.size(), want.size());
    for (const auto& [name, bytes] : want) {
      ASSERT_EQ(now.count(name), 1u) << name;
      EXPECT_TRUE(now.at(name) == bytes) << name << " differs";
    }
  }
};

TEST_F(AnsiExtrasBoard, OffByDefaultAndOnlyForTheAnsiDialect) {
  for (char codes : {'A', 'P', 'W', 'R', 'S'}) {
    SCOPED_TRACE(codes);
    ASSERT_EQ(std::system("rm -rf out/* NEWSTEXT.* KORVELAN.*"), 0);
    board(codes);
    ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
    const auto off = files();
    for (const auto& [name, bytes] : off)
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x1A), 0) << name;
    // A switch file that says anything but "Y" is off too.
    ASSERT_TRUE(WRITESWITCH(Utf8CopyFileName, false));
    std::ofstream(SauceFileName) << "on\r\n";
    ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
    expectFiles(off);
    if (codes == 'A') continue;
    // Another dialect writes neither, whatever the switches say.
    ASSERT_TRUE(WRITESWITCH(Utf8CopyFileName, true));
    ASSERT_TRUE(WRITESWITCH(SauceFileName, true));
    ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
    expectFiles(off);
  }
}

TEST_F(AnsiExtrasBoard, CopyAndRecordBesideTheSameBulletin) {
  board('A');
  ASSERT_TRUE(WRITEWEBOPTION(true));
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  const auto off = files();
  const kvtest::Bytes plainAnsi = off.at("NEWS.ANS");

  ASSERT_TRUE(WRITESWITCH(Utf8CopyFileName, true));
  ASSERT_TRUE(WRITESWITCH(SauceFileName, true));
  const ExportOutcome on = EXPORTCONF(1, ExportChoice::All);
  ASSERT_EQ(on.end, ExportEnd::Written) << on.message;
  EXPECT_NE(std::find(on.files.begin(), on.files.end(), "out/NEWS.UTF8.ANS"), on.files.end());
  auto now = files();
  ASSERT_EQ(now.count("NEWS.UTF8.ANS"), 1u);
  EXPECT_EQ(now.size(), off.size() + 1);  // no temporary file left
  // Every other file is as it was, the web page too; the bulletin has the
  // end mark and the record after its own bytes.
  const kvtest::Bytes ansi = now.at("NEWS.ANS");
  ASSERT_EQ(ansi.size(), plainAnsi.size() + 129);
  EXPECT_TRUE(std::equal(plainAnsi.begin(), plainAnsi.end(), ansi.begin()));
  EXPECT_EQ(ansi[plainAnsi.size()], 0x1A);
  for (const auto& [name, bytes] : off)
    if (name != "NEWS.ANS") {
      EXPECT_TRUE(now.at(name) == bytes) << name << " differs";
    }

  // View reads the bulletin as it was, and the copy cell for cell as well.
  BulletinPicture view, viewBefore;
  ASSERT_TRUE(READBULLETIN("out/NEWS.ANS", 'A', view));
  viewBefore = DECODEBULLETIN(std::string(plainAnsi.begin(), plainAnsi.end()), 'A');
  EXPECT_EQ(view.rows, viewBefore.rows);
  EXPECT_EQ(decoded("out/NEWS.UTF8.ANS", BulletinCharset::Utf8).rows, viewBefore.rows);
  // The copy holds the bulletin's glyphs as Unicode: the board's name.
  EXPECT_NE(fileText("out/NEWS.UTF8.ANS").find("Caf\u00e9 \u2554\u2550\u2557 BBS"),
            std::string::npos);

  // The record, read from the published layout.
  char today[16];
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(today, sizeof today, "%Y%m%d", &tm);
  const std::map<std::string, std::string> want = {
      {"title", "Nouvelles du jour \u2591\u2592\u2593"},
      {"author", "Ren\u00e9 M\u00fcller"},
      {"group", "Caf\u00e9 \u2554\u2550\u2557 BBS"},
      {"date", today},
      {"filesize", std::to_string(plainAnsi.size())},
      {"datatype", "1"},
      {"filetype", "1"},
      {"tinfo1", "80"},
      {"tinfo2", std::to_string(viewBefore.rows.size())},
      {"tinfo3", "0"},
      {"tinfo4", "0"},
      {"comments", "0"},
      {"ice", "0"},  // the bulletin's SGR 5 is blink
      {"tflags", "0"},
      {"tinfos", "IBM VGA"},
      {"eof_at", std::to_string(plainAnsi.size())},
  };
  EXPECT_EQ(sauceFields("out/NEWS.ANS"), want);

  // ansilove, an art renderer of its own, finds the same record.
  if (std::system("command -v ansilove > /dev/null 2>&1") == 0) {
    const kvtest::RunResult r = kvtest::runCommand("ansilove -s out/NEWS.ANS");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const std::string& line :
         {std::string("Id: SAUCE v00"), std::string("Title: Nouvelles du jour \xb0\xb1\xb2"),
          std::string("Author: Ren\x82 M\x81ller"), std::string("Group: Caf\x82 \xc9\xcd\xbb BBS"),
          "Date: " + std::string(today), std::string("Datatype: 1"), std::string("Filetype: 1"),
          std::string("Tinfo1: 80"), "Tinfo2: " + std::to_string(viewBefore.rows.size()),
          std::string("Tinfos: IBM VGA")})
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

TEST_F(AnsiExtrasBoard, PyteAndXtermReadTheCopyAsPyteReadsTheBulletin) {
  if (!pyteAvailable()) GTEST_SKIP() << "no python3-pyte";
  for (char format : {'1', '2', '3'}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(std::system("rm -rf out/* NEWSTEXT.* KORVELAN.*"), 0);
    board('A', format);
    ASSERT_TRUE(WRITESWITCH(Utf8CopyFileName, true));
    ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
    // A screen tall enough that nothing scrolls: terminals differ in the
    // colour of the lines a scroll brings in, the files do not.
    const int rows = static_cast<int>(decoded("out/NEWS.ANS", BulletinCharset::Cp437).rows.size()) + 2;
    const std::vector<BulletinRow> bulletin = pyteCells("out/NEWS.ANS", rows);
    ASSERT_EQ(bulletin.size(), static_cast<size_t>(rows));
    // The judge sees the glyphs beyond ASCII: the newer item's title.
    bool title = false;
    for (const BulletinRow& row : bulletin)
      for (size_t c = 0; c + 2 < row.size(); ++c)
        title = title || (row[c].glyph == 0xDA && row[c + 1].glyph == 0xC4 && row[c + 2].glyph == 0xBF);
    EXPECT_TRUE(title);
    const std::vector<BulletinRow> pyteCopy = pyteCells("out/NEWS.UTF8.ANS", rows, "utf-8");
    EXPECT_EQ(pyteCopy, bulletin);
    std::string why;
    const std::vector<BulletinRow> xterm = xtermCells("out/NEWS.UTF8.ANS", rows, why);
    ASSERT_FALSE(xterm.empty()) << why;
    ASSERT_EQ(xterm.size(), bulletin.size());
    for (size_t r = 0; r < xterm.size(); ++r)
      EXPECT_EQ(xterm[r], bulletin[r]) << r << "\n"
                                       << describe(xterm[r]) << "\n" << describe(bulletin[r]);
  }
}

TEST_F(AnsiExtrasBoard, AFailedCopyLeavesEveryOldFile) {
  board('A');
  ASSERT_TRUE(WRITESWITCH(Utf8CopyFileName, true));
  ASSERT_TRUE(WRITESWITCH(SauceFileName, true));
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  const auto before = files();
  addItems({{1, 3, "Newest", {"More news."}}});
  // A directory where the copy goes cannot be replaced.
  ASSERT_EQ(::rename("out/NEWS.UTF8.ANS", "keep"), 0);
  ASSERT_EQ(::mkdir("out/NEWS.UTF8.ANS", 0777), 0);
  const ExportOutcome outcome = EXPORTCONF(1, ExportChoice::All);
  EXPECT_EQ(outcome.end, ExportEnd::Failed);
  EXPECT_EQ(outcome.message, "Cannot replace out/NEWS.UTF8.ANS: is a directory, not a file");
  ASSERT_EQ(::rmdir("out/NEWS.UTF8.ANS"), 0);
  ASSERT_EQ(::rename("keep", "out/NEWS.UTF8.ANS"), 0);
  expectFiles(before);
  ASSERT_EQ(EXPORTCONF(1, ExportChoice::All).end, ExportEnd::Written);
  EXPECT_NE(fileText("out/NEWS.UTF8.ANS").find("Newest"), std::string::npos);
}

}  // namespace
}  // namespace kvexport
