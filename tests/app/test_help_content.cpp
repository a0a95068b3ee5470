// The shipped help file answers every help category the program asks for,
// every cross-reference in it leads somewhere, it is what its source builds,
// and a few texts say what the screens really do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/help_file.h"
#include "export/layouts/bulletin_decode.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

const char* const kShipped = KV_SOURCE_DIR "/app/KORVELAN.HLP";

// A category's text, all pages, lines joined by blanks.
std::string textOf(const HelpFile& file, uint16_t category) {
  std::string all;
  auto at = file.find(category);
  for (int pages = 0; at && pages < 20; ++pages) {
    HelpPage page = file.page(*at);
    for (const std::string& line : page.lines) all += line + " ";
    at = page.next;
  }
  return all;
}

}  // namespace

TEST(HelpContent, EveryCategoryAndCrossReferenceResolves) {
  HelpFile file;
  ASSERT_TRUE(file.load(kShipped));
  ASSERT_TRUE(file.signatureOk());
  const uint16_t asked[] = {1,    2,    3,    4,    5,    10,   12,   120, 121, 122,
                            1200, 1201, 1202, 1203, 1204, 1205, 1210, 101, 102, 103,
                            104,  105,  106,  112,  110,  111,  113,  114, 115, 30,
                            107};
  for (uint16_t category : asked) {
    SCOPED_TRACE(category);
    auto at = file.find(category);
    ASSERT_TRUE(at.has_value());
    for (int pages = 0; at && pages < 20; ++pages) {
      HelpPage page = file.page(*at);
      EXPECT_FALSE(page.lines.empty());
      EXPECT_LE(page.lines.size(), 17u);  // one window of text
      for (const std::string& line : page.lines) EXPECT_LE(line.size(), 62u) << line;
      for (const HelpLink& link : page.links) EXPECT_TRUE(file.find(link.name)) << link.name;
      at = page.next;
    }
  }
}

TEST(HelpContent, ShippedFileIsBuiltFromItsSource) {
  kvtest::TempDir dir;
  const std::string cmd = "/usr/bin/python3 " KV_SOURCE_DIR "/app/help/build_help.py " KV_SOURCE_DIR
                          "/app/help/korvelan_help.txt built.HLP";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(kvtest::fileExists("built.HLP"));
  EXPECT_EQ(kvtest::readFile("built.HLP"), kvtest::readFile(kShipped));
}

static_assert(kBulletinMaxRows == 20000, "the View help names the row cap");

// What the texts promise about the screens, word for word where the
// behaviour would otherwise be misread.
TEST(HelpContent, TextsDescribeTheScreensAsBuilt) {
  HelpFile file;
  ASSERT_TRUE(file.load(kShipped));
  struct Case {
    uint16_t category;
    const char* phrase;
    bool present;
  };
  const Case cases[] = {
      // A D mark deletes when its page is left with PgDn or F10, before
      // anything is written; Esc drops the marks of the page it is on.
      {4, "when you leave", true},
      {4, "Esc drops the marks of that page", true},
      {4, "delete them at once", false},
      // Bulletin names are used as typed; W writes the ASCII name as .BBS.
      {115, "without extension", false},
      {115, "no extension is added", true},
      {115, "NEWS.TXT becomes NEWS.BBS", true},
      // Both names are required; a stored conference keeps its number.
      {115, "Neither may be left blank", true},
      {110, "the number cannot be changed later", true},
      // Create and Edit store nothing unless the editor saves.
      {2, "Nothing is stored when you leave the title or the editor with Esc", true},
      {3, "stored only when you save the text in the editor", true},
      // The two newer dialects: their codes, where they are written, and
      // that a news text's own code-like characters reach the bulletin.
      {102, "yellow on blue is |14|17", true},
      {102, "Ctrl-A codes", true},
      {102, "reaches the bulletin unchanged", true},
      {115, "Codes R one bulletin with pipe codes, to the ASCII name", true},
      {115, "Codes S one bulletin with Ctrl-A codes", true},
      // View: the plain copy only for ANSI, the row cap, dark grey.
      {5, "Tab the plain ASCII copy (ANSI only) and back", true},
      {5, "20000 rows View keeps", true},
      {5, "dark grey as light grey", true},
      // Every key of the editor, and how Create and Edit lead to them.
      {2, "In the editor Ctrl-K Ctrl-Q saves; F1 there lists all of its keys", true},
      {3, "In the editor Ctrl-K Ctrl-Q saves; F1 there lists all of its keys", true},
      {30, "Ctrl-K Ctrl-Q save the text and end (Ctrl-K Ctrl-K too)", true},
      {30, "Ctrl-K Esc the same as Esc", true},
      {30, "Esc leave without saving; when the text was changed, \"Abandon your changes? (Y/N)\" asks first", true},
      {30, "an empty window shows", false},
      {30, "A character lands where the cursor stands", true},
      {4, "Delete them? (Y/N)", true},
      {113, "offered to be made (Y/N)", true},
      // The help window's own keys.
      {9, "Tab, Down, Right the next reference", true},
      {9, "Shift-Tab, Up, Left the reference before", true},
      {9, "Enter show the highlighted reference", true},
      {9, "PgDn, PgUp the next or the page before", true},
      {9, "Alt-F1 back to the text shown before", true},
      {9, "Esc close help", true},
      {30, "Arrow keys move the cursor", true},
      {30, "Home, End start or end of the line", true},
      {30, "PgUp, PgDn first or last row, then a page up or down", true},
      {30, "Enter split the line at the cursor", true},
      {30, "Ins insert or overwrite", true},
      {30, "Backspace delete the character left of the cursor", true},
      {30, "Del delete the character at the cursor", true},
      {30, "Ctrl-T delete the word right of the cursor", true},
      {30, "Ctrl-Y delete the line", true},
      // The conference screen saves the form first on every key but Esc.
      {111, "each first saves what the form shows", true},
      {111, "PgDn, PgUp then show the next or previous conference", true},
      {111, "F2 then an empty form for a new conference", true},
      {111, "F3 then delete the conference after a question", true},
      {111, "F10 and stay on it", true},
      {111, "Esc leave; what was not saved is dropped", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.category) + " " + c.phrase);
    std::string text = textOf(file, c.category);
    // Line breaks are blanks here; so are runs of them.
    std::string flat;
    for (char ch : text)
      if (ch != ' ' || flat.empty() || flat.back() != ' ') flat += ch;
    EXPECT_EQ(flat.find(c.phrase) != std::string::npos, c.present) << flat;
  }
}
