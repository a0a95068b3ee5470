// The web page and the feed of an export, read by their real readers:
// headless Chromium renders the page, feedparser and xmllint read the feed
// (tests/export/web_check.py). A news text full of markup and box
// characters must come through as text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "settings/web_option.h"
#include "tests/export/export_fixture.h"

namespace kvexport {
namespace {

std::string json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string jsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const std::string& s : items) out += (out.size() > 1 ? ", " : "") + json(s);
  return out + "]";
}

class WebBrowser : public ExportBoard {
 protected:
  void SetUp() override {
    ExportBoard::SetUp();
    // A zone with summer time, so that both offsets show.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
    ExportBoard::TearDown();
  }
};

TEST_F(WebBrowser, ChromiumShowsTheBulletinsCellsAndFeedReadersTheItems) {
  ASSERT_EQ(::mkdir("out", 0777), 0);
  ASSERT_TRUE(WRITEWEBOPTION(true));
  // The Header layout, whose banner boxes join across rows. Colours without
  // blink where pixels are checked; the board name's background is a
  // colour nothing else on the page has.
  const uint8_t colours[6] = {0x4F, 0x0F, 0x8E, 0x02, 0x1E, 0x3E};
  std::memcpy(BoardOptions.Header_Clr, colours, sizeof colours);
  Conference c = conference(1);
  c.name = "Local News";
  c.format = '3';
  addConference(c);
  // "╔═╗" and "█" in code page 437.
  const std::string box = "\xC9\xCD\xBB", block = "\xDB";
  const std::string hostile = "<script>alert(1)</script> & ]]> ";
  // Blocks over blocks, descenders over another coloured row (the last g
  // over none), and a row out to the 80th column.
  const std::string gypsy = "Brought to you by a gar\x87on, a gypsy, a pig";
  std::string under(35, '.');  // blank under each g but the last
  for (size_t at : {4, 20, 30}) under[at] = ' ';
  const std::string wide = "Wide:" + std::string(68, '.') + "|";
  const std::string solid = "Solid " + block + block + block + " blocks";
  addItems({
      {1, 1, "Welcome", {"First line.", "Second line."}, "16:30:57", "December 3, 1988"},
      // Another date format than the board's: read in the one that fits.
      {1, 2, "Tags " + box, {hostile + box, solid, solid, gypsy, under, wide}, "4:30 PM", "7/4/26"},
      {1, 3, "Summer & <b>bold</b>", {"Text."}, "12:05a", "30 Jun 27"},
  });
  const ExportOutcome outcome = EXPORTCONF(1, ExportChoice::All);
  ASSERT_EQ(outcome.end, ExportEnd::Written) << outcome.message;
  EXPECT_EQ(outcome.files,
            (std::vector<std::string>{"out/NEWSA", "out/NEWS", "out/NEWS.HTML", "out/NEWS.XML"}));

  const std::string boxUtf8 = "\u2554\u2550\u2557";
  const std::string id = "urn:korvelan:1";
  struct Entry {
    std::string seq, title, updated, content;
  };
  const Entry entries[] = {
      {"3", "Summer & <b>bold</b>", "2027-06-30T00:05:00+02:00", "Text."},
      {"2", "Tags " + boxUtf8, "2026-07-04T16:30:00+02:00",
       hostile + boxUtf8 + "\nSolid \u2588\u2588\u2588 blocks\nSolid \u2588\u2588\u2588 blocks\n" +
           "Brought to you by a gar\u00E7on, a gypsy, a pig\n" + under + "\n" + wide},
      {"1", "Welcome", "1988-12-03T16:30:57+01:00", "First line.\nSecond line."},
  };
  std::string list;
  std::vector<std::string> titles;
  for (const Entry& e : entries) {
    titles.push_back(e.title);
    list += std::string(list.empty() ? "" : ",\n") + "{\"id\": " + json(id + ":" + e.seq) +
            ", \"title\": " + json(e.title) + ", \"updated\": " + json(e.updated) +
            ", \"content\": " + json(e.content) + "}";
  }
  {
    std::ofstream out("expect.json");
    out << "{\"page\": " << json(dir.file("out/NEWS.HTML"))
        << ", \"feed\": " << json(dir.file("out/NEWS.XML"))
        << ", \"bulletin\": " << json(dir.file("out/NEWSA"))
        << ", \"title\": " << json("Your BBS - Local News") << ", \"feed_id\": " << json(id)
        << ", \"links\": {\"self\": \"NEWS.XML\", \"alternate\": \"NEWS.HTML\"}"
        << ", \"items\": " << jsonList(titles)
        << ", \"texts\": " << jsonList({"<script>alert(1)</script>", "& ]]>", boxUtf8})
        << ", \"name_attr\": " << int{colours[0]} << ", \"text_attr\": " << int{colours[4]}
        << ",\n\"entries\": [" << list << "]}\n";
  }
  const std::string command = "/usr/bin/python3 " KV_SOURCE_DIR "/tests/export/web_check.py " +
                              dir.file("expect.json") + " > check.log 2>&1";
  const int rc = std::system(command.c_str());
  std::ifstream log("check.log");
  std::string line, all;
  while (std::getline(log, line)) all += "  " + line + "\n";
  EXPECT_EQ(rc, 0) << all;
}

}  // namespace
}  // namespace kvexport
