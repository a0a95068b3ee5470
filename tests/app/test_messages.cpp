// Every message the three programs can print, read from their sources: each
// is in the table below with what causes it, and a message whose cause is a
// file names it (or a directory, or standard output) and gives the reason or
// what to do. A new message fails here until it is placed in the table.
//
// The database steps' messages ("Conference index open failure", ...) are
// always printed with the explanation of db/tfwhy.h under them, which
// tests/db/test_tfwhy.cpp checks for every code of the layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Cause {
  File,      // a file or directory: named, with the reason or the remedy
  Database,  // a database step: printed with its TFWHYTEXT explanation (or that itself)
  Absence,   // nothing is there: the "none there" messages
  Operator,  // the operator's input, the command line, another program, memory
};

const std::map<std::string, Cause> kMessages = {
    // korvelan
    {"korvelan: no conference table (KORVELAN.dbf) in %s; name the board's data directory with "
     "-d DIR or KORVELAN_DIR\\n",
     Cause::File},
    {"korvelan: conference %d: no such conference\\n", Cause::Operator},
    {"korvelan: conference %d: no items to export\\n", Cause::Absence},
    {"korvelan: the news files are in use by another program\\n", Cause::Operator},
    {"korvelan: %s\\n", Cause::Operator},  // the dialect message, the screen's refusal
    {"korvelan: conference %d: cannot %s %s: %s\\n", Cause::File},
    {"korvelan: standard output: %s; its lines from then on are lost, the export went on to the "
     "last conference\\n",
     Cause::File},
    {"korvelan: %s TFile Error %d\\nkorvelan: %s\\n", Cause::File},
    {"korvelan: %s\\n%s", Cause::Operator},  // usage
    {"korvelan: cannot use data directory %s: %s; name the board's data directory with -d DIR "
     "or KORVELAN_DIR\\n",
     Cause::File},
    {"Unfinished change cannot be rolled back", Cause::Database},
    {"Codes must be A, P, W, R or S: see File, BBS", Cause::File},
    {"No news to export for selected conference", Cause::Absence},
    {"No bulletin file ", Cause::Absence},  // the name follows
    {"Conference not found", Cause::Database},
    {"No sequence numbers left in this conference", Cause::Operator},
    {"The items were changed meanwhile: shown again", Cause::Operator},  // another program
    {"Another program changed this item since it was read", Cause::Operator},
    {"Another program removed this item: not stored", Cause::Operator},
    {"Error writing conference file", Cause::Database},
    {"No news to edit for selected conference", Cause::Absence},
    {"Error reading news file", Cause::Database},
    {"Error reading News memo", Cause::Database},
    {"Text database create failure", Cause::Database},
    {"Conference index create failure", Cause::Database},
    {"Conference database create failure", Cause::Database},
    {"Conference database open failure", Cause::Database},
    {"Board settings open failure", Cause::Database},  // KORVELAN.OPT no regular file
    {"Switch file open failure", Cause::Database},     // KORVELAN.WEB/.UTF/.SAU likewise
    {"Conference index open failure", Cause::Database},
    {"Error writing News memo", Cause::Database},
    {"Adding news index", Cause::Database},
    {"Reading news index", Cause::Database},
    {"Error writing news file", Cause::Database},
    {"Record write failed", Cause::Database},
    {"Adding conference index", Cause::Database},
    {"Cannot start storing", Cause::Database},
    {"Error storing changes", Cause::Database},
    {"No news text has been created", Cause::Absence},
    {"NEWSTEXT.ndx names records past the table's end: run kvcheck --repair", Cause::File},
    {"Error removing news item", Cause::Database},
    {"Deleting conference index", Cause::Database},
    {"Your text is kept in ", Cause::File},  // the file's name follows
    {"No conferences defined", Cause::Absence},
    {"Conference number is required", Cause::Operator},
    {"May not change number", Cause::Operator},
    {"Invalid conference number", Cause::Operator},
    {"Conference number exists", Cause::Operator},
    {"Path does not exist", Cause::Operator},  // the path typed into the form
    {"Valid entries are 1 - 3", Cause::Operator},
    {"File name is required!", Cause::Operator},
    {"ANSI and ASCII names are one file", Cause::Operator},
    {"The news files are in use by another program", Cause::Operator},
    {"Cannot store: the data directory is not writable (KORVELAN.LCK)", Cause::File},
    // kvintake
    {"kvintake: %s TFile Error %d\\nkvintake: %s\\n", Cause::File},
    {"kvintake: cannot move %s into %s: %s; it stays, and the next run passes it over as "
     "stored\\n",
     Cause::File},
    {"kvintake: %s was copied into %s but cannot be removed: %s; remove it by hand (the next run "
     "passes it over as stored)\\n",
     Cause::File},
    {"kvintake: cannot lock news directory %s: %s\\n", Cause::File},
    {"kvintake: %s\\n", Cause::Database},  // the lock file's TFWHYTEXT
    {"kvintake: the news files are in use by another program\\n", Cause::Operator},
    {"Error starting the import", Cause::Database},
    {"Error closing news file", Cause::Database},
    {"Error closing news index", Cause::Database},
    {"Error storing the import", Cause::Database},
    {"kvintake: %s\\n%s", Cause::Operator},  // usage
    {"kvintake: cannot read news directory %s: %s\\n", Cause::File},
    {"kvintake: cannot use done directory %s: %s (make it, or name another)\\n", Cause::File},
    {"kvintake: cannot use data directory %s: %s; name the board's data directory with -d DIR "
     "or KORVELAN_DIR\\n",
     Cause::File},
    {"Memory allocation error\\n", Cause::Operator},
    {"kvintake: %s skipped: %s\\n", Cause::File},
    {"kvintake: %s refused: %s\\n", Cause::File},
    {"kvintake: %s: %ld character%s no CP437 form\\n", Cause::File},
    {"kvintake: %s: line longer than its field, cut: %s characters\\n", Cause::File},
    {"kvintake: %s: %s\\n", Cause::File},  // TABs and NULs
    {"kvintake: %s already stored (conference %s, item %s): passed over\\n", Cause::File},
    {"kvintake: cannot read feed %s: %s (nothing stored; check the name and that the fetch "
     "before it succeeded)\\n",
     Cause::File},
    {"kvintake: cannot read %s: %s; nothing imported\\n", Cause::File},
    {"kvintake: feed %s %s; nothing stored\\n", Cause::File},  // what is wrong with it follows
    {"kvintake: feed %s is not a file or a pipe: nothing stored (name another: the file the "
     "fetch wrote)\\n",
     Cause::File},
    {"kvintake: cannot read %s: %s (check its permissions)\\n", Cause::File},  // the ledger
    {"kvintake: conference %ld has no sequence number left above %d: the entries from %s on "
     "were not stored (remove old items and renumber)\\n",
     Cause::Operator},
    {"kvintake: %s: entry %s: %ld character%s no CP437 form\\n", Cause::File},
    {"Error reading the feed entries stored", Cause::Database},
    {"Error writing the feed entries stored", Cause::Database},
    {"Error closing the feed entries stored", Cause::Database},
    // kvcheck
    {"kvcheck: %s: %s\\n", Cause::File},  // an index that cannot be rebuilt, and why
    {"kvcheck: %s\\n", Cause::Database},  // the lock file's TFWHYTEXT
    {"kvcheck: %s: %s\\n%s", Cause::Operator},  // usage
    {"kvcheck: cannot use the data directory %s: %s; name the board's data directory with -d "
     "DIR or KORVELAN_DIR\\n",
     Cause::File},
    {"kvcheck: the repair cannot be stored: %s\\n", Cause::File},
    {"kvcheck: %s: the numbers cannot be rewritten: %s (TFile Error %d); check the file's "
     "permissions and the free space on its disk\\n",
     Cause::File},
    {"kvcheck: the data files are in use by another program\\n", Cause::Operator},
};

