#include <gtest/gtest.h>

#include "screen/core/screen.h"
#include "screen/core/status.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfsession.h"
#include "settings/data_session.h"
#include "tests/support/file_bytes.h"
#include "tests/support/unprivileged.h"
#include "news/create_news.h"
#include "news/date_time_text.h"
#include "tests/news/test_create_news_board.h"

namespace kvnews {
namespace {

namespace key = scr::key;

// Keys of one whole creation: title, Enter, the lines, save.
std::vector<uint16_t> creation(const std::string& title, const std::vector<std::string>& lines) {
  std::vector<uint16_t> keys = typed(title) + std::vector<uint16_t>{key::Enter};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) keys.push_back(key::Enter);
    keys = keys + typed(lines[i]);
  }
  return keys + kSave;
}

std::string padded(const std::string& title) { return title + std::string(50 - title.size(), ' '); }

std::string expectedKey(int conf, int seq) {
  char c[5], s[5], k[9];
  NUMTEXT4(conf, c);
  NUMTEXT4(seq, s);
  NEWSKEY(c, s, k);
  return k;
}

class CreateNews : public NewsBoard {
 protected:
  void create(int conf, const std::string& title, const std::vector<std::string>& lines) {
    choose(conf);
    script(creation(title, lines));
    CREATENEWS(chosen, recordFatal);
    backend.setIdle(nullptr);
  }
};

struct Creation {
  int conf;
  std::string title;
  std::vector<std::string> lines;
};

struct SequenceCase {
  const char* name;
  std::vector<std::pair<int, const char*>> conferences;  // number, Seqnc
  std::vector<Creation> creations;
};

class CreateSequences : public CreateNews, public ::testing::WithParamInterface<SequenceCase> {};

// Each item takes its conference's Seqnc, which moves on by one; records,
// memo texts and keys are what was typed and numbered.
TEST_P(CreateSequences, StoresItemsAndAdvancesSeqnc) {
  const SequenceCase& c = GetParam();
  for (auto [nr, seq] : c.conferences) addConference(nr, seq);
  ASSERT_FALSE(kvtest::fileExists("NEWSTEXT.dbf"));

  std::map<int, int> next;
  for (auto [nr, seq] : c.conferences) next[nr] = SEQNCVALUE(seq);
  std::vector<std::tuple<std::string, int, int, const Creation*>> expected;  // key, conf, seq
  for (const Creation& cr : c.creations) {
    create(cr.conf, cr.title, cr.lines);
    int seq = next[cr.conf]++;
    expected.emplace_back(expectedKey(cr.conf, seq), cr.conf, seq, &cr);
  }
  EXPECT_TRUE(fatals.empty()) << fatals.front();
  for (const char* f : {"NEWSTEXT.dbf", "NEWSTEXT.dbt", "NEWSTEXT.ndx"})
    EXPECT_TRUE(kvtest::fileExists(f)) << f;

  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  std::vector<StoredItem> items = storedItems();
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& [k, conf, seq, cr] = expected[i];
    SCOPED_TRACE(k);
    char confText[5], seqText[5];
    NUMTEXT4(conf, confText);
    NUMTEXT4(seq, seqText);
    EXPECT_EQ(items[i].key, k);
    EXPECT_EQ(std::string(items[i].rec.ConfNr), confText);
    EXPECT_EQ(std::string(items[i].rec.SeqNr), seqText);
    EXPECT_EQ(std::string(items[i].rec.Title), padded(cr->title));
    // The memo keeps every line with its line feed (the last one dropped).
    std::string text = MEMOTEXTOF(cr->lines);
    EXPECT_EQ(items[i].text, text.substr(0, text.size() - 2));
  }
  for (auto [nr, seq] : c.conferences) {
    char want[5];
    NUMTEXT4(next[nr], want);
    EXPECT_EQ(seqncOf(nr), want) << nr;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateSequences,
    ::testing::Values(
        SequenceCase{"TwoInOneConference",
                     {{4, "   6"}},
                     {{4, "Harbour opens", {"Ships at nine."}}, {4, "Second", {"a", "", "b"}}}},
        SequenceCase{"TwoConferences",
                     {{3, "  12"}, {5, "   2"}},
                     {{3, "Three", {"in three"}}, {5, "Five", {"in five"}}, {3, "", {""}}}},
        SequenceCase{"FirstEverItem", {{7, "   1"}}, {{7, "First", {"x"}}}},
        SequenceCase{"CarriesIntoAnotherDigit",
                     {{9, "   9"}, {10, "  99"}},
                     {{10, "Ten", {"t"}}, {9, "Nine", {"n"}}, {9, "Nine again", {"m"}}}},
        SequenceCase{"LastNumberButOne", {{2, "9998"}}, {{2, "Last", {"end"}}}},
        SequenceCase{"FullLines",
                     {{1, "   1"}},
                     {{1, std::string(50, 'T'), {std::string(60, 'a'), "  blanks kept  "}}}}),
    [](const auto& each) { return std::string(each.param.name); });

