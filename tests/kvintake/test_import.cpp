// KVINTAKE's import, run in-process over small directories of news files,
// checked on the stored records, memo texts and index keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/tfile.h"
#include "db/tfsession.h"
#include "kvintake/intake.h"
#include "kvintake/read_ahead.h"
#include "news/news_table.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "stored_items.h"

namespace {

using kvtest::Item;
using kvtest::Stored;
using kvtest::keysOf;
using kvtest::readBack;
using kvtest::want;

using Files = std::vector<std::pair<std::string, std::string>>;

// Runs KVINTAKE on files written into a fresh temporary directory and compares exit code, messages
// and stored data with what is expected. The directory is the state that the steps share: files
// are written by relative name, runIntake imports them, and readBack then opens the table and
// index and returns records in record order and keys in key order. Later runs in the same test
// meet the items stored by earlier ones. In these tests exit code 0 covers items passed over as
// already stored, while 2 means that some file was refused or skipped.
struct Outcome {
  int code;
  std::string err;
};

// Both streams are captured around the call and both are fetched again, because the test library
// allows one capturer per stream at a time and a capture left open would end the next call. The
// text on standard error is handed back for the caller to judge.
Outcome runIntake() {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int code = KVINTAKE();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // silent unless fatal
  return Outcome{code, testing::internal::GetCapturedStderr()};
}

// A title line of exactly 78 characters is cut to 50 like any other long one, but a body line of
// 78 reads back with an additional line end after it, which the body cases below show.
const std::string L78(78, 'L');
// 60 + 18 + 22 = 100 characters. The title keeps the first 50, all T, so any T, u or v in the time
// or date would show that the rest of the line had run on.
const std::string First100 = std::string(60, 'T') + std::string(18, 'u') + std::string(22, 'v');

struct ImportCase {
  const char* what;
  Files files;
  // Each case starts without a table, so the order of storing is also the record order in which
  // readBack returns the items.
  std::vector<Item> items;  // in file-name order
  int code;
  // The whole of standard error must be accounted for: a case lists one entry for each line
  // expected, though an entry may give just the beginning of its line.
  std::vector<std::string> said;  // each is in one line of standard error
};

TEST(Import, CasesCheckedOnRecordsMemosAndKeys) {
  // In the TAB case 1234567 is followed by one blank to reach column 8, and 12345678 by eight to
  // reach 16. After 75 L the next stop would be 80, but the piece ends at 78, so three blanks are
  // stored, then a line end, and Z starts the next line. A null text in want means that no memo
  // exists: 4-3.nws ends with its date line and has none, while 4-4.nws has one more, empty line
  // and gets a memo of empty text.
  const ImportCase cases[] = {
      {"numbers from the name",
       {{"12-3.nws", "Title\n10:00\nJan 1\nBody\n"}},
       {want("  12", "   3", "Title", "10:00", "Jan 1", "Body")},
       0,
       {}},
      {"leading zeros in the name",
       {{"0007-010.nws", "T\n1\nD\nx\n"}},
       {want("   7", "  10", "T", "1", "D", "x")},
       0,
       {}},
      {"upper-case name",
       {{"7-5.NWS", "T\n1\nD\nx\n"}},
       {want("   7", "   5", "T", "1", "D", "x")},
       0,
       {}},
      // A line is cut to its field, said, and never runs on into the next.
      {"first line of 100 characters",
       {{"1-1.nws", First100 + "\nreal second\nreal third\nbody\n"}},
       {want("   1", "   1", First100.substr(0, 50), "real second", "real third", "body")},
       0,
       {"1-1.nws: line longer than its field, cut: title 100 to 50 characters"}},
      {"title line of exactly 78 and of 157",
       {{"1-2.nws", L78 + "\n1\nD\nx\n"}, {"1-3.nws", L78 + L78 + "W\n1\nD\nx\n"}},
       {want("   1", "   2", L78.substr(0, 50), "1", "D", "x"),
        want("   1", "   3", L78.substr(0, 50), "1", "D", "x")},
       0,
       {"1-2.nws: line longer than its field, cut: title 78 to 50",
        "1-3.nws: line longer than its field, cut: title 157 to 50"}},
      {"long time and date lines are cut",
       {{"1-1.nws", std::string(60, 't') + "\n" + std::string(30, 'h') + "\n" +
                        std::string(90, 'd') + "\nb\n"}},
       {want("   1", "   1", std::string(50, 't'), std::string(11, 'h'), std::string(20, 'd'), "b")},
       0,
       {"1-1.nws: line longer than its field, cut: title 60 to 50, time 30 to 11, date 90 to 20"}},
      // TABs to the next multiple of 8 in the piece, NUL bytes as spaces.
      {"TAB and NUL",
       {{"8-1.nws", std::string("a\tb\n1\nD\n\tx") + '\0' + "y\n1234567\t|\n12345678\t|\n" +
                        std::string(75, 'L') + "\tZ\n"}},
       {want("   8", "   1", "a       b", "1", "D",
             (std::string("        x y\n1234567 |\n12345678        |\n") + std::string(75, 'L') +
              "   \nZ").c_str())},
       0,
       {"8-1.nws: 5 TABs expanded to spaces (stops every 8 columns), 1 NUL byte stored as a space"}},
      {"body Hello World",
       {{"2-1.nws", "T\n1\nD\nHello\nWorld\n"}},
       {want("   2", "   1", "T", "1", "D", "Hello\nWorld")},
       0,
       {}},
      {"body line of exactly 78",
       {{"2-2.nws", "T\n1\nD\n" + L78 + "\nnext\n"}},
       {want("   2", "   2", "T", "1", "D", (L78 + "\n\nnext").c_str())},
       0,
       {}},
      {"body line of 78 last",
       {{"2-3.nws", "T\n1\nD\n" + L78 + "\n"}},
       {want("   2", "   3", "T", "1", "D", (L78 + "\n").c_str())},
       0,
       {}},
      {"CR LF file",
       {{"3-1.nws", "Title \r\n9:00\r\nDate\r\nHello\r\n\r\nWorld  \r\n"}},
       {want("   3", "   1", "Title ", "9:00", "Date", "Hello\n\nWorld  ")},
       0,
       {}},
      {"LF file, no final line end",
       {{"3-2.nws", "Title \n9:00\nDate\nHello\n\nWorld  "}},
       {want("   3", "   2", "Title ", "9:00", "Date", "Hello\n\nWorld  ")},
       0,
       {}},
      {"0x1A ends the file",
       {{"3-3.nws", std::string("T\n1\nD\nkept\ncut\x1A" "gone\nmore\n")}},
       {want("   3", "   3", "T", "1", "D", "kept\ncut")},
       0,
       {}},
      {"0x1A in the title line: no date line",
       {{"3-4.nws", std::string("Ti\x1A" "tle\n1\nD\nx\n")}},
       {},
       2,
       {"3-4.nws refused: it ends after line 1, before its date line"}},
      // A file without its date line is refused; one with it and no text
      // is an item of an empty text. Each file fills the record anew.
      {"file of 0 to 4 lines",
       {{"4-0.nws", ""},
        {"4-1.nws", "Only\n"},
        {"4-2.nws", "A\nB\n"},
        {"4-3.nws", "A\nB\nC\n"},
        {"4-4.nws", "A\nB\nC\n\n"},
        {"4-5.nws", "A\nB\nC\nD\n"},
        {"4-6.nws", "X\n"},
        {"4-7.nws", "A\nB\nC"}},
       {want("   4", "   3", "A", "B", "C", nullptr), want("   4", "   4", "A", "B", "C", ""),
        want("   4", "   5", "A", "B", "C", "D"), want("   4", "   7", "A", "B", "C", nullptr)},
       2,
       {"4-0.nws refused: it ends after no line, before its date line",
        "4-1.nws refused: it ends after line 1", "4-2.nws refused: it ends after line 2",
        "4-6.nws refused: it ends after line 1"}},
      {"skipped names, the others imported",
       {{"nodash.nws", "T\n1\nD\nx\n"},
        {"5.1-2.nws", "T\n1\nD\nx\n"},
        {"5-1.nws", "T\n1\nD\nx\n"},
        {"other.txt", "T\n1\nD\nx\n"}},
       {want("   5", "   1", "T", "1", "D", "x")},
       2,
       {"5.1-2.nws refused: no \"-\" before the \".\" in the name; name it conference-sequence.nws",
        "nodash.nws refused: no \"-\""}},
      {"items sorted by name byte order, keys by number",
       {{"10-1.nws", "a\n1\nD\nx\n"}, {"9-2.nws", "b\n1\nD\nx\n"}, {"9-10.nws", "c\n1\nD\nx\n"}},
       {want("  10", "   1", "a", "1", "D", "x"), want("   9", "  10", "c", "1", "D", "x"),
        want("   9", "   2", "b", "1", "D", "x")},
       0,
       {}},
      // A number that is not all digits, or does not fit its 4 digits, would
      // give another item's key: refused, named, the others imported.
      {"odd numbers in the name",
       {{"-3-12345.nws", "T\n1\nD\nx\n"},
        {"1-10001.nws", "T\n1\nD\nx\n"},
        {"1-1000.nws", "T\n1\nD\nx\n"},
        {"1-20270104.nws", "T\n1\nD\nx\n"},
        {"12345-1.nws", "T\n1\nD\nx\n"},
        {"0000012-00009999.nws", "T\n1\nD\nx\n"},
        {"a-b.nws", "T\n1\nD\nx\n"},
        {"x7-+8.nws", "T\n1\nD\nx\n"},
        {"7- 8.nws", "T\n1\nD\nx\n"},
        {"7-.nws", "T\n1\nD\nx\n"}},
       {want("  12", "9999", "T", "1", "D", "x"), want("   1", "1000", "T", "1", "D", "x")},
       2,
       {"-3-12345.nws refused: no conference number before the \"-\"; name it",
        "1-10001.nws refused: the sequence number 10001 does not fit its 4 digits",
        "1-20270104.nws refused: the sequence number 20270104 does not fit",
        "12345-1.nws refused: the conference number 12345 does not fit its 4 digits",
        "a-b.nws refused: the conference number \"a\" is not all digits",
        "x7-+8.nws refused: the conference number \"x7\" is not all digits",
        "7- 8.nws refused: the sequence number \" 8\" is not all digits",
        "7-.nws refused: no sequence number before the \".\""}},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::TempDir dir;
    for (const auto& [name, content] : c.files) kvtest::writeFile(name, content);
    const Outcome run = runIntake();
    EXPECT_EQ(run.code, c.code);
    for (const std::string& line : c.said) {
      // The prefix ties the text to the start of a message, and the rest of the line may go on
      // after it.
      EXPECT_NE(run.err.find("kvintake: " + line), std::string::npos) << run.err;
    }
    // Counting the line ends catches messages that no entry of the case foresees.
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.err.begin(), run.err.end(), '\n')),
              c.said.size())
        << run.err;
    const Stored s = readBack();
    // This comparison is in record order, so it also proves that files are stored in the byte
    // order of their names: 10-1, 9-10, 9-2.
    EXPECT_EQ(s.items, c.items);
    // keysOf works from the records just read, so this checks that index and table agree with each
    // other. That they hold the right items is settled by the comparison before it.
    EXPECT_EQ(s.keys, keysOf(s));
    EXPECT_EQ(s.keys.size(), c.items.size());
  }
}

