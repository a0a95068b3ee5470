#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfhandle.h"
#include "db/tfsession.h"
#include "news/create_news.h"
#include "news/edit_news.h"
#include "screen/core/screen.h"
#include "screen/core/status.h"
#include "tests/news/test_create_news_board.h"

namespace kvnews {
namespace {

namespace key = scr::key;

std::string padded(const std::string& title) { return title + std::string(50 - title.size(), ' '); }

// The stored form of a text handed over with its editor's empty last line.
std::string storedForm(std::vector<std::string> lines) {
  lines.push_back("");
  std::string text = MEMOTEXTOF(lines);
  return text.substr(0, text.size() - 2);
}

const std::vector<uint16_t> kKeepTitle = {key::Enter};

class EditNews : public NewsBoard {
 protected:
  void SetUp() override {
    NewsBoard::SetUp();
    addConference(3, "   4");
  }
  void edit(int conf, const std::vector<uint16_t>& keys) {
    script(keys);
    EDITNEWS(static_cast<int16_t>(conf), recordFatal);
    backend.setIdle(nullptr);
  }
  // The three items of conference 3, added out of sequence order.
  void threeItems() {
    addItem(3, 2, "Second", {"two"});
    addItem(3, 1, "First", {"one", "uno"});
    addItem(4, 1, "Elsewhere", {"other"});
    addItem(3, 3, "Third", {"three"});
  }
};

struct MessageCase {
  const char* name;
  bool table;
  const char* message;
};

class EditNothing : public EditNews, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(EditNothing, ShowsTheMessageAndWritesNothing) {
  const MessageCase& c = GetParam();
  if (c.table) {
    addItem(2, 1, "Before", {"b"});
    addItem(4, 1, "After", {"a"});
  }
  const std::vector<kvtest::Bytes> before = dataFiles();
  edit(3, {});
  EXPECT_TRUE(shownOnIdle(c.message));
  EXPECT_EQ(dataFiles(), before);
  EXPECT_EQ(kvtest::fileExists("NEWSTEXT.dbf"), c.table);
  EXPECT_TRUE(fatals.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EditNothing,
                         ::testing::Values(MessageCase{"NoTable", false, MSG_NO_NEWS},
                                           MessageCase{"NoItem", true, MSG_NO_NEWS_TO_EDIT}),
                         [](const auto& each) { return std::string(each.param.name); });

// A news table that is there and does not open is no "No news text": the
// failure is fatal, before any list or editor, and nothing is written.
TEST_F(EditNews, DamagedTableIsFatalNotNoNews) {
  threeItems();
  ASSERT_EQ(::truncate("NEWSTEXT.dbt", 100), 0);
  const std::vector<kvtest::Bytes> before = dataFiles();
  edit(3, {});
  ASSERT_EQ(fatals.size(), 1u);
  EXPECT_EQ(fatals[0], MSG_NEWS_OPEN);
  EXPECT_EQ(TfErr, TFE_MOPEN_SHORT);
  EXPECT_FALSE(shownOnIdle(MSG_NO_NEWS));
  EXPECT_FALSE(shownOnIdle("Second"));
  EXPECT_EQ(dataFiles(), before);
}

// The list shows the conference's items in sequence order, each title with
// its number and date;
// the picked item's title and text are rewritten, and nothing else.
TEST_F(EditNews, PickedItemGetsNewTitleAndText) {
  threeItems();
  const std::vector<StoredItem> before = storedItems();
  std::vector<std::string> listScreen, editorScreen;
  int idle = 0;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    ++idle;
    if (idle == 1) {
      for (int r = 0; r < b.rows(); ++r) listScreen.push_back(b.rowText(r));
      EXPECT_EQ(b.attrAt(6, 3), 0x4E);  // the bar on the first title
      b.addKeys({key::Down, key::Enter, key::ctrl('y')});
      b.type("Changed");
      b.addKey(key::Enter);
    } else if (idle == 2) {
      for (int r = 0; r < b.rows(); ++r) editorScreen.push_back(b.rowText(r));
      b.addKeys({key::End});
      b.type("!");
      b.addKeys({key::Down, key::Down, key::Home});
      b.type("new");
      for (uint16_t k : kSave) b.addKey(k);
    }
  });
  EDITNEWS(3, recordFatal);
  backend.setIdle(nullptr);
  ASSERT_EQ(listScreen.size(), 25u);
  const char* entries[] = {"First   #1  May 2, 1993", "Second  #2  May 2, 1993",
                           "Third   #3  May 2, 1993"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(listScreen[6 + i].substr(3, 74), entries[i] + std::string(74 - 23, ' ')) << i;
  EXPECT_EQ(listScreen[9].substr(3, 74), std::string(74, ' '));  // no fourth entry
  ASSERT_EQ(editorScreen.size(), 25u);
  EXPECT_EQ(editorScreen[5].substr(10, 3), "two");

  const std::vector<StoredItem> after = storedItems();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(before[i].key);
    EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(after[i].recno, before[i].recno);
    const bool picked = std::string(before[i].rec.Title) == padded("Second");
    for (auto member : {&NewsRecT::ConfNr, &NewsRecT::SeqNr})
      EXPECT_STREQ(after[i].rec.*member, before[i].rec.*member);
    EXPECT_STREQ(after[i].rec.FmtDate, before[i].rec.FmtDate);
    EXPECT_STREQ(after[i].rec.Time, before[i].rec.Time);
    if (picked) {
      EXPECT_EQ(std::string(after[i].rec.Title), padded("Changed"));
      EXPECT_EQ(after[i].text, "two!\n\nnew");
    } else {
      EXPECT_EQ(after[i].text, before[i].text);
      EXPECT_STREQ(after[i].rec.Title, before[i].rec.Title);
    }
  }
  EXPECT_TRUE(fatals.empty());
}

// Saving unchanged hands over the lines and the editor's empty last line;
// the memo keeps the lines byte for byte, so saving again stores the same
// text again.
TEST_F(EditNews, SavingUnchangedKeepsTheText) {
  const std::vector<std::vector<std::string>> texts = {
      {"a", "b"}, {}, {"", "x"}, {std::string(60, 'w'), "  trailing  "},
      // CP437 text above 127 (and glyphs of control bytes) shown and kept.
      {"Caf\x82 \xA4\x81\x9C\xF1", "\xC9\xCD\xBA \x7F\x01\xFF"}};
  for (size_t t = 0; t < texts.size(); ++t) {
    SCOPED_TRACE(t);
    int seq = static_cast<int>(t) + 1;
    addItem(5, seq, "Item", texts[t]);
    std::string first;
    for (int round = 0; round < 2; ++round) {
      std::vector<uint16_t> keys = kKeepTitle;
      for (int i = 0; i < seq - 1; ++i) keys.insert(keys.begin(), key::Down);
      edit(5, keys + std::vector<uint16_t>{key::Enter} + kSave);
      const std::vector<StoredItem> items = storedItems();
      ASSERT_EQ(items.size(), t + 1);
      EXPECT_EQ(items[t].text, storedForm(texts[t]));
      if (round == 0) first = items[t].text;
      EXPECT_EQ(items[t].text, first);
      EXPECT_EQ(MEMOLINESOF(items[t].text.c_str()), texts[t]);
    }
  }
}

// An item without text opens the editor with one empty line.
TEST_F(EditNews, EmptyTextOpensOneEmptyLine) {
  addItem(3, 1, "Blank", {});
  std::vector<std::string> editorScreen;
  backend.addKeys({key::Enter, key::Enter});
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (!editorScreen.empty()) return;
    for (int r = 0; r < b.rows(); ++r) editorScreen.push_back(b.rowText(r));
    for (uint16_t k : kSave) b.addKey(k);
  });
  EDITNEWS(3, recordFatal);
  backend.setIdle(nullptr);
  ASSERT_EQ(editorScreen.size(), 25u);
  EXPECT_EQ(editorScreen[5].substr(10, 60), std::string(60, ' '));
  const std::vector<StoredItem> items = storedItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "");
}

