// A board for the Create and Edit news tests: a temporary directory with
// options and a conference table, a headless screen, scripted keys, and
// readers for what ended up in NEWSTEXT.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "news/memo_text.h"
#include "news/news_table.h"
#include "screen/core/screen.h"
#include "screen/platform/headless_backend.h"
#include "screen/platform/keys.h"
#include "settings/conf_pick.h"
#include "settings/conf_table.h"
#include "settings/options.h"
#include "tests/support/file_bytes.h"
#include "tests/support/open_handles.h"
#include "tests/support/temp_dir.h"

namespace kvnews {

// Fatal database failures seen by the action under test (it stops there).
inline std::vector<std::string> fatals;
inline void recordFatal(const char* message) { fatals.emplace_back(message); }

inline std::string trimmed(const std::string& s) {
  std::string t(s);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
  return t;
}

// One stored item as the index walk meets it.
struct StoredItem {
  int32_t recno = 0;
  std::string key;  // as the index holds it
  NewsRecT rec{};
  std::string text;  // memo text as read back
};

// Keys of the editor's save command.
inline const std::vector<uint16_t> kSave = {scr::key::ctrl('k'), scr::key::ctrl('q')};

class NewsBoard : public ::testing::Test {
 protected:
  kvtest::TempDir dir;
  scr::HeadlessBackend backend{25};
  std::vector<std::vector<std::string>> idleScreens;

  void SetUp() override {
    fatals.clear();
    DEFAULTOPTIONS();
    ASSERT_EQ(scr::start(backend), 0);
  }
  void TearDown() override {
    scr::end();
    // Whatever the action opened it closed again.
    EXPECT_EQ(kvtest::openHandles(), 0);
  }

  void addConference(int number, const char* seqnc) {
    ConfFiles files = OPENCONFCREATE();
    ConfRec rec{};
    CONFKEY(number, rec.Conf_Nr);
    std::strcpy(rec.Conf_Nm, ("Conference " + std::to_string(number)).c_str());
    std::strcpy(rec.Path, ".");
    std::strcpy(rec.ANSI_Nm, "NEWSA");
    std::strcpy(rec.ASCII_Nm, "NEWS");
    std::strcpy(rec.Seqnc, seqnc);
    rec.Format[0] = '1';
    int32_t r = TFDNEWREC(files.dbf);
    ASSERT_GT(r, 0);
    ASSERT_EQ(TFIPUTKEY(files.ndx, rec.Conf_Nr, r), 0);
    ASSERT_EQ(TFDWRITE(files.dbf, r, &rec, TF_LIVE), 0);
    CLOSECONF(files);
  }

  std::string seqncOf(int number) {
    ConfFiles files;
    if (!OPENCONF(files)) return "<no table>";
    char key[5];
    CONFKEY(number, key);
    ConfRec rec{};
    int32_t r = FINDCONF(files, key, rec);
    CLOSECONF(files);
    return r > 0 ? std::string(rec.Seqnc) : "<none>";
  }

  // The conference the next CREATENEWS is for, as the picker hands it over.
  int16_t chosen = 0;
  void choose(int conf) { chosen = static_cast<int16_t>(conf); }

  // Adds an item as KVINTAKE would; returns its record number.
  int32_t addItem(int conf, int seq, const std::string& title, const std::vector<std::string>& lines) {
    NewsTable news;
    EXPECT_EQ(OPENNEWSTEXT(news, recordFatal), 0);
    std::memset(&news.rec, 0, sizeof news.rec);
    NUMTEXT4(conf, news.rec.ConfNr);
    NUMTEXT4(seq, news.rec.SeqNr);
    std::strcpy(news.rec.FmtDate, "May 2, 1993");
    std::strcpy(news.rec.Title, title.c_str());
    std::strcpy(news.rec.Time, "08:15");
    news.rec.Incl = 1;
    int32_t r = TFDNEWREC(news.dbf);
    EXPECT_GT(r, 0);
    int32_t block = 0;
    std::string memo = MEMOTEXTOF(lines);
    if (!memo.empty()) {
      EXPECT_EQ(TFDMEMOWRITE(news.dbf, &block, memo.c_str()), 0);
    }
    std::memcpy(&news.rec.Memo, &block, sizeof block);
    char key[9];
    NEWSKEY(news.rec.ConfNr, news.rec.SeqNr, key);
    EXPECT_EQ(TFIPUTKEY(news.ndx, key, r), 0);
    EXPECT_EQ(TFDWRITE(news.dbf, r, &news.rec, TF_LIVE), 0);
    EXPECT_EQ(CLOSENEWSTEXT(news), 0);
    return r;
  }

  // Every item in index order, with its key and text.
  std::vector<StoredItem> storedItems() {
    std::vector<StoredItem> out;
    int16_t dbf = TFDOPEN(NEWS_TABLE);
    int16_t ndx = TFIOPEN(NEWS_TABLE);
    EXPECT_GE(dbf, 0);
    EXPECT_GE(ndx, 0);
    if (dbf < 0 || ndx < 0) return out;
    char key[16] = {};
    for (int32_t r = TFIFIRST(ndx, key); r > 0; r = TFINEXT(ndx, key)) {
      StoredItem it;
      it.recno = r;
      it.key = key;
      EXPECT_EQ(TFDREAD(dbf, r, &it.rec), 0);
      int32_t block;
      std::memcpy(&block, &it.rec.Memo, sizeof block);
      int16_t len = 0;
      EXPECT_EQ(TFDMEMOLEN(dbf, block, &len), 0);
      std::string text(static_cast<size_t>(len) + 1, '\0');
      EXPECT_EQ(TFDMEMOREAD(dbf, block, text.data()), 0);
      it.text = text.c_str();
      out.push_back(it);
    }
    TFICLOSE(ndx);
    TFDCLOSE(dbf);
    return out;
  }

  // The bytes of every data file, to show that nothing was written.
  std::vector<kvtest::Bytes> dataFiles() {
    std::vector<kvtest::Bytes> out;
    for (const char* f : {"KORVELAN.dbf", "KORVELAN.ndx", "NEWSTEXT.dbf", "NEWSTEXT.dbt",
                          "NEWSTEXT.ndx"})
      out.push_back(kvtest::fileExists(f) ? kvtest::readFile(f) : kvtest::Bytes{});
    return out;
  }

  // Queues keys; when they run out, the screen is kept and Esc pressed (at
  // most a few times, to close a message box).
  void script(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) backend.addKey(k);
    auto idle = std::make_shared<int>(0);
    backend.setIdle([this, idle](scr::HeadlessBackend& b) {
      std::vector<std::string> rows;
      for (int r = 0; r < b.rows(); ++r) rows.push_back(b.rowText(r));
      idleScreens.push_back(rows);
      if (++*idle <= 3) b.addKey(scr::key::Esc);
    });
  }

  bool shownOnIdle(const std::string& text) const {
    for (const auto& screen : idleScreens)
      for (const std::string& row : screen)
        if (row.find(text) != std::string::npos) return true;
    return false;
  }
};

// Keys that type a text.
inline std::vector<uint16_t> typed(const std::string& text) {
  std::vector<uint16_t> keys;
  for (unsigned char c : text) keys.push_back(scr::key::forChar(c));
  return keys;
}

inline std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace kvnews