struct AbandonCase {
  const char* name;
  bool tableBefore;
  std::vector<uint16_t> keys;
};

class CreateAbandoned : public CreateNews, public ::testing::WithParamInterface<AbandonCase> {};

// Esc at the title or in the editor writes nothing at all.
TEST_P(CreateAbandoned, LeavesEveryFileAsItWas) {
  const AbandonCase& c = GetParam();
  addConference(4, "   6");
  if (c.tableBefore) addItem(4, 1, "Old", {"old"});
  const std::vector<kvtest::Bytes> before = dataFiles();
  choose(4);
  script(c.keys);
  CREATENEWS(chosen, recordFatal);
  EXPECT_TRUE(fatals.empty());
  EXPECT_EQ(dataFiles(), before);
  EXPECT_EQ(kvtest::fileExists("NEWSTEXT.dbf"), c.tableBefore);
  EXPECT_EQ(seqncOf(4), "   6");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateAbandoned,
    ::testing::Values(
        AbandonCase{"EscAtTitleNoTable", false, typed("Half") + std::vector<uint16_t>{key::Esc}},
        AbandonCase{"EscAtTitle", true, {key::Esc}},
        AbandonCase{"EscInEditorNoTable", false,
                    typed("T") + std::vector<uint16_t>{key::Enter} + typed("text") +
                        std::vector<uint16_t>{key::Esc} + typed("y")},
        AbandonCase{"EscInEditor", true,
                    std::vector<uint16_t>{key::Enter} + typed("a") +
                        std::vector<uint16_t>{key::Enter, key::Esc} + typed("y")}),
    [](const auto& each) { return std::string(each.param.name); });

// The title window and prompt, and the editor window, where the action
// puts them.
TEST_F(CreateNews, ShowsTitlePromptThenEditor) {
  addConference(1, "   1");
  choose(1);
  script(typed("Hello"));
  std::vector<std::string> titleScreen, editorScreen;
  int idle = 0;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (idle++ == 0) {
      for (int r = 0; r < b.rows(); ++r) titleScreen.push_back(b.rowText(r));
      EXPECT_EQ(b.attrAt(4, 5), 0x71);
      EXPECT_EQ(b.attrAt(5, 6), 0x1E);  // the label
      b.addKey(key::Enter);
    } else if (idle == 2) {
      for (int r = 0; r < b.rows(); ++r) editorScreen.push_back(b.rowText(r));
      for (uint16_t k : kSave) b.addKey(k);
    }
  });
  CREATENEWS(chosen, recordFatal);
  ASSERT_EQ(titleScreen.size(), 25u);
  EXPECT_EQ(titleScreen[5].substr(6, 21), "Title for news: Hello");
  ASSERT_EQ(editorScreen.size(), 25u);
  EXPECT_EQ(editorScreen[4].substr(9, 1), std::string(1, '\xD5'));  // box 3 corner
  EXPECT_NE(editorScreen[23].find("Ins"), std::string::npos);
  ASSERT_EQ(storedItems().size(), 1u);
}