TEST(Import, KeysAreEightCharacters) {
  kvtest::TempDir dir;
  kvtest::writeFile("12-3.nws", std::string("T\n1\nD\nx\n"));
  kvtest::writeFile("7-5.nws", std::string("T\n1\nD\nx\n"));
  ASSERT_EQ(runIntake().code, 0);
  const Stored s = readBack();
  // A key is two numbers, each set to the right in four characters. 12-3.nws is stored first, as
  // record 1, because 1 sorts before 7 in the names, yet its key comes second, because the blank
  // in "   7" sorts before the 1 in "  12".
  const std::vector<std::pair<std::string, int32_t>> keys = {{"   7   5", 2}, {"  12   3", 1}};
  EXPECT_EQ(s.keys, keys);
}

TEST(Import, UnreadableFileIsSkippedAndNamed) {
  kvtest::TempDir dir;
  ASSERT_EQ(::symlink("missing-target", "6-1.nws"), 0);  // unreadable even by root
  kvtest::writeFile("6-2.nws", std::string("T\n1\nD\nx\n"));
  const Outcome run = runIntake();
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("6-1.nws"), std::string::npos) << run.err;
  // Only the file that failed may be named; the good one beside it is stored without a word.
  EXPECT_EQ(run.err.find("6-2.nws"), std::string::npos) << run.err;
  const Stored s = readBack();
  EXPECT_EQ(s.items, (std::vector<Item>{want("   6", "   2", "T", "1", "D", "x")}));
}

