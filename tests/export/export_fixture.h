// A small board for export tests: a temporary directory with the options,
// a conference table and a news table, and a headless screen to run the
// export on.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "export/run/export_news.h"
#include "news/memo_text.h"
#include "news/news_table.h"
#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "settings/conf_table.h"
#include "settings/options.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kvexport {

inline void failOnFatal(const char* message) { ADD_FAILURE() << "database failure: " << message; }

struct Conference {
  int number = 1;
  std::string name;
  std::string sysop;
  std::string path = "out";
  std::string ansi = "NEWSA";
  std::string ascii = "NEWS";
  char format = '1';
};

inline Conference conference(int number, const std::string& path = "out") {
  Conference c;
  c.number = number;
  c.path = path;
  return c;
}

struct Item {
  int conf = 1;
  int seq = 1;
  std::string title;
  std::vector<std::string> lines;
  std::string time = "16:30:57";
  std::string date = "December 3, 1988";
};

// What the index holds for one item, read back after an export.
struct Stored {
  int32_t recno;
  std::string seq;    // Seq_Nbr as stored
  std::string title;  // without trailing blanks
  bool include;
};

// Items from..to of conference conf, titled "Item <seq>", and their titles
// as the bulletin lists them, newest first.
inline std::vector<Item> numbered(int conf, int from, int to) {
  std::vector<Item> items;
  for (int s = from; s <= to; ++s)
    items.push_back({conf, s, "Item " + std::to_string(s), {"Text of " + std::to_string(s)}});
  return items;
}

inline std::vector<std::string> titlesNewestFirst(int from, int to) {
  std::vector<std::string> t;
  for (int s = to; s >= from; --s) t.push_back("Item " + std::to_string(s));
  return t;
}

inline std::string trimmed(const char* s) {
  std::string t(s);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
  return t;
}

inline std::string fileText(const std::string& path) {
  kvtest::Bytes b = kvtest::readFile(path);
  return std::string(b.begin(), b.end());
}

// Whether a captured screen shows `text` on any of its rows.
inline bool onScreen(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

class ExportBoard : public ::testing::Test {
 protected:
  kvtest::TempDir dir;
  NewsTable news;  // the tests' own opening of the news table
  scr::HeadlessBackend backend{25};
  std::vector<std::vector<std::string>> idleScreens;  // rows shown each time the keys ran out
  std::vector<scr::CellScreen> idleCells;             // and the cells of those screens

  void SetUp() override {
    DEFAULTOPTIONS();
    std::strcpy(BoardOptions.Bbs_Name, "Your BBS");
    std::strcpy(BoardOptions.Sysop_Name, "Your Name");
    ASSERT_EQ(scr::start(backend), 0);
  }
  void TearDown() override { scr::end(); }

  void addConference(const Conference& c) {
    ConfFiles files = OPENCONFCREATE();
    ConfRec rec{};
    CONFKEY(c.number, rec.Conf_Nr);
    std::strcpy(rec.Conf_Nm, c.name.c_str());
    std::strcpy(rec.Sysop, c.sysop.c_str());
    std::strcpy(rec.Path, c.path.c_str());
    std::strcpy(rec.ANSI_Nm, c.ansi.c_str());
    std::strcpy(rec.ASCII_Nm, c.ascii.c_str());
    std::strcpy(rec.Seqnc, "   1");
    rec.Format[0] = c.format;
    int32_t r = TFDNEWREC(files.dbf);
    ASSERT_GT(r, 0);
    ASSERT_EQ(TFIPUTKEY(files.ndx, rec.Conf_Nr, r), 0);
    ASSERT_EQ(TFDWRITE(files.dbf, r, &rec, TF_LIVE), 0);
    CLOSECONF(files);
  }

  void addItems(const std::vector<Item>& items) {
    ASSERT_EQ(OPENNEWSTEXT(news, failOnFatal), 0);
    for (const Item& it : items) {
      std::memset(&news.rec, 0, sizeof news.rec);
      NUMTEXT4(it.conf, news.rec.ConfNr);
      NUMTEXT4(it.seq, news.rec.SeqNr);
      std::strcpy(news.rec.FmtDate, it.date.c_str());
      std::strcpy(news.rec.Title, it.title.c_str());
      std::strcpy(news.rec.Time, it.time.c_str());
      news.rec.Incl = 0;  // the export marks them itself
      int32_t r = TFDNEWREC(news.dbf);
      ASSERT_GT(r, 0);
      int32_t block = 0;
      std::string memo = MEMOTEXTOF(it.lines);
      if (!memo.empty()) {
        ASSERT_EQ(TFDMEMOWRITE(news.dbf, &block, memo.c_str()), 0);
      }
      news.rec.Memo = block;
      char key[9];
      NEWSKEY(news.rec.ConfNr, news.rec.SeqNr, key);
      ASSERT_EQ(TFIPUTKEY(news.ndx, key, r), 0);
      ASSERT_EQ(TFDWRITE(news.dbf, r, &news.rec, TF_LIVE), 0);
    }
    ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  }

  // The items of a conference as the index holds them now.
  std::vector<Stored> stored(int conf) {
    std::vector<Stored> out;
    if (OPENNEWSREAD(news, nullptr) != 0) return out;
    WALKNEWS(news, conf, [&](int32_t r) {
      out.push_back({r, news.rec.SeqNr, trimmed(news.rec.Title), news.rec.Incl != 0});
      return true;
    });
    CLOSENEWSTEXT(news);
    return out;
  }

  // Runs the export with these keys; each time they run out the screen is
  // kept in idleScreens and Esc is pressed (closing an error box), at most
  // a few times.
  void runExport(int conf, const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) backend.addKey(k);
    int idle = 0;
    backend.setIdle([this, &idle](scr::HeadlessBackend& b) {
      std::vector<std::string> rows;
      for (int r = 0; r < b.rows(); ++r) rows.push_back(b.rowText(r));
      idleScreens.push_back(rows);
      idleCells.push_back(b.shown());
      if (++idle <= 3) b.addKey(0x011B);
    });
    EXPECT_NO_THROW(EXPORTNEWS(static_cast<int16_t>(conf)));
    backend.setIdle(nullptr);
  }

  // The titles of a plain bulletin, in file order.
  static std::vector<std::string> subjects(const std::string& bulletin) {
    std::vector<std::string> out;
    const std::string tag = "Subject:  ";
    for (size_t at = bulletin.find(tag); at != std::string::npos;
         at = bulletin.find(tag, at + 1)) {
      size_t from = at + tag.size();
      out.push_back(bulletin.substr(from, bulletin.find("\r\n", from) - from));
    }
    return out;
  }
};

}  // namespace kvexport
