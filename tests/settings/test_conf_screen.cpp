/*
 * Drives CONFCONFIG with scripted keys, then checks both what the form showed and what it left in
 * KORVELAN.dbf and KORVELAN.ndx. A test usually works in its own temporary directory, seeds it
 * with addConfs, queues keys, text and steps on a HeadlessRun, and plays them in one run. The
 * queue is played in order, so a step sees the screen as the keys before it left it, and an Esc at
 * the end leaves the form. Deletion tests also look at the records themselves, because a deleted
 * one leaves the index but stays in the table.
 */
#include "settings/conf_screen.h"

#include "screen/core/input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "settings/conf_pick.h"
#include "settings/options.h"
#include "tests/settings/conf_harness.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace kvconf;

std::string cwd() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

// Record count in bytes 4-7 of a table file's header.
int32_t headerCount(const kvtest::Bytes& dbf) {
  // A file too short to hold the count gives -1, which cannot be mistaken for an empty table's 0.
  if (dbf.size() < 8) return -1;
  // The low byte comes first: a table of three records holds 3, 0, 0, 0 here.
  return dbf[4] | dbf[5] << 8 | dbf[6] << 16 | dbf[7] << 24;
}

// Tabs from Conference No. to a field, in form order.
const std::vector<uint16_t> kToName{key::Tab}, kToPath(3, key::Tab), kToFormat(4, key::Tab),
    kToAnsi(5, key::Tab), kToAscii(6, key::Tab);

// Opening the form is enough to create the files, but the blank conference it shows is not a
// record until it is saved, so leaving with Esc must keep the count at 0 and the index empty.
TEST(ConfScreen, FirstUseCreatesBothFilesAndShowsANewConference) {
  kvtest::TempDir dir;
  HeadlessRun run;
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_TRUE(shows(b, "[Conference Configuration]"));
    EXPECT_TRUE(shows(b, "[PgDn Next]"));
    EXPECT_EQ(field(b, kNrAt), "    ");
    EXPECT_EQ(field(b, kSeqAt), "   1");
    EXPECT_EQ(field(b, kNameAt), std::string(29, ' '));
    b.addKey(key::Esc);
  });
  run.run(CONFCONFIG);
  auto dbf = kvtest::readFile("KORVELAN.dbf");
  ASSERT_FALSE(dbf.empty());
  EXPECT_TRUE(kvtest::fileExists("KORVELAN.ndx"));
  EXPECT_EQ(headerCount(dbf), 0);
  EXPECT_TRUE(storedKeys().empty());
  // Header and descriptors only (an end-of-file mark at most): no records.
  ASSERT_GE(dbf.size(), 10u);
  const size_t hdr = dbf[8] | dbf[9] << 8;
  // The fixed part takes 32 bytes, each of the eight fields a 32-byte descriptor, and one byte
  // ends the list: 32 + 256 + 1 = 289.
  EXPECT_EQ(hdr, 32u + 8 * 32 + 1);
  EXPECT_LE(dbf.size(), hdr + 1);
}

TEST(ConfScreen, WindowFrameTextsAndLabels) {
  kvtest::TempDir dir;
  HeadlessRun run;
  run.step([](scr::HeadlessBackend& b) {
    // Window from row 4, column 5 to row 9, column 75, box type 3.
    EXPECT_EQ(b.charAt(4, 5), 0xD5);
    EXPECT_EQ(b.charAt(9, 75), 0xBE);
    EXPECT_EQ(b.attrAt(4, 5), 0x71);
    EXPECT_EQ(b.attrAt(6, 51), 0x1F);
    EXPECT_EQ(b.attrAt(10, 77), 0x08);  // shadow
    const struct {
      int row, col;
      const char* text;
      uint8_t attr;
    } texts[] = {
        {4, 7, "[Conference Configuration]", 0x71}, {9, 7, "[PgDn Next]", 0x71},
        {9, 20, "[PgUp Prev]", 0x71},               {9, 33, "[F2 Add]", 0x71},
        {9, 43, "[F3 Delete]", 0x71},               {9, 56, "[F10 Save]", 0x71},
        {5, 7, "Conference No.", 0x1E},             {5, 26, "Conference Name.", 0x1E},
        {6, 7, "SysOp / Host..", 0x1E},             {6, 53, "Next Seq...", 0x1E},
        {7, 7, "News Path.....", 0x1E},             {8, 7, "Format (1-3)..", 0x1E},
        {8, 26, "ANSI Name.......", 0x1E},          {8, 53, "ASCII Name.", 0x1E},
    };
    for (const auto& t : texts) {
      // The length comes from the text itself, so each label is compared cell for cell at its
      // exact column. The attribute is sampled one cell further in, on the second character.
      EXPECT_EQ(cells(b, t.row, t.col, static_cast<int>(std::strlen(t.text))), t.text);
      EXPECT_EQ(b.attrAt(t.row, t.col + 1), t.attr) << t.text;
    }
    EXPECT_EQ(b.attrAt(kSeqAt.row, kSeqAt.col), 0x11);  // display-only
    b.addKey(key::Esc);
  });
  run.run(CONFCONFIG);
}