// Enough files that they are read ahead on other threads: what is stored
// and said comes in name order as when each file is read in its turn,
// among files that are skipped, unreadable, UTF-8 or not files at all.
TEST(Import, ManyFilesAreStoredInNameOrderAsWhenReadOneByOne) {
  kvtest::TempDir dir;
  std::vector<Item> items;
  std::string skipped;
  // Numbers of four digits, so that name order is number order.
  for (int i = 1000; i < 1000 + static_cast<int>(ReadAhead::kFrom) + 100; ++i) {
    const std::string n = std::to_string(i);
    const std::string name = "7-" + n + ".nws";
    if (i % 37 == 0) {
      ASSERT_EQ(::symlink("missing-target", name.c_str()), 0);
      skipped += "kvintake: " + name +
                 " skipped: a symbolic link (--follow-links takes links to regular files)\n";
    } else if (i % 41 == 0) {
      ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);  // not a news file: named
      skipped += "kvintake: " + name + " skipped: a directory\n";
    } else if (i % 43 == 0) {
      // The hidden file adds nothing to skipped, so a message about it would fail the comparison
      // of standard error below.
      kvtest::writeFile("." + name, std::string("Hidden\n1\nD\nx\n"));  // passed over
      kvtest::writeFile("7." + n + ".nws", std::string("T\n1\nD\nx\n"));
      skipped += "kvintake: 7." + n +
                 ".nws refused: no \"-\" before the \".\" in the name; name it "
                 "conference-sequence.nws, numbers 0 to 9999 (7-12.nws)\n";
    } else if (i % 10 == 0) {
      // The number is joined on at run time. Written straight after \xB1 inside the literal, its
      // digits would be read as part of the hex escape.
      kvtest::writeFile(name, "Caf\xC3\xA9 " + n + "\n1\nD\n\xC2\xB1" + n + "\n");
      // The UTF-8 pairs are stored as single bytes, 82 for the accented e and F1 for the
      // plus-minus sign, as in DOS code page 437.
      items.push_back(want("   7", n, "Caf\x82 " + n, "1", "D", ("\xF1" + n).c_str()));
    } else {
      kvtest::writeFile(name, "Item " + n + "\n" + n + "\nD\nline " + n + "\n");
      items.push_back(want("   7", n, "Item " + n, n, "D", ("line " + n).c_str()));
    }
  }
  const Outcome run = runIntake();
  EXPECT_EQ(run.code, 2);
  // The skipped ones are named in name order: "7-" sorts before "7.".
  std::string dots, links;
  // "kvintake: " is 10 characters long, so at + 10 is where the file name starts. Lines on names
  // with "7." go to dots and the others, directories included, to links. Each group keeps its
  // rising numbers, so links followed by dots is the name order of the whole.
  for (std::size_t at = 0, end; (end = skipped.find('\n', at)) != std::string::npos; at = end + 1)
    (skipped.compare(at + 10, 2, "7.") == 0 ? dots : links) += skipped.substr(at, end + 1 - at);
  // The full text is compared, which proves the order of the messages as well as their presence,
  // whichever thread read a file first.
  EXPECT_EQ(run.err, links + dots);
  const Stored s = readBack();
  EXPECT_EQ(s.items, items);
  EXPECT_EQ(s.keys, keysOf(s));
}