// Date and time are taken when the editor has saved, in the board's formats.
TEST_F(CreateNews, DateAndTimeAreThoseOfSaving) {
  addConference(1, "   1");
  BoardOptions.Date_Fmt = 2;
  BoardOptions.Time_Fmt = 1;  // with seconds
  choose(1);
  script(typed("T") + std::vector<uint16_t>{key::Enter});
  std::string started = TIMETEXT(1), beforeSave;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    if (!beforeSave.empty()) return;
    // Let the clock pass a second while the operator is typing.
    while (TIMETEXT(1) == started) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    beforeSave = TIMETEXT(1);
    for (uint16_t k : kSave) b.addKey(k);
  });
  CREATENEWS(chosen, recordFatal);
  std::string after = TIMETEXT(1);
  std::vector<StoredItem> items = storedItems();
  ASSERT_EQ(items.size(), 1u);
  std::string time = trimmed(items[0].rec.Time);
  EXPECT_NE(time, started);
  EXPECT_GE(time, beforeSave);
  EXPECT_LE(time, after);
  EXPECT_EQ(trimmed(items[0].rec.FmtDate), DATETEXT(2));
}

// A conference that has handed out 9999 cannot number another item: the
// operator is told before typing, and nothing is written.
TEST_F(CreateNews, FullConferenceIsRefusedBeforeTheTitle) {
  for (const char* seqnc : {"9999", "99999"}) {
    SCOPED_TRACE(seqnc);
    idleScreens.clear();
    addConference(2, seqnc);
    const std::vector<kvtest::Bytes> before = dataFiles();
    choose(2);
    script({});
    CREATENEWS(chosen, recordFatal);
    EXPECT_TRUE(shownOnIdle(MSG_NO_SEQUENCE));
    EXPECT_FALSE(shownOnIdle("Title for news"));
    EXPECT_EQ(dataFiles(), before);
    EXPECT_FALSE(kvtest::fileExists("NEWSTEXT.dbf"));
    std::remove("KORVELAN.dbf");
    std::remove("KORVELAN.ndx");
  }
}

// kvintake stores whatever number a file names and leaves Seqnc alone:
// Create passes over the numbers the conference holds (a removed item's
// number is free again) and never stores a second item under one number.
TEST_F(CreateNews, PassesOverNumbersTheConferenceHolds) {
  addConference(4, "   6");
  addItem(4, 6, "Imported six", {"a"});
  addItem(4, 7, "Imported seven", {"b"});
  addItem(4, 9, "Imported nine", {"c"});
  const int32_t ten = addItem(4, 10, "Removed ten", {"d"});
  addItem(5, 8, "Other conference", {"e"});
  NewsTable news;
  ASSERT_EQ(OPENNEWSREAD(news, nullptr), 0);
  REMOVENEWS(news, ten);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  create(4, "Typed eight", {"x"});
  EXPECT_EQ(seqncOf(4), "   9");
  create(4, "Typed ten", {"y"});
  EXPECT_EQ(seqncOf(4), "  11");
  EXPECT_TRUE(fatals.empty());
  std::vector<std::string> keys;
  for (const StoredItem& i : storedItems()) keys.push_back(i.key + " " + trimmed(i.rec.Title));
  EXPECT_EQ(keys, (std::vector<std::string>{"   4   6 Imported six", "   4   7 Imported seven",
                                            "   4   8 Typed eight", "   4   9 Imported nine",
                                            "   4  10 Typed ten", "   5   8 Other conference"}));
}