TEST(ConfScreen, HelpFollowsTheCursorAndUpDownGoByPosition) {
  kvtest::TempDir dir;
  addConfs({makeConf(1, "One", ".")});
  // Each key from the field before; the help category of the field reached.
  const std::pair<uint16_t, uint16_t> moves[] = {
      {0, 110},          {key::Tab, 111}, {key::Tab, 112}, {key::Tab, 113},
      {key::Tab, 114},   {key::Tab, 115}, {key::Tab, 115},
      // ASCII Name lies under News Path, which lies under SysOp / Host.
      {key::Up, 113},    {key::Up, 112},  {key::Down, 113}, {key::Down, 114},
      // Nothing under Format: the form completes and starts over.
      {key::Down, 110},
  };
  HeadlessRun run;
  // Each step checks the field that the previous key reached and then sends the key of the next
  // entry. The first entry's 0 is therefore never sent; it stands for the form as it opens. After
  // the last entry Esc is sent instead.
  for (size_t i = 0; i < std::size(moves); ++i) {
    run.step([i, &moves](scr::HeadlessBackend& b) {
      EXPECT_EQ(scr::helpCategory(), moves[i].second) << "move " << i;
      b.addKey(i + 1 < std::size(moves) ? moves[i + 1].first : key::Esc);
    });
  }
  run.run(CONFCONFIG);
}

// Characters the field does not accept are dropped while the rest of the typing goes on, so
// "Bu/ll" ends as "Bull" and "a[b]c;d" as "abcd". The case stays as typed, unlike the conference
// name, where "general" becomes "General".
TEST(ConfScreen, FileNamesTakeNoSlashAndKeepTheirCase) {
  kvtest::TempDir dir;
  addConfs({makeConf(1, "One", ".")});
  HeadlessRun run;
  run.keys(std::vector<uint16_t>(5, key::Tab));
  run.text("Bu/ll");
  run.keys({key::Tab});
  run.text("a[b]c;d");
  run.keys({key::F10, key::Esc});
  run.run(CONFCONFIG);
  auto confs = storedConfs();
  ASSERT_EQ(confs.size(), 1u);
  EXPECT_STREQ(confs[0].rec.ANSI_Nm, "Bull");
  EXPECT_STREQ(confs[0].rec.ASCII_Nm, "abcd");
}

// Stores 7, then types 7 again in a new conference. The number is justified before it is used as a
// key, so the second 7 meets the stored "   7" and is refused on leaving the field.
TEST(ConfScreen, TypedNumberIsStoredRightJustifiedAndUnique) {
  kvtest::TempDir dir;
  HeadlessRun run;
  run.text("7");
  run.keys({key::Tab});
  run.text("general");
  run.keys({key::F10});
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kNrAt), "   7");
    EXPECT_EQ(field(b, kNameAt), padded("General", 29));
    b.addKey(key::F2);
  });
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kNrAt), "    ");
    b.type("7");
    b.addKey(key::Tab);
  });
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_TRUE(shows(b, "Conference number exists"));
    b.addKey(key::Esc);  // closes the error box
  });
  // The error box is closed by now, so this Esc leaves the form and drops the refused conference.
  run.keys({key::Esc});
  run.run(CONFCONFIG);

  auto confs = storedConfs();
  ASSERT_EQ(confs.size(), 1u);
  EXPECT_EQ(confs[0].key, "   7");
  EXPECT_STREQ(confs[0].rec.Conf_Nr, "   7");
  EXPECT_STREQ(confs[0].rec.Conf_Nm, "General");
  EXPECT_STREQ(confs[0].rec.Seqnc, "   1");
  // On disk the number field holds three blanks and 7 after the flag byte.
  auto dbf = kvtest::readFile("KORVELAN.dbf");
  ASSERT_GE(dbf.size(), 32u);
  const size_t hdr = dbf[8] | dbf[9] << 8;
  ASSERT_GE(dbf.size(), hdr + CONF_RECLEN);
  // Five bytes are compared: the blank flag of a live record followed by the four-character
  // number, which together read as four blanks and a 7.
  EXPECT_EQ(std::string(dbf.begin() + hdr, dbf.begin() + hdr + 5), "    7");
  EXPECT_EQ(headerCount(dbf), 1);
}