struct AbandonCase {
  const char* name;
  std::vector<uint16_t> keys;
};

class EditAbandoned : public EditNews, public ::testing::WithParamInterface<AbandonCase> {};

// Esc in the list, at the title or in the editor writes nothing; a title
// changed before Esc in the editor is dropped with the text.
TEST_P(EditAbandoned, LeavesEveryFileAsItWas) {
  threeItems();
  const std::vector<kvtest::Bytes> before = dataFiles();
  edit(3, GetParam().keys);
  EXPECT_EQ(dataFiles(), before);
  EXPECT_TRUE(fatals.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditAbandoned,
    ::testing::Values(
        AbandonCase{"EscInList", {key::Down, key::Esc}},
        AbandonCase{"EscAtTitle", std::vector<uint16_t>{key::Enter, key::ctrl('y')} + typed("New") +
                                      std::vector<uint16_t>{key::Esc}},
        AbandonCase{"TitleChangedEscInEditor",
                    std::vector<uint16_t>{key::Enter, key::ctrl('y')} + typed("New") +
                        std::vector<uint16_t>{key::Enter} + typed("more text") +
                        std::vector<uint16_t>{key::Esc} + typed("y")}),
    [](const auto& each) { return std::string(each.param.name); });

// Every item of a long conference can be picked, also past the 254th.
TEST_F(EditNews, LongConferenceListsEveryItem) {
  constexpr int kItems = 260;
  for (int s = 1; s <= kItems; ++s) addItem(3, s, "Item " + std::to_string(s), {"t"});
  edit(3, std::vector<uint16_t>{key::End, key::Enter, key::ctrl('y')} + typed("Last one") +
              std::vector<uint16_t>{key::Enter} + kSave);
  const std::vector<StoredItem> items = storedItems();
  ASSERT_EQ(items.size(), static_cast<size_t>(kItems));
  EXPECT_EQ(std::string(items.back().rec.Title), padded("Last one"));
  EXPECT_EQ(std::string(items[kItems - 2].rec.Title), padded("Item " + std::to_string(kItems - 1)));
}

// Storing leaves a word on the bottom row; leaving without storing none.
TEST_F(EditNews, StoringSaysSoOnTheBottomRow) {
  threeItems();
  edit(3, std::vector<uint16_t>{key::Down, key::Down} + kKeepTitle +
              std::vector<uint16_t>{key::Enter} + kSave);
  EXPECT_TRUE(scr::statusShown());
  EXPECT_EQ(scr::screen().rowText(24).substr(2, 31), " Item 3 stored in conference 3 ");
  scr::clearStatus();
  edit(3, std::vector<uint16_t>{key::Down, key::Esc});
  EXPECT_FALSE(scr::statusShown());
}

// Two items of one title are told apart by their numbers and dates, which
// stand in columns after the longest title.
TEST_F(EditNews, ListTellsItemsOfOneTitleApart) {
  addItem(3, 7, "Meeting", {"a"});
  addItem(3, 12, "Meeting", {"b"});
  addItem(3, 130, std::string(50, 'L'), {"c"});
  std::vector<std::string> rows;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    for (int r = 0; r < b.rows(); ++r) rows.push_back(b.rowText(r));
    b.addKey(key::Esc);
  });
  EDITNEWS(3, recordFatal);
  backend.setIdle(nullptr);
  ASSERT_EQ(rows.size(), 25u);
  const std::string date = "May 2, 1993";
  auto entry = [&](const std::string& t, const std::string& seq) {
    std::string e = t;
    e.resize(50, ' ');
    e += "  #" + seq + "  " + date;
    e.resize(74, ' ');
    return e;
  };
  EXPECT_EQ(rows[6].substr(3, 74), entry("Meeting", "  7"));
  EXPECT_EQ(rows[7].substr(3, 74), entry("Meeting", " 12"));
  EXPECT_EQ(rows[8].substr(3, 74), entry(std::string(50, 'L'), "130"));
}

}  // namespace
}  // namespace kvnews