// When every number left is held, saving says so and stores nothing; the
// operator is back in the editor.
TEST_F(CreateNews, NoFreeNumberLeftStoresNothing) {
  addConference(2, "9997");
  addItem(2, 9997, "Held", {"a"});
  addItem(2, 9998, "Held too", {"b"});
  const std::vector<kvtest::Bytes> before = dataFiles();
  // The keys run out on the box: Esc closes it, Esc and Y leave the
  // editor, the typed text dropped.
  choose(2);
  script(creation("No room", {"x"}));
  backend.setIdle([&](scr::HeadlessBackend& b) {
    std::vector<std::string> rows;
    for (int r = 0; r < b.rows(); ++r) rows.push_back(b.rowText(r));
    idleScreens.push_back(rows);
    ASSERT_LT(idleScreens.size(), 6u) << "the creation does not end";
    const bool asked = std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
      return row.find("Abandon your changes") != std::string::npos;
    });
    b.addKey(asked ? key::forChar('y') : key::Esc);
  });
  CREATENEWS(chosen, recordFatal);
  backend.setIdle(nullptr);
  EXPECT_TRUE(fatals.empty());
  EXPECT_TRUE(shownOnIdle(MSG_NO_SEQUENCE));
  EXPECT_EQ(dataFiles(), before);
}

// A current key that names no conference is a database failure, reported
// before anything is asked or written.
TEST_F(CreateNews, UnknownConferenceIsFatal) {
  addConference(1, "   1");
  const std::vector<kvtest::Bytes> before = dataFiles();
  choose(6);
  script(creation("T", {"x"}));
  CREATENEWS(chosen, recordFatal);
  ASSERT_EQ(fatals.size(), 1u);
  EXPECT_EQ(fatals[0], MSG_CONF_FIND);
  EXPECT_EQ(dataFiles(), before);
}

// A news table that no longer opens at saving time is fatal before the
// conference's number is taken; the table is not created anew.
TEST_F(CreateNews, BrokenNewsTableIsFatalBeforeSeqnc) {
  addConference(4, "   6");
  addItem(4, 1, "Old", {"old"});
  ASSERT_EQ(std::remove("NEWSTEXT.dbt"), 0);
  const std::vector<kvtest::Bytes> before = dataFiles();
  create(4, "New", {"text"});
  ASSERT_EQ(fatals.size(), 1u);
  EXPECT_EQ(fatals[0], MSG_NEWS_OPEN);
  EXPECT_EQ(dataFiles(), before);
  EXPECT_EQ(seqncOf(4), "   6");
}

// A news table that is there and does not open is said before the title is
// asked: the operator types nothing that could be lost.
TEST_F(CreateNews, DamagedNewsTableIsSaidBeforeTheTitle) {
  addConference(4, "   6");
  addItem(4, 1, "Old", {"old"});
  ASSERT_EQ(::truncate("NEWSTEXT.dbt", 100), 0);  // shorter than its next free block
  const std::vector<kvtest::Bytes> before = dataFiles();
  create(4, "New", {"text"});
  ASSERT_EQ(fatals.size(), 1u);
  EXPECT_EQ(fatals[0], MSG_NEWS_OPEN);
  EXPECT_EQ(TfErr, TFE_MOPEN_SHORT);
  EXPECT_FALSE(shownOnIdle("Title for news"));
  EXPECT_EQ(dataFiles(), before);
}

// A store that fails after all (here the index, damaged where its opening
// does not look) keeps what was typed in a file in the news file layout,
// and the box says where, before the fatal routine ends the program.
TEST_F(CreateNews, TextTypedIsKeptWhenTheStoreFailsAfterAll) {
  addConference(4, "   6");
  addItem(4, 1, "Old", {"old"});
  ASSERT_EQ(::truncate("NEWSTEXT.ndx", 512), 0);
  create(4, "New item", {"first line", "second line"});
  ASSERT_EQ(fatals.size(), 1u);
  const std::string name = "unstored-4-" + std::to_string(::getpid()) + ".txt";
  ASSERT_TRUE(kvtest::fileExists(name));
  const kvtest::Bytes b = kvtest::readFile(name);
  const std::string text(b.begin(), b.end());
  EXPECT_EQ(text.rfind("New item\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nfirst line\nsecond line\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;  // title, time, date, 2 lines
  EXPECT_TRUE(shownOnIdle("Your text is kept in " + name));
  EXPECT_EQ(TFFATALNOTENOW(), nullptr);  // the note lasts while the editor does
}

TEST(SeqncValue, LeadingDigitsAfterBlanks) {
  const std::pair<const char*, int> cases[] = {
      {"   1", 1}, {"  12", 12}, {"9999", 9999}, {"    ", 0}, {"12 4", 12}, {" x12", 0}, {"0007", 7}};
  for (auto [text, value] : cases) EXPECT_EQ(SEQNCVALUE(text), value) << '"' << text << '"';
}

}  // namespace
}  // namespace kvnews