TEST(ConfScreen, ConferencesAddedOneAfterAnotherAreAllKept) {
  // Each new number is above every stored one, so its uniqueness check
  // finds nothing; the keys added before must survive that.
  for (const auto& order : {std::vector<const char*>{"1", "2", "3"},
                            std::vector<const char*>{"30", "2", "100", "1"}}) {
    kvtest::TempDir dir;
    HeadlessRun run;
    std::vector<std::string> want;
    for (const char* n : order) {
      run.text(n);
      run.keys({key::F2});
      // Builds the stored form of the number: "30" gets 4 - 2 = 2 blanks in front and becomes "
      // 30".
      want.push_back(padded("", 4 - std::strlen(n)) + n);
    }
    run.keys({key::Esc});
    run.run(CONFCONFIG);
    // A blank sorts before any digit, so right-justified keys in text order are also in number
    // order: "   1", "   2", "  30", " 100".
    std::sort(want.begin(), want.end());
    EXPECT_EQ(storedKeys(), want);
    EXPECT_EQ(headerCount(kvtest::readFile("KORVELAN.dbf")), static_cast<int32_t>(order.size()));
  }
}

// A field check on an existing conference 5: the keys change one field and
// try to leave it; the message shows and the stored conference is unchanged.
struct CheckCase {
  const char* what;
  // Keys that bring the cursor from Conference No. to the field under test; empty when that is the
  // number itself.
  std::vector<uint16_t> moves;
  std::vector<uint16_t> edit;  // after the moves
  const char* message;
};

// Every case ends with two Esc keys: the first closes the message, the second leaves the form
// without saving. The record must then still hold the values it was seeded with, whichever field
// was edited.
TEST(ConfScreen, FieldChecksRejectWithTheirMessages) {
  const std::vector<uint16_t> typeNr8{key::forChar('8'), key::Tab};
  // The clash check ignores case: "news5" is refused beside the stored ANSI name "NEWS5", although
  // the fields themselves keep the case typed. CtrlU empties the field first, so only the new
  // characters count.
  const CheckCase cases[] = {
      {"number changed", {}, typeNr8, "May not change number"},
      {"number cleared", {}, {key::CtrlU, key::Tab}, "Conference number is required"},
      {"format 4", kToFormat, {key::forChar('4'), key::Tab}, "Valid entries are 1 - 3"},
      {"format 0", kToFormat, {key::forChar('0'), key::Tab}, "Valid entries are 1 - 3"},
      {"empty ANSI name", kToAnsi, {key::CtrlU, key::Tab}, "File name is required!"},
      {"empty ASCII name", kToAscii, {key::CtrlU, key::Tab}, "File name is required!"},
      {"missing path", kToPath, {key::forChar('x'), key::Tab}, "Path does not exist"},
      // Both bulletins written (Codes "A"): one name would be one file for both.
      {"ASCII name the ANSI name", kToAscii,
       {key::CtrlU, key::forChar('n'), key::forChar('e'), key::forChar('w'), key::forChar('s'),
        key::forChar('5'), key::Tab},
       "ANSI and ASCII names are one file"},
      {"ANSI name the ASCII name", kToAnsi,
       {key::CtrlU, key::forChar('A'), key::forChar('S'), key::forChar('C'), key::forChar('5'),
        key::Tab},
       "ANSI and ASCII names are one file"},
  };
  const char savedCodes = BoardOptions.Codes;
  BoardOptions.Codes = 'A';  // both bulletins written
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    addConfs({makeConf(5, "Five", ".", "2")});
    const std::string home = cwd();
    HeadlessRun run;
    run.keys(c.moves);
    run.keys(c.edit);
    run.step([&](scr::HeadlessBackend& b) {
      // For the missing path this text is just the start of a longer question that offers to
      // create it. The Esc below answers that question with no.
      EXPECT_TRUE(shows(b, c.message)) << screenText(b);
      b.addKey(key::Esc);
    });
    run.keys({key::Esc});
    run.run(CONFCONFIG);
    // The path check enters the directory it tests, so the working directory is compared after the
    // whole run.
    EXPECT_EQ(cwd(), home);
    auto confs = storedConfs();
    ASSERT_EQ(confs.size(), 1u);
    EXPECT_STREQ(confs[0].rec.Conf_Nr, "   5");
    EXPECT_STREQ(confs[0].rec.Format, "2");
    EXPECT_STREQ(confs[0].rec.ANSI_Nm, "NEWS5");
    EXPECT_STREQ(confs[0].rec.ASCII_Nm, "ASC5");
    EXPECT_STREQ(confs[0].rec.Path, ".");
  }
  BoardOptions.Codes = savedCodes;
}