// An item is known by its conference and sequence number: a file met
// again, in a second run or under a second name of the same numbers, is
// named and passed over, and the table keeps every byte.
TEST(Import, StoredItemIsPassedOverNotStoredAgain) {
  kvtest::TempDir dir;
  kvtest::writeFile("7-1.nws", std::string("One\n1\nD\nfirst\n"));
  kvtest::writeFile("7-2.nws", std::string("Two\n2\nD\nsecond\n"));
  ASSERT_EQ(runIntake().code, 0);
  const Item one = want("   7", "   1", "One", "1", "D", "first");
  const Item two = want("   7", "   2", "Two", "2", "D", "second");
  // This has to hold before the bytes are taken, or the comparisons below would only show that a
  // wrong table stays the same.
  ASSERT_EQ(readBack().items, (std::vector<Item>{one, two}));
  const kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
  const kvtest::Bytes dbt = kvtest::readFile("NEWSTEXT.dbt");
  const kvtest::Bytes ndx = kvtest::readFile("NEWSTEXT.ndx");

  const Outcome again = runIntake();
  // Passing over a stored item is no failure, so the code stays 0, unlike the 2 for a refused
  // file.
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.err,
            "kvintake: 7-1.nws already stored (conference 7, item 1): passed over\n"
            "kvintake: 7-2.nws already stored (conference 7, item 2): passed over\n");
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbt"), dbt);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.ndx"), ndx);

  // "07-0002" names item 2 of conference 7 too; "7-3" is new, and stored
  // once though a second name of it follows in the same run.
  kvtest::writeFile("07-0002.nws", std::string("Other two\n2\nD\nx\n"));
  kvtest::writeFile("7-3.nws", std::string("Three\n3\nD\nthird\n"));
  // In byte order 7-003.nws comes before 7-3.nws, so this file is the one stored as item 3, with
  // the title "Three again", and 7-3.nws is the one passed over.
  kvtest::writeFile("7-003.nws", std::string("Three again\n3\nD\ny\n"));
  // Without their files items 1 and 2 give no message of their own in the third run, but they stay
  // in the table, so 07-0002.nws still meets a stored item 2.
  ASSERT_EQ(::unlink("7-1.nws"), 0);
  ASSERT_EQ(::unlink("7-2.nws"), 0);
  const Outcome third = runIntake();
  EXPECT_EQ(third.code, 0);
  EXPECT_EQ(third.err,
            "kvintake: 07-0002.nws already stored (conference 7, item 2): passed over\n"
            "kvintake: 7-3.nws already stored (conference 7, item 3): passed over\n");
  const Stored s = readBack();
  EXPECT_EQ(s.items, (std::vector<Item>{one, two, want("   7", "   3", "Three again", "3", "D", "y")}));
  EXPECT_EQ(s.keys, keysOf(s));
}