namespace kvnews {
namespace {

// Another program holds the data files: the save shows the message and the
// operator is back in the editor with the text; once the other program is
// gone, saving again stores the item.
TEST_F(CreateNews, BusyFilesSendTheOperatorBackToTheEditorWithTheText) {
  addConference(2, "   1");
  const std::vector<kvtest::Bytes> before = dataFiles();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    if (TFSBEGIN(".") != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  TfLockWaitMs = 100;

  choose(2);
  for (uint16_t k : creation("Held files", {"kept line"})) backend.addKey(k);
  bool released = false;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    bool busy = false;
    for (int r = 0; r < b.rows(); ++r)
      busy = busy || b.rowText(r).find("The news files are in use by another program") !=
                         std::string::npos;
    if (busy && !released) {
      EXPECT_EQ(dataFiles(), before);
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      released = true;
      b.addKey(scr::key::Esc);  // the message box
      for (uint16_t k : kSave) b.addKey(k);
      return;
    }
    b.addKey(scr::key::Esc);
  });
  CREATENEWS(chosen, recordFatal);
  backend.setIdle(nullptr);
  TfLockWaitMs = 5000;
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(released);
  EXPECT_TRUE(fatals.empty());
  const std::vector<StoredItem> items = storedItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(trimmed(items[0].rec.Title), "Held files");
  EXPECT_EQ(items[0].text, "kept line");
  EXPECT_EQ(seqncOf(2), "   2");
}

// Storing leaves a word on the bottom row naming the item and conference.
TEST_F(CreateNews, StoringSaysSoOnTheBottomRow) {
  addConference(7, "  12");
  create(7, "Said", {"x"});
  EXPECT_TRUE(scr::statusShown());
  EXPECT_EQ(scr::screen().rowText(24).substr(2, 32), " Item 12 stored in conference 7 ");
}

}  // namespace
}  // namespace kvnews

namespace kvnews {
namespace {

// A data directory this user cannot write: the save says so and the
// operator is back in the editor with the text; once the directory is
// writable again, saving stores the item.
TEST_F(CreateNews, ReadOnlyDataDirectorySendsTheOperatorBackWithTheText) {
  kvtest::Unprivileged user;
  if (!user.ok()) GTEST_SKIP() << "permissions cannot be made to apply";
  addConference(2, "   1");
  ::unlink("KORVELAN.LCK");  // made again at the first store
  ASSERT_EQ(::chmod(".", 0555), 0);
  choose(2);
  for (uint16_t k : creation("Read-only", {"kept line"})) backend.addKey(k);
  bool told = false;
  backend.setIdle([&](scr::HeadlessBackend& b) {
    bool shown = false;
    for (int r = 0; r < b.rows(); ++r)
      shown = shown || b.rowText(r).find(MSG_DIR_NOT_WRITABLE) != std::string::npos;
    if (shown && !told) {
      told = true;
      EXPECT_EQ(::chmod(".", 0755), 0);
      b.addKey(scr::key::Esc);  // the message box
      for (uint16_t k : kSave) b.addKey(k);
      return;
    }
    b.addKey(scr::key::Esc);
  });
  CREATENEWS(chosen, recordFatal);
  backend.setIdle(nullptr);
  ::chmod(".", 0755);
  EXPECT_TRUE(told);
  EXPECT_TRUE(fatals.empty());
  const std::vector<StoredItem> items = storedItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(trimmed(items[0].rec.Title), "Read-only");
  EXPECT_EQ(items[0].text, "kept line");
}

}  // namespace
}  // namespace kvnews