struct PathCase {
  const char* typed;
  const char* stored;
};

// The path is saved with F10 straight from its field, without a Tab, so the check and the trimming
// must also happen on a save. The form then has to show the trimmed text, not just store it.
TEST(ConfScreen, NewsPathIsStoredWithoutTrailingSlash) {
  const PathCase cases[] = {
      {"news/", "news"},
      {"news", "news"},
      {"news/Conf7/", "news/Conf7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    kvtest::TempDir dir;
    ASSERT_EQ(::mkdir("news", 0755), 0);
    ASSERT_EQ(::mkdir("news/Conf7", 0755), 0);
    addConfs({makeConf(5, "Five", ".")});
    const std::string home = cwd();
    HeadlessRun run;
    run.keys(kToPath);
    run.text(c.typed);
    run.keys({key::F10});
    run.step([&](scr::HeadlessBackend& b) {
      EXPECT_EQ(field(b, kPathAt), padded(c.stored, 50));
      b.addKey(key::Esc);
    });
    run.run(CONFCONFIG);
    EXPECT_EQ(cwd(), home);
    auto confs = storedConfs();
    ASSERT_EQ(confs.size(), 1u);
    EXPECT_STREQ(confs[0].rec.Path, c.stored);
  }
}

TEST(ConfScreen, MissingPathLeavesTheDirectoryAndKeepsTheCursorInTheField) {
  kvtest::TempDir dir;
  ASSERT_EQ(::mkdir("news", 0755), 0);
  addConfs({makeConf(5, "Five", ".")});
  const std::string home = cwd();
  HeadlessRun run;
  run.keys(kToPath);
  run.text("nowhere/");
  run.keys({key::Tab});
  run.step([&](scr::HeadlessBackend& b) {
    EXPECT_TRUE(shows(b, "Path does not exist"));
    // The return home has to come before the question is shown, not after it is answered; the
    // working directory is therefore read while the box is still open.
    EXPECT_EQ(cwd(), home);
    b.addKey(key::Esc);
  });
  // Still in the path field: typing replaces its text with a good one.
  run.text("news");
  run.keys({key::F10});
  run.step([&](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kPathAt), padded("news", 50));
    b.addKey(key::Esc);
  });
  run.run(CONFCONFIG);
  EXPECT_EQ(cwd(), home);
  // With no stored conference, at() throws and fails the test, where plain indexing would read
  // past the end.
  EXPECT_STREQ(storedConfs().at(0).rec.Path, "news");
}

// Three edits meet three ways out. "first" is saved by PgDn before conference 2 appears, "second"
// by F10, which keeps conference 2 on the form, and "dropped" is lost with Esc.
TEST(ConfScreen, PgDnSavesBeforeMovingF10SavesAndStaysEscDrops) {
  kvtest::TempDir dir;
  addConfs({makeConf(1, "One"), makeConf(2, "Two")});
  HeadlessRun run;
  run.keys(kToName);
  run.text("first");
  run.keys({key::PgDn});
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kNrAt), "   2");
    // One Tab is enough here because paging puts the cursor back on Conference No.
    b.addKeys({key::Tab});
    b.type("second");
    b.addKey(key::F10);
  });
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kNrAt), "   2");
    EXPECT_EQ(field(b, kNameAt), padded("Second", 29));
    b.addKeys({key::Tab});
    b.type("dropped");
    b.addKey(key::Esc);
  });
  run.run(CONFCONFIG);
  auto confs = storedConfs();
  ASSERT_EQ(confs.size(), 2u);
  EXPECT_STREQ(confs[0].rec.Conf_Nm, "First");
  EXPECT_STREQ(confs[1].rec.Conf_Nm, "Second");
  EXPECT_EQ(headerCount(kvtest::readFile("KORVELAN.dbf")), 2);
}

TEST(ConfScreen, PagingStopsAtBothEnds) {
  kvtest::TempDir dir;
  // The conferences are added as 3, 1, 2, so the order in which they were added differs from the
  // number order that paging has to follow.
  addConfs({makeConf(3, "Three"), makeConf(1, "One"), makeConf(2, "Two")});
  // Starts on the first by number; each step: key, then the number shown.
  const std::pair<uint16_t, const char*> walk[] = {
      {key::PgUp, "   1"}, {key::PgDn, "   2"}, {key::PgDn, "   3"},
      {key::PgDn, "   3"}, {key::PgUp, "   2"}, {key::PgUp, "   1"},
  };
  HeadlessRun run;
  run.step([&walk](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kNrAt), "   1");
    b.addKey(walk[0].first);
  });
  // The key for entry i was sent by the step before, so each step checks the outcome of its own
  // entry and sends the key of the next. PgUp on 1 and PgDn on 3 must leave the number unchanged.
  for (size_t i = 0; i < std::size(walk); ++i) {
    run.step([i, &walk](scr::HeadlessBackend& b) {
      EXPECT_EQ(field(b, kNrAt), walk[i].second) << "step " << i;
      b.addKey(i + 1 < std::size(walk) ? walk[i + 1].first : key::Esc);
    });
  }
  run.run(CONFCONFIG);
  EXPECT_EQ(storedKeys(), (std::vector<std::string>{"   1", "   2", "   3"}));
}

