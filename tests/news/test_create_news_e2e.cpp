/*
 * Plays an operator at the built korvelan program inside a tmux session, then opens the news table
 * and the conference record directly to see what was left on disk. Each test prepares conference 3
 * in a temporary directory before any program starts, because the sessions run in that directory
 * and work on its files. After every key that changes the screen the test waits for a text to
 * appear or vanish, since keys sent too early would land in the wrong field. The tables are read
 * back once the program that stored the item has left its editor or exited.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/tfile.h"
#include "news/memo_text.h"
#include "news/news_table.h"
#include "settings/conf_table.h"
#include "settings/options.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

// Cuts the blank padding of a stored title. The cast matters: where char is signed, a byte above
// 127 would be negative and be cut as if it were a blank.
std::string trimmed(const char* s) {
  std::string t(s);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
  return t;
}

// The number keeps its padding, so 41 is compared as "  41"; the title loses its own.
struct Read {
  std::string seq, title, text;
};

// Gives an empty list when the table does not open, so the caller's check on the size is what
// reports that failure.
std::vector<Read> itemsOf(int conf) {
  std::vector<Read> out;
  NewsTable news;
  if (OPENNEWSREAD(news, nullptr) != 0) return out;
  WALKNEWS(news, conf, [&](int32_t) {
    int32_t block;
    // Memo holds the number of the text's first block as raw bytes; copying them out avoids
    // reading an int32_t through a field of another type.
    std::memcpy(&block, &news.rec.Memo, sizeof block);
    int16_t len = 0;
    EXPECT_EQ(TFDMEMOLEN(news.dbf, block, &len), 0);
    // One byte more than the length leaves room for a terminator. Taking text.c_str() below ends
    // the text at the first zero byte, so the extra byte does not reach the result.
    std::string text(static_cast<size_t>(len) + 1, '\0');
    EXPECT_EQ(TFDMEMOREAD(news.dbf, block, text.data()), 0);
    out.push_back({news.rec.SeqNr, trimmed(news.rec.Title), text.c_str()});
    return true;
  });
  CLOSENEWSTEXT(news);
  return out;
}

// Enter takes the entry under the bar, which is enough because each test sets up a single
// conference. A failed ASSERT in here leaves only this helper; the test itself goes on and fails
// at its next wait.
void pickConference(kvtest::TmuxSession& t, const char* menuKey) {
  t.sendKeys({menuKey});
  ASSERT_TRUE(t.waitForText("Harbour News"));
  t.sendKeys({"Enter"});
}

// An item typed into the real program is stored with the conference's
// sequence number, then found, retitled and extended through Edit.
TEST(CreateNewsEndToEnd, CreateThenEditThroughTheMenu) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  EXPECT_TRUE(WRITEOPTIONS());
  kvconf::addConfs({kvconf::harbourNews(3, ".", "  41")});

  {
    kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("Create"));
    pickConference(t, "c");
    ASSERT_TRUE(t.waitForText("Title for news:"));
    t.sendText("Ferry timetable");
    t.sendKeys({"Enter"});
    // Without this wait the first line of the text could still be typed into the title.
    ASSERT_TRUE(t.waitForTextGone("Title for news:"));
    t.sendText("Boats leave hourly.");
    t.sendKeys({"Enter"});
    t.sendText("Last boat at ten.");
    ASSERT_TRUE(t.waitForText("Last boat at ten."));
    t.sendKeys({"C-k", "C-k"});
    // The text leaving the screen shows that the double Ctrl-K has closed the editor, so the menu
    // key that follows is not typed into the item.
    ASSERT_TRUE(t.waitForTextGone("Last boat at ten."));

    pickConference(t, "e");
    ASSERT_TRUE(t.waitForText("Ferry timetable"));
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText("Title for news: Ferry timetable"));
    // End puts the cursor behind the old title, so the typed part is added to it instead of going
    // in front.
    t.sendKeys({"End"});
    t.sendText(" (winter)");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText("Boats leave hourly."));
    // The item has two lines, and the editor keeps an empty one after them. Two Downs from the
    // first line reach that one, so the new text becomes the third line.
    t.sendKeys({"Down", "Down", "Home"});
    t.sendText("Fares unchanged.");
    ASSERT_TRUE(t.waitForText("Fares unchanged."));
    t.sendKeys({"C-k", "C-k"});
    ASSERT_TRUE(t.waitForTextGone("Fares unchanged."));
    t.sendKeys({"M-x"});
    // The program has to be gone before the tables are read, so that nothing is still being
    // written.
    EXPECT_EQ(t.waitForExit(), 0);
  }

  const std::vector<Read> items = itemsOf(3);
  ASSERT_EQ(items.size(), 1u);
  // Editing keeps the item's number; only Create takes a new one.
  EXPECT_EQ(items[0].seq, "  41");
  EXPECT_EQ(items[0].title, "Ferry timetable (winter)");
  EXPECT_EQ(MEMOLINESOF(items[0].text.c_str()),
            (std::vector<std::string>{"Boats leave hourly.", "Last boat at ten.", "Fares unchanged."}));
  ConfFiles after;
  ASSERT_TRUE(OPENCONF(after));
  char key[5];
  CONFKEY(3, key);
  ConfRec now{};
  EXPECT_GT(FINDCONF(after, key, now), 0);
  CLOSECONF(after);
  // Seqnc holds the next number to give: Create took 41 and moved it to 42, and the edit left it
  // there.
  EXPECT_STREQ(now.Seqnc, "  42");
}

// kvintake stores the numbers the files name, 41 and 42, and leaves Seqnc
// at 41: the Create that follows takes 43, never a number held.
TEST(CreateNewsEndToEnd, CreateAfterKvintakeStoredTheNextNumbers) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  EXPECT_TRUE(WRITEOPTIONS());
  kvconf::addConfs({kvconf::harbourNews(3, ".", "  41")});
  // The name carries conference and number, 3 and 41. Inside come the title, the time and the
  // date, one line each, then the text.
  kvtest::writeFile("3-41.nws", std::string("Imported 41\n10:00\nJan 4\nfrom a door\n"));
  kvtest::writeFile("3-42.nws", std::string("Imported 42\n10:01\nJan 4\nfrom a door\n"));
  const kvtest::RunResult intake = kvtest::runCommand(
      "cd " + kvtest::shellQuote(dir.path()) + " && " + kvtest::shellQuote(kvtest::binPath("kvintake")));
  ASSERT_EQ(intake.code, 0) << intake.err;
  {
    kvtest::TmuxSession t(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("Create"));
    pickConference(t, "c");
    ASSERT_TRUE(t.waitForText("Title for news:"));
    t.sendText("Typed after the import");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForTextGone("Title for news:"));
    t.sendText("Numbered past them.");
    ASSERT_TRUE(t.waitForText("Numbered past them."));
    t.sendKeys({"C-k", "C-k"});
    ASSERT_TRUE(t.waitForTextGone("Numbered past them."));
    t.sendKeys({"M-x"});
    EXPECT_EQ(t.waitForExit(), 0);
  }
  const std::vector<Read> items = itemsOf(3);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].seq + " " + items[0].title, "  41 Imported 41");
  EXPECT_EQ(items[1].seq + " " + items[1].title, "  42 Imported 42");
  EXPECT_EQ(items[2].seq + " " + items[2].title, "  43 Typed after the import");
  ConfFiles after;
  ASSERT_TRUE(OPENCONF(after));
  char key[5];
  CONFKEY(3, key);
  ConfRec now{};
  EXPECT_GT(FINDCONF(after, key, now), 0);
  CLOSECONF(after);
  // One past the number just used: 41 and 42 were held, Create took 43, so 44 is next.
  EXPECT_STREQ(now.Seqnc, "  44");
}

// Opens the only item of conference 3 in Edit, its title as it was.
void editItem(kvtest::TmuxSession& t) {
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText("Edit"));
  pickConference(t, "e");
  ASSERT_TRUE(t.waitForText("Ferry timetable"));
  t.sendKeys({"Enter"});
  ASSERT_TRUE(t.waitForText("Title for news: Ferry timetable"));
}

// Two screens edit one item: the first store wins as usual; the second
// finds the item changed since it read it and asks, storing over it only
// when the operator says so.
TEST(CreateNewsEndToEnd, TwoEditsOfOneItem) {
  if (!kvtest::TmuxSession::available()) GTEST_SKIP() << "no tmux";
  kvtest::TempDir dir;
  DEFAULTOPTIONS();
  EXPECT_TRUE(WRITEOPTIONS());
  kvconf::addConfs({kvconf::harbourNews(3, ".")});
  kvtest::writeFile("3-1.nws", std::string("Ferry timetable\n08:15\nMay 2\nBoats leave hourly.\n"));
  ASSERT_EQ(kvtest::runCommand("cd " + kvtest::shellQuote(dir.path()) + " && " +
                               kvtest::shellQuote(kvtest::binPath("kvintake")))
                .code,
            0);

  // Declared outside the block below so that this session stays open, with the item already read
  // into its editor, while the other one stores. Opening it later would read the changed item and
  // no question would come.
  kvtest::TmuxSession first(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
  editItem(first);
  first.sendKeys({"Enter"});
  ASSERT_TRUE(first.waitForText("Boats leave hourly."));

  {
    kvtest::TmuxSession second(kvtest::binPath("korvelan"), {}, 80, 25, dir.path());
    editItem(second);
    second.sendKeys({"End"});
    second.sendText(" (winter)");
    second.sendKeys({"Enter"});
    ASSERT_TRUE(second.waitForText("Boats leave hourly."));
    // The imported text has one line, so a single Down reaches the empty last line.
    second.sendKeys({"Down", "Home"});
    second.sendText("Winter fares.");
    ASSERT_TRUE(second.waitForText("Winter fares."));
    second.sendKeys({"C-k", "C-k"});
    ASSERT_TRUE(second.waitForTextGone("Winter fares."));
    // Running out of time is the good outcome here: the first store meets an unchanged item and
    // must not ask.
    EXPECT_FALSE(second.waitForText("changed this item", 300));
    second.sendKeys({"M-x"});
    EXPECT_EQ(second.waitForExit(), 0);
  }
  const std::vector<std::string> secondText = {"Boats leave hourly.", "Winter fares."};
  std::vector<Read> items = itemsOf(3);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "Ferry timetable (winter)");

  first.sendKeys({"Down", "Home"});
  first.sendText("Fares unchanged.");
  ASSERT_TRUE(first.waitForText("Fares unchanged."));
  first.sendKeys({"C-k", "C-k"});
  ASSERT_TRUE(first.waitForText("Another program changed this item since it was read"));
  // Escape closes the message, and only then does the question come up.
  first.sendKeys({"Escape"});
  ASSERT_TRUE(first.waitForText("Store yours over it (Enter=N)?"));
  first.sendKeys({"Enter"});
  // No: back in the editor with the text as typed; the other's stays stored.
  ASSERT_TRUE(first.waitForTextGone("Store yours over it"));
  EXPECT_TRUE(first.waitForText("Fares unchanged."));
  items = itemsOf(3);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "Ferry timetable (winter)");
  EXPECT_EQ(MEMOLINESOF(items[0].text.c_str()), secondText);

  // Yes, on the second try: stored over it.
  first.sendKeys({"C-k", "C-k"});
  // Answering No does not make the stored item count as read, so the next store asks again.
  ASSERT_TRUE(first.waitForText("Another program changed this item since it was read"));
  first.sendKeys({"Escape"});
  ASSERT_TRUE(first.waitForText("Store yours over it (Enter=N)?"));
  first.sendKeys({"y"});
  // The function after << runs only when the wait fails; it adds the whole screen to the failure
  // message.
  ASSERT_TRUE(first.waitForTextGone("Fares unchanged.")) << [&] {
    std::string all;
    for (const std::string& r : first.capture()) all += r + "\n";
    return all;
  }();
  first.sendKeys({"M-x"});
  EXPECT_EQ(first.waitForExit(), 0);
  items = itemsOf(3);
  ASSERT_EQ(items.size(), 1u);
  // Storing over replaces the item as a whole: neither "(winter)" nor "Winter fares." survives, as
  // nothing is merged.
  EXPECT_EQ(items[0].title, "Ferry timetable");
  EXPECT_EQ(MEMOLINESOF(items[0].text.c_str()),
            (std::vector<std::string>{"Boats leave hourly.", "Fares unchanged."}));
  EXPECT_EQ(items[0].seq, "   1");
}

}  // namespace