namespace kvnews {
namespace {

// Another program changes or removes the item while the operator edits it
// (nothing is held meanwhile): the store asks, or refuses, instead of
// writing over the other's change without a word.
struct MeanwhileCase {
  const char* what;
  bool remove;    // else: retitled, with its Include flag cleared
  uint16_t answer;  // to the question; 0: none is asked
  const char* title;  // stored afterwards
  bool include;
};

void PrintTo(const MeanwhileCase& c, std::ostream* os) { *os << c.what; }

class EditMeanwhile : public EditNews, public ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(EditMeanwhile, StoresOnlyWhatTheOperatorChose) {
  const MeanwhileCase& c = GetParam();
  const int32_t recno = addItem(3, 1, "Mine", {"old"});
  addItem(3, 2, "Other", {"x"});
  int idle = 0;
  bool asked = false, gone = false;
  backend.addKey(key::Enter);  // the first item
  for (uint16_t k : kKeepTitle) backend.addKey(k);
  backend.setIdle([&](scr::HeadlessBackend& b) {
    auto shows = [&](const char* text) {
      for (int r = 0; r < b.rows(); ++r)
        if (b.rowText(r).find(text) != std::string::npos) return true;
      return false;
    };
    if (++idle == 1) {
      // In the editor: the other program's change, then the operator saves.
      ASSERT_EQ(TFSBEGIN("."), 0);
      NewsTable news;
      ASSERT_EQ(OPENNEWSREAD(news, nullptr), 0);
      if (c.remove) {
        REMOVENEWS(news, recno);
      } else {
        NewsRecT rec;
        ASSERT_EQ(TFDREADREC(news.dbf, recno, rec), 0);
        std::memcpy(rec.Title, "Theirs", 6);
        rec.Incl = 0;
        ASSERT_EQ(TFDWRITEREC(news.dbf, recno, rec, TF_LIVE), 0);
      }
      ASSERT_EQ(CLOSENEWSTEXT(news), 0);
      ASSERT_EQ(TFSCOMMIT(), 0);
      b.type("new ");
      for (uint16_t k : kSave) b.addKey(k);
      return;
    }
    ASSERT_LT(idle, 12) << "the edit does not end";
    if (shows(MSG_ITEM_GONE)) gone = true;
    if (shows(ASK_STORE_OVER)) {
      asked = true;
      b.addKey(c.answer);
      return;
    }
    if (shows("Abandon your changes")) {
      b.type("y");
      return;
    }
    b.addKey(key::Esc);  // the box, then leaving the editor
  });
  EDITNEWS(3, recordFatal);
  backend.setIdle(nullptr);
  EXPECT_TRUE(fatals.empty());
  EXPECT_EQ(asked, c.answer != 0);
  EXPECT_EQ(gone, c.remove);
  const std::vector<StoredItem> items = storedItems();
  ASSERT_EQ(items.size(), c.remove ? 1u : 2u);
  if (c.remove) {
    EXPECT_EQ(trimmed(items[0].rec.Title), "Other");
    return;
  }
  EXPECT_EQ(trimmed(items[0].rec.Title), c.title);
  EXPECT_EQ(items[0].rec.Incl != 0, c.include);
  // The editor hands the text over with its empty last line.
  EXPECT_EQ(items[0].text, c.answer == 'y' ? "new old\n" : "old");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditMeanwhile,
    ::testing::Values(MeanwhileCase{"removed", true, 0, "", false},
                      MeanwhileCase{"changed, not stored over", false, key::Enter, "Theirs", false},
                      // Stored over: the text and title the operator typed, the
                      // Include flag as the other program left it.
                      MeanwhileCase{"changed, stored over", false, 'y', "Mine", false}),
    [](const auto& each) {
      std::string n;
      for (const char* p = each.param.what; *p; ++p)
        if (std::isalpha(static_cast<unsigned char>(*p))) n += *p;
      return n;
    });

}  // namespace
}  // namespace kvnews