// Enter takes the default answer, which is N, and Esc counts as N too. The form must come back on
// the same conference, with both keys still in the index.
TEST(ConfScreen, DeleteAnsweredWithEnterOrNKeepsTheConference) {
  for (uint16_t answer : {key::Enter, key::forChar('n'), key::Esc}) {
    SCOPED_TRACE(answer);
    kvtest::TempDir dir;
    addConfs({makeConf(1, "One"), makeConf(2, "Two")});
    HeadlessRun run;
    run.keys({key::F3});
    run.step([answer](scr::HeadlessBackend& b) {
      EXPECT_TRUE(shows(b, "Delete this record (Enter=N)?"));
      b.addKey(answer);
    });
    run.step([](scr::HeadlessBackend& b) {
      EXPECT_EQ(field(b, kNrAt), "   1");
      b.addKey(key::Esc);
    });
    run.run(CONFCONFIG);
    EXPECT_EQ(storedKeys(), (std::vector<std::string>{"   1", "   2"}));
  }
}

struct DeleteCase {
  const char* what;
  std::vector<int> confs;
  int pagesDown;           // from the first conference
  // The number field as shown after the deletion, with its leading blanks.
  const char* shownAfter;  // "    " for a new conference
  std::vector<std::string> left;
};

// With 1, 2 and 3 stored, deleting 2 shows 3, the next one. Deleting 3 has no next one and falls
// back to 2. Deleting the only conference leaves a blank form with its sequence number back at 1.
TEST(ConfScreen, DeletingShowsTheNextElseThePreviousElseANewConference) {
  const DeleteCase cases[] = {
      {"middle", {1, 2, 3}, 1, "   3", {"   1", "   3"}},
      {"first", {1, 2, 3}, 0, "   2", {"   2", "   3"}},
      {"last", {1, 2, 3}, 2, "   2", {"   1", "   2"}},
      {"only", {4}, 0, "    ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    std::vector<ConfRec> recs;
    for (int n : c.confs) recs.push_back(makeConf(n, label("C", n)));
    addConfs(recs);
    HeadlessRun run;
    run.keys(std::vector<uint16_t>(static_cast<size_t>(c.pagesDown), key::PgDn));
    run.keys({key::F3});
    run.keys({key::forChar('y')});
    run.step([&](scr::HeadlessBackend& b) {
      EXPECT_EQ(field(b, kNrAt), c.shownAfter);
      if (std::string(c.shownAfter) == "    ") {
        EXPECT_EQ(field(b, kSeqAt), "   1");
      }
      // Saving what is shown must not bring the deleted one back.
      b.addKey(c.left.empty() ? key::Esc : key::F10);
    });
    // F10 keeps the form open, so these cases need one more Esc; the blank form was already left
    // in the step above.
    if (!c.left.empty()) run.keys({key::Esc});
    run.run(CONFCONFIG);
    EXPECT_EQ(storedKeys(), c.left);
    // The freed record stays deleted on disk.
    ConfFiles f;
    ASSERT_TRUE(OPENCONF(f));
    int deleted = 0;
    // Record numbers start at 1 and run up to the count itself. TFDREAD returns 1 for a record
    // marked deleted, so the loop counts the marked ones.
    for (int32_t n = 1; n <= TFDRECCOUNT(f.dbf); ++n) {
      ConfRec r {};
      if (TFDREAD(f.dbf, n, &r) == 1) ++deleted;
    }
    CLOSECONF(f);
    // Exactly one: 0 would mean the save after the deletion had revived the record, 2 that it had
    // marked a live one as well.
    EXPECT_EQ(deleted, 1);
  }
}

// Conference 9 is typed but not yet saved when F3 is pressed. Answering y must leave no trace of
// it in the index, and the form falls back to 1 because no higher number exists.
TEST(ConfScreen, DeletingANewConferenceAddsAndRemovesIt) {
  kvtest::TempDir dir;
  addConfs({makeConf(1, "One")});
  HeadlessRun run;
  run.keys({key::F2});
  run.text("9");
  run.keys({key::F3, key::forChar('y')});
  run.step([](scr::HeadlessBackend& b) {
    // Nothing after 9: the one before it.
    EXPECT_EQ(field(b, kNrAt), "   1");
    b.addKey(key::Esc);
  });
  run.run(CONFCONFIG);
  EXPECT_EQ(storedKeys(), (std::vector<std::string>{"   1"}));
}

TEST(ConfScreen, MissingTableBesideAnOldIndexIsRefusedNotCreated) {
  // This style runs the test binary again for the child process, which goes through the test body
  // up to the EXPECT_EXIT, so the child sets up its own table and index.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  kvtest::TempDir dir;
  addConfs({makeConf(1, "One")});
  ASSERT_EQ(storedKeys().size(), 1u);
  // The index says a table was there: no empty one takes its place.
  ASSERT_EQ(::rename("KORVELAN.dbf", "KORVELAN.old"), 0);
  const kvtest::Bytes index = kvtest::readFile("KORVELAN.ndx");
  // The exit(0) after the run makes a normal return from the form fail the expected status of 1.
  // The message is matched against what the child writes to stderr.
  EXPECT_EXIT(
      {
        HeadlessRun run;
        run.run(CONFCONFIG);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "KORVELAN.dbf is missing but KORVELAN.ndx is there");
  EXPECT_FALSE(kvtest::fileExists("KORVELAN.dbf"));
  // Refusing must not touch the old index either, so it is compared byte for byte.
  EXPECT_EQ(kvtest::readFile("KORVELAN.ndx"), index);
  // Without the index as well the screen starts afresh.
  ASSERT_EQ(::unlink("KORVELAN.ndx"), 0);
  HeadlessRun run;
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kNrAt), "    ");
    b.addKey(key::Esc);
  });
  run.run(CONFCONFIG);
  EXPECT_TRUE(storedKeys().empty());
}

}  // namespace