// A removed item frees its number: the same file is stored anew.
TEST(Import, RemovedItemIsStoredAgain) {
  kvtest::TempDir dir;
  kvtest::writeFile("4-9.nws", std::string("Nine\n9\nD\nnine\n"));
  ASSERT_EQ(runIntake().code, 0);
  // The removal runs in a session of its own: the table is opened and closed inside it, and the
  // commit comes before the next import starts.
  ASSERT_EQ(TFSBEGIN("."), 0);
  NewsTable news;
  ASSERT_EQ(OPENNEWSREAD(news, nullptr), 0);
  // The only item of a new table is record 1.
  REMOVENEWS(news, 1);
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);
  ASSERT_EQ(TFSCOMMIT(), 0);
  const Outcome again = runIntake();
  EXPECT_EQ(again.code, 0);
  // Silence shows that the number was free; had its key remained, the file would be reported as
  // already stored.
  EXPECT_EQ(again.err, "");
  const Stored s = readBack();
  EXPECT_EQ(s.items, (std::vector<Item>{want("   4", "   9", "Nine", "9", "D", "nine")}));
  EXPECT_EQ(s.keys, keysOf(s));
}

// --replace: the stored item takes the file's title and text, keeps its
// record, date, time and Include flag; no second item appears.
TEST(Import, ReplaceStoresTheFilesTitleAndTextIntoTheStoredItem) {
  kvtest::TempDir dir;
  kvtest::writeFile("7-1.nws", std::string("One\n1\nD\nfirst\n"));
  kvtest::writeFile("7-2.nws", std::string("Two\n2\nD\nsecond\n"));
  ASSERT_EQ(runIntake().code, 0);
  // The new time 22:00 and date Later must not appear afterwards: the item is expected back with
  // its old 2 and D.
  kvtest::writeFile("7-2.nws", std::string("Two, mended\n22:00\nLater\nsecond, mended\n"));
  // A number not stored yet is added in a replace run too. This file ends with its date line, so
  // its item has no memo.
  kvtest::writeFile("7-5.nws", std::string("Five\n5\nD\n"));
  IntakeOptions replace;
  replace.replace = true;
  testing::internal::CaptureStderr();
  // runIntake passes no options, so this call does its own capture. Nothing is said even for
  // 7-1.nws, which is stored already and which a plain run would report.
  EXPECT_EQ(KVINTAKE(replace), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const Stored s = readBack();
  EXPECT_EQ(s.items, (std::vector<Item>{want("   7", "   1", "One", "1", "D", "first"),
                                        want("   7", "   2", "Two, mended", "2", "D",
                                             "second, mended"),
                                        want("   7", "   5", "Five", "5", "D", nullptr)}));
  // Item 2 is still record 2, so it was rewritten in place, and item 5 was added as record 3.
  EXPECT_EQ(s.recnos, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(s.keys, keysOf(s));
}

TEST(Import, NoNewsFiles) {
  // Missing table: an empty table, memo file and index are made.
  kvtest::TempDir dir;
  EXPECT_EQ(runIntake().code, 0);
  EXPECT_TRUE(kvtest::fileExists("NEWSTEXT.dbf"));
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbt"), (kvtest::Bytes{1, 0, 0, 0, 0x1A}));
  EXPECT_TRUE(kvtest::fileExists("NEWSTEXT.ndx"));
  Stored s = readBack();
  EXPECT_TRUE(s.items.empty());
  EXPECT_TRUE(s.keys.empty());

  // Existing table: opened and closed, not a byte changed.
  kvtest::writeFile("1-1.nws", std::string("T\n1\nD\nx\n"));
  ASSERT_EQ(runIntake().code, 0);
  // The file has to go, or the next run would report it as stored instead of finding nothing to
  // import.
  ASSERT_EQ(::unlink("1-1.nws"), 0);
  const kvtest::Bytes dbf = kvtest::readFile("NEWSTEXT.dbf");
  const kvtest::Bytes dbt = kvtest::readFile("NEWSTEXT.dbt");
  const kvtest::Bytes ndx = kvtest::readFile("NEWSTEXT.ndx");
  EXPECT_EQ(runIntake().code, 0);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbf"), dbf);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.dbt"), dbt);
  EXPECT_EQ(kvtest::readFile("NEWSTEXT.ndx"), ndx);
}