// Where a message is printed or shown: standard error, the message
// constants and the error box, the fatal routines' messages.
const std::regex kWhere(
    R"re((?:fprintf\(\s*stderr,\s*|fputs\(\s*|MSG_\w+\s*=\s*|showError\(\s*|)re"
    R"re(TFFATAL(?:IN)?\((?:[^,"()]*,\s*)?|DIE\(\s*)((?:"(?:[^"\\]|\\.)*"\s*)+)(,\s*stderr)?)re");
const std::regex kLiteral(R"re("((?:[^"\\]|\\.)*)")re");

std::vector<std::pair<std::string, std::string>> messagesInSources() {
  std::vector<std::pair<std::string, std::string>> found;  // file, text
  for (const char* folder : {"app", "kvintake", "kvcheck", "export", "news", "settings"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream all;
      all << in.rdbuf();
      const std::string text = all.str();
      for (std::sregex_iterator m(text.begin(), text.end(), kWhere), end; m != end; ++m) {
        const std::string call = (*m)[0];
        // fputs of a literal counts only when it goes to standard error.
        if (call.rfind("fputs", 0) == 0 && !(*m)[2].matched) continue;
        const std::string lits = (*m)[1];
        std::string joined;
        for (std::sregex_iterator l(lits.begin(), lits.end(), kLiteral); l != end; ++l)
          joined += (*l)[1];
        found.push_back({entry.path().filename().string(), joined});
      }
    }
  }
  return found;
}

TEST(Messages, EveryMessageIsPlacedAndFileCausedOnesNameTheFileAndWhatToDo) {
  const auto found = messagesInSources();
  ASSERT_GT(found.size(), 60u);
  // A file is named by a placeholder for its name, or literally.
  const std::regex names(R"(%s|NEWSTEXT|KORVELAN\.|standard output|File, BBS|kept in $)");
  // The system's reason (a placeholder after a colon or after the name)
  // or something to do, in the text after the program's name.
  const std::regex program(R"(^(korvelan|kvintake|kvcheck): )");
  const std::regex remedy(
      R"(: %s|kvcheck|-d DIR|remove it|make it|see File|name another|passed over|cut:|)"
      R"(it stays|kept in|^%s %s|%s %s;|no CP437 form|not writable)");
  std::set<std::string> seen;
  for (const auto& [file, text] : found) {
    SCOPED_TRACE(file + ": \"" + text + "\"");
    seen.insert(text);
    const auto it = kMessages.find(text);
    if (it == kMessages.end()) {
      ADD_FAILURE() << "a message not in the table: place it, with its cause";
      continue;
    }
    if (it->second != Cause::File) continue;
    EXPECT_TRUE(std::regex_search(text, names)) << "names no file";
    const std::string said = std::regex_replace(text, program, "");
    EXPECT_TRUE(std::regex_search(said, remedy)) << "gives no reason and nothing to do";
  }
  for (const auto& [text, cause] : kMessages) EXPECT_EQ(seen.count(text), 1u) << "gone: " << text;
}

}  // namespace