namespace {

using namespace kvconf;

// A conference just added is where paging starts from.
TEST(ConfScreen, PagingAfterAddingStartsFromTheNewConference) {
  struct Case {
    uint16_t move;
    const char* shown;
  };
  // The new conference 2 lies between 1 and 3, so the two keys lead to different neighbours.
  // Paging from the old position, conference 1, would not show 3 after PgDn but 2.
  const Case cases[] = {{key::PgDn, "   3"}, {key::PgUp, "   1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    kvtest::TempDir dir;
    addConfs({makeConf(1, "One", "."), makeConf(3, "Three", ".")});
    HeadlessRun run;
    run.keys({key::F2});
    run.text("2");
    // No F10 comes before this: the paging key itself has to save conference 2 and then move on
    // from it.
    run.keys({c.move});
    run.step([&](scr::HeadlessBackend& b) {
      EXPECT_EQ(field(b, kNrAt), c.shown);
      b.addKey(key::Esc);
    });
    run.run(CONFCONFIG);
    EXPECT_EQ(storedKeys(), (std::vector<std::string>{"   1", "   2", "   3"}));
  }
}

}  // namespace

namespace {

using namespace kvconf;

// Every record's flag byte in KORVELAN.dbf agrees with the index: blank
// for a record the index leads to, '*' for every other one.
void expectFlagsFollowTheIndex() {
  std::vector<int32_t> live;
  for (const auto& s : storedConfs()) live.push_back(s.recno);
  auto dbf = kvtest::readFile("KORVELAN.dbf");
  // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
  ASSERT_GE(dbf.size(), 32u);
  // Bytes 8-9 give the header length and bytes 10-11 the record length, flag byte included, both
  // low byte first.
  const size_t hdr = dbf[8] | dbf[9] << 8, len = dbf[10] | dbf[11] << 8;
  const int32_t count = headerCount(dbf);
  // With no records the loop below would pass without checking anything.
  ASSERT_GT(count, 0);
  ASSERT_GE(dbf.size(), hdr + static_cast<size_t>(count) * len);
  for (int32_t n = 1; n <= count; ++n) {
    const bool inIndex = std::find(live.begin(), live.end(), n) != live.end();
    // Record n starts (n - 1) * len bytes after the header, so record 1 sits right at hdr. Its
    // first byte is the flag.
    EXPECT_EQ(dbf[hdr + static_cast<size_t>(n - 1) * len], inIndex ? ' ' : '*') << "record " << n;
  }
}

// Takes the numbers in the order in which the pick list offers them.
std::vector<int> pickedNumbers() {
  std::vector<int> nums;
  for (const auto& e : CONFENTRIES()) nums.push_back(e.number);
  return nums;
}

// Two conferences are entered and the first is deleted, which brings up 2. Both saves that follow
// must go to the record of conference 2; if one went to the freed record, the flags would no
// longer agree with the index.
TEST(ConfScreen, SavingTwiceAfterDeletingTheFirstRecordKeepsTheShownOneLive) {
  kvtest::TempDir dir;
  HeadlessRun run;
  run.text("1");
  run.keys({key::F10, key::F2});
  run.text("2");
  run.keys({key::F10, key::PgUp});
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kNrAt), "   1");
    b.addKeys({key::F3, key::forChar('y')});
  });
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_EQ(field(b, kNrAt), "   2");
    b.addKeys({key::F10, key::F10, key::Esc});
  });
  run.run(CONFCONFIG);

  EXPECT_EQ(storedKeys(), (std::vector<std::string>{"   2"}));
  expectFlagsFollowTheIndex();
  EXPECT_EQ(pickedNumbers(), (std::vector<int>{2}));
  // The pick window is opened as well, since a wrong flag could hide conference 2 there while its
  // key is still in the index.
  int16_t got = 0;
  HeadlessRun pick;
  pick.step([](scr::HeadlessBackend& b) {
    EXPECT_FALSE(shows(b, "No conferences defined"));
    EXPECT_TRUE(shows(b, "Conf    2 -"));
    b.addKey(key::Enter);
  });
  pick.run([&] { got = PICKCONF(); });
  EXPECT_EQ(got, 2);
}