TEST(Import, TextIsCutAtTheMemoLimit) {
  kvtest::TempDir dir;
  std::string body;
  // Each line is 40 letters and a line end, so the text has 41000 characters, well past the limit.
  // The letter changes from line to line, so a lost or repeated line would show.
  for (int i = 0; i < 1000; ++i) body += std::string(40, static_cast<char>('a' + i % 26)) + "\n";
  kvtest::writeFile("8-1.nws", "T\n1\nD\n" + body);
  ASSERT_EQ(runIntake().code, 0);
  const Stored s = readBack();
  ASSERT_EQ(s.items.size(), 1u);
  // The cut takes no account of lines: 731 lines of 41 make 29971 characters, and the last 29 come
  // from the middle of the next line.
  EXPECT_EQ(s.items[0].text, body.substr(0, 30000));
}

TEST(Import, RemovedItemLeavesTheWalkAndFreesItsSlot) {
  kvtest::TempDir dir;
  for (const char* name : {"5-1.nws", "5-2.nws", "5-3.nws"}) {
    kvtest::writeFile(name, std::string("Item ") + name + "\n1\nD\nx\n");
  }
  ASSERT_EQ(runIntake().code, 0);

  NewsTable news;
  ASSERT_EQ(OPENNEWSREAD(news, nullptr), 0);
  std::map<std::string, int32_t> bySeq;
  // The walk loads each record of conference 5 into news.rec before it calls the function, and
  // returning true lets it go on. Record numbers are kept by sequence number, so the test needs no
  // assumption about which file got which record.
  WALKNEWS(news, 5, [&](int32_t r) {
    bySeq[news.rec.SeqNr] = r;
    return true;
  });
  // This guards the lookup below: operator[] on a missing key would insert it and give record 0.
  ASSERT_EQ(bySeq.size(), 3u);
  const int32_t victim = bySeq["   2"];
  REMOVENEWS(news, victim);
  std::vector<std::string> seqs;
  WALKNEWS(news, 5, [&](int32_t) {
    seqs.emplace_back(news.rec.SeqNr);
    return true;
  });
  // The walk meets the items in key order, so the two that remain must come as 1 and 3.
  EXPECT_EQ(seqs, (std::vector<std::string>{"   1", "   3"}));
  ASSERT_EQ(CLOSENEWSTEXT(news), 0);

  // The next import takes the freed slot for its new item.
  for (const char* name : {"5-1.nws", "5-2.nws", "5-3.nws"}) ASSERT_EQ(::unlink(name), 0);
  // The old files are gone by now; otherwise 5-2.nws, no longer stored, would be imported again
  // and could take the free slot first.
  kvtest::writeFile("5-9.nws", std::string("New\n1\nD\ny\n"));
  ASSERT_EQ(runIntake().code, 0);
  const Stored s = readBack();
  ASSERT_EQ(s.items.size(), 3u);
  // Two items left and one new fill records 1 to 3, so the table did not grow by a fourth.
  EXPECT_EQ(s.recnos, (std::vector<int32_t>{1, 2, 3}));
  // items and recnos run in parallel, so the position of the victim's record number is also that
  // of the item now in its slot.
  const auto at = std::find(s.recnos.begin(), s.recnos.end(), victim) - s.recnos.begin();
  EXPECT_EQ(s.items[at], want("   5", "   9", "New", "1", "D", "y"));
  // The reused record must be listed under its new key alone; a key left from item 2 would be one
  // too many.
  EXPECT_EQ(s.keys, keysOf(s));
}

}  // namespace