// A conference is deleted, then the one shown is saved and saved again
// (F10 followed by a key that saves once more before anything is read).
struct SaveAfterDeleteCase {
  const char* what;
  std::vector<int> confs;
  int pagesDown;  // from the first conference, before F3
  std::vector<uint16_t> after;
  std::vector<std::string> left;
};

TEST(ConfScreen, SavesAfterADeletionKeepEveryFlagRight) {
  // The PgUp case moves to 3 with PgDn first, so that after the save there is a conference to go
  // back to. The case ending in n saves, asks for a deletion and refuses it, which must leave the
  // flags alone too.
  const SaveAfterDeleteCase cases[] = {
      {"first deleted, F10 F10", {1, 2, 3}, 0, {key::F10, key::F10}, {"   2", "   3"}},
      {"first deleted, F10 PgDn", {1, 2, 3}, 0, {key::F10, key::PgDn}, {"   2", "   3"}},
      {"first deleted, F10 PgUp", {1, 2, 3}, 0, {key::PgDn, key::F10, key::PgUp},
       {"   2", "   3"}},
      {"first deleted, F10 F2", {1, 2}, 0, {key::F10, key::F2}, {"   2"}},
      {"first deleted, F10 F3 no", {1, 2}, 0, {key::F10, key::F3, key::forChar('n')}, {"   2"}},
      {"middle deleted, F10 F10", {1, 2, 3}, 1, {key::F10, key::F10}, {"   1", "   3"}},
      {"last deleted, F10 F10", {1, 2, 3}, 2, {key::F10, key::F10}, {"   1", "   2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    std::vector<ConfRec> recs;
    for (int n : c.confs) recs.push_back(makeConf(n, label("C", n)));
    addConfs(recs);
    HeadlessRun run;
    run.keys(std::vector<uint16_t>(static_cast<size_t>(c.pagesDown), key::PgDn));
    run.keys({key::F3, key::forChar('y')});
    run.keys(c.after);
    run.keys({key::Esc});
    run.run(CONFCONFIG);
    EXPECT_EQ(storedKeys(), c.left);
    expectFlagsFollowTheIndex();
    std::vector<int> want;
    // stoi skips the leading blanks, so "   2" becomes 2. Keys and pick list are both in number
    // order and can be compared without sorting.
    for (const auto& k : c.left) want.push_back(std::stoi(k));
    EXPECT_EQ(pickedNumbers(), want);
  }
}

struct NumberCase {
  const char* typed;
  const char* key;  // stored key, or nullptr when refused
};

TEST(ConfScreen, NumberWithABlankBetweenItsDigitsIsRefused) {
  // Blanks at either end only shift the digits, so " 51" and "51  " both end as "  51". A blank
  // between digits is refused, as in "5 1". The limits 0 and 9999 are both valid.
  const NumberCase cases[] = {
      {"5 1", nullptr}, {"51 1", nullptr}, {" 51", "  51"},
      {"51  ", "  51"}, {"0", "   0"},     {"9999", "9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    kvtest::TempDir dir;
    HeadlessRun run;
    run.text(c.typed);
    run.keys({key::Tab});
    // An accepted number still has to be saved with F10. A refused one needs one Esc for the box
    // and another for the form, and must leave the index empty.
    if (c.key) {
      run.step([](scr::HeadlessBackend& b) {
        EXPECT_FALSE(shows(b, "Invalid conference number"));
        b.addKeys({key::F10, key::Esc});
      });
    } else {
      run.step([](scr::HeadlessBackend& b) {
        EXPECT_TRUE(shows(b, "Invalid conference number")) << screenText(b);
        b.addKey(key::Esc);  // closes the error box
      });
      run.keys({key::Esc});
    }
    run.run(CONFCONFIG);
    std::vector<std::string> want;
    if (c.key) want.push_back(c.key);
    EXPECT_EQ(storedKeys(), want);
    std::vector<int> nums;
    if (c.key) nums.push_back(std::stoi(c.key));
    EXPECT_EQ(pickedNumbers(), nums);
  }
}

// Each save says so on the bottom row while the form stays; the next key
// takes the word away.
TEST(ConfScreen, SavingSaysSoOnTheBottomRow) {
  kvtest::TempDir dir;
  addConfs({makeConf(7, "Seven", ".")});
  HeadlessRun run;
  run.keys({key::F10});
  run.step([](scr::HeadlessBackend& b) {
    // The expected text is 21 characters long, counting the blank at each end, and starts at
    // offset 2 of the row. The number appears without the padding it has in its key.
    EXPECT_EQ(b.rowText(24).substr(2, 21), " Conference 7 stored ");
    b.addKey(key::Tab);
  });
  run.step([](scr::HeadlessBackend& b) {
    EXPECT_EQ(b.rowText(24).find("stored"), std::string::npos);
    b.addKey(key::Esc);
  });
  run.run(CONFCONFIG);
}

// A missing path is offered to be made: Y makes it with the directories
// above it, N (or Esc) leaves the cursor in the field and makes nothing; a
// path that cannot be made says why.
TEST(ConfScreen, MissingPathIsMadeOnlyWhenAskedFor) {
  struct Case {
    const char* name;
    const char* typed;
    uint16_t answer;
    bool made;
    const char* box;  // shown after the answer, or ""
  } cases[] = {
      {"Y makes it and those above", "a/b/c", key::forChar('y'), true, ""},
      {"N makes nothing", "a/b/c", key::forChar('n'), false, ""},
      {"under a plain file", "plain/sub", key::forChar('Y'), false, "Cannot create plain/sub: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TempDir dir;
    kvtest::writeFile("plain", std::string("x"));
    addConfs({makeConf(5, "Five", ".")});
    HeadlessRun run;
    run.keys(kToPath);
    run.text(c.typed);
    run.keys({key::Tab});
    run.step([&](scr::HeadlessBackend& b) {
      EXPECT_TRUE(shows(b, "Path does not exist. Create it? (Y/N)"));
      b.addKey(c.answer);
    });
    run.step([&](scr::HeadlessBackend& b) {
      if (*c.box) {
        EXPECT_TRUE(shows(b, c.box));
      }
      // The question must be gone after any answer, also when an error box has taken its place.
      EXPECT_FALSE(shows(b, "Create it?"));
      b.addKey(key::Esc);
    });
    if (*c.box) run.step([](scr::HeadlessBackend& b) { b.addKey(key::Esc); });  // the box closed: leave
    run.run(CONFCONFIG);
    struct stat st {};
    // A failed stat already makes this false, so st is read only when it was filled in. For
    // "a/b/c" a directory at the end proves that those above it were made too.
    EXPECT_EQ(::stat(c.typed, &st) == 0 && S_ISDIR(st.st_mode), c.made);
  }
}

}  // namespace

namespace {

// Where the dialect writes one bulletin only, one name for both is no clash.
TEST(ConfScreen, OneNameForBothIsTakenWhereOneBulletinIsWritten) {
  kvtest::TempDir dir;
  addConfs({makeConf(5, "Five", ".", "2")});
  const char saved = BoardOptions.Codes;
  BoardOptions.Codes = 'P';
  HeadlessRun run;
  run.keys(kToAscii);
  // Types the seeded ANSI name exactly, letter case included, so nothing but the option decides
  // whether it is accepted.
  run.keys({key::CtrlU, key::forChar('N'), key::forChar('E'), key::forChar('W'),
            key::forChar('S'), key::forChar('5'), key::F10, key::Esc});
  run.run(CONFCONFIG);
  // Put back before the assertions, because a failed ASSERT returns from the test at once.
  BoardOptions.Codes = saved;
  const auto confs = storedConfs();
  ASSERT_EQ(confs.size(), 1u);
  EXPECT_STREQ(confs[0].rec.ANSI_Nm, "NEWS5");
  EXPECT_STREQ(confs[0].rec.ASCII_Nm, "NEWS5");
}

}  // namespace
