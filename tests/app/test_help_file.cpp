/*
 * Checks how HelpFile finds categories and splits their text into pages, using small help files
 * put together in memory. build() lays out the bytes and fileOf() hands them to a HelpFile through
 * setBytes(). A test then asks find() for the place of a category and passes that place to page(),
 * whose next value leads to the following page or is empty on the last one.
 */
#include "app/help_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// build() puts nothing between two texts, so a text brings its own *E line where it has to stop
// before the next one.
struct Entry {
  uint16_t number;
  std::string name;
  std::string text;  // lines with "\n", may hold *P and *E lines
};

// A help file: signature, index records (with the end mark when asked),
// then the texts one after the other.
std::vector<uint8_t> build(const std::string& signature, const std::vector<Entry>& entries,
                           bool endMark = true) {
  std::vector<uint8_t> out(signature.begin(), signature.end());
  // Offsets count from the start of the file, so the size of the index, end mark included, must be
  // known before the first record is written. With a signature of 3 bytes and one entry, 3 + 64
  // puts the first text at byte 67.
  size_t indexSize = 32 * (entries.size() + (endMark ? 1 : 0));
  uint32_t offset = static_cast<uint32_t>(out.size() + indexSize);
  std::vector<uint8_t> texts;
  for (const Entry& e : entries) {
    // Bytes 0-1 hold the number, low byte first, the name starts at byte 2, and bytes 28-31 hold
    // the text's offset. Cutting the name at 25 bytes keeps byte 27 zero, so even the longest name
    // has a zero after it.
    uint8_t rec[32] = {};
    rec[0] = static_cast<uint8_t>(e.number & 0xFF);
    rec[1] = static_cast<uint8_t>(e.number >> 8);
    for (size_t i = 0; i < e.name.size() && i < 25; ++i) rec[2 + i] = e.name[i];
    uint32_t at = offset + static_cast<uint32_t>(texts.size());
    for (int i = 0; i < 4; ++i) rec[28 + i] = (at >> (8 * i)) & 0xFF;
    out.insert(out.end(), rec, rec + 32);
    texts.insert(texts.end(), e.text.begin(), e.text.end());
  }
  if (endMark) {
    uint8_t rec[32] = {};
    for (int i = 28; i < 32; ++i) rec[i] = 0xFF;
    out.insert(out.end(), rec, rec + 32);
  }
  out.insert(out.end(), texts.begin(), texts.end());
  return out;
}

HelpFile fileOf(std::vector<uint8_t> bytes) {
  HelpFile f;
  f.setBytes(std::move(bytes));
  return f;
}

}  // namespace

TEST(HelpFile, LooksUpCategoriesByNumberAndName) {
  HelpFile f = fileOf(build("*I Korvelan help\n", {{1, "File", "file text\n*E\n"},
                                                   {103, "Date Format", "dates\n*E\n"},
                                                   {12, "Colors", "colours\n*E\n"}}));
  ASSERT_TRUE(f.signatureOk());
  struct Case {
    std::string name;
    int number;  // -1: look up by name
    const char* firstLine;  // nullptr: not found
  };
  // Number 0 and the empty name are also what the end mark's record holds, so a reader that took
  // that mark for an entry would wrongly find both.
  const Case cases[] = {{"", 1, "file text"},      {"", 103, "dates"},
                        {"", 12, "colours"},       {"", 2, nullptr},
                        {"", 0, nullptr},          {"colors", -1, "colours"},
                        {"COLORS", -1, "colours"}, {"date format", -1, "dates"},
                        {"Colour", -1, nullptr},   {"", -1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + "/" + std::to_string(c.number));
    auto at = c.number >= 0 ? f.find(static_cast<uint16_t>(c.number)) : f.find(c.name);
    if (!c.firstLine) {
      EXPECT_FALSE(at.has_value());
      continue;
    }
    ASSERT_TRUE(at.has_value());
    HelpPage p = f.page(*at);
    ASSERT_FALSE(p.lines.empty());
    EXPECT_EQ(p.lines[0], c.firstLine);
  }
}

TEST(HelpFile, SignatureAndIndexEnds) {
  std::vector<Entry> one = {{5, "Five", "five\n"}};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool found;
  };
  std::vector<uint8_t> truncated = build("*I\n", one, false);
  truncated.resize(3 + 31);  // the record is cut short
  // Without an end mark, only the 5 bytes of text follow the single record, too few for another
  // one, so the index ends there.
  const Case cases[] = {
      {"good", build("*I\n", one), true},
      {"no end mark, the file ends the index", build("*I\n", one, false), true},
      {"wrong signature", build("*X\n", one), false},
      {"lower-case signature", build("*i\n", one), false},
      {"empty file", {}, false},
      {"signature only", {'*', 'I'}, false},
      {"truncated record", truncated, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpFile f = fileOf(c.bytes);
    EXPECT_EQ(f.find(5).has_value(), c.found);
  }
}

TEST(HelpFile, PagesLinksCaretsAndLongLines) {
  std::string longLine(100, 'x');
  HelpFile f = fileOf(build(
      "*I\n", {{7, "Seven",
                "see ^Colors^ and ^^ caret\r\nover\rAB\n*P\n" + longLine + "\n*P\n*E\nnot shown\n"}}));
  auto at = f.find(7);
  ASSERT_TRUE(at.has_value());
  HelpPage first = f.page(*at);
  ASSERT_EQ(first.lines.size(), 2u);
  EXPECT_EQ(first.lines[0], "see Colors and ^ caret");
  // A lone CR goes back to column 0 without clearing the line, so AB replaces the first two
  // letters of "over".
  EXPECT_EQ(first.lines[1], "ABer");
  ASSERT_EQ(first.links.size(), 1u);
  EXPECT_EQ(first.links[0].name, "Colors");
  EXPECT_EQ(first.links[0].row, 0);
  // Columns count the text as shown, without the carets: "see " fills 0 to 3.
  EXPECT_EQ(first.links[0].col, 4);
  EXPECT_EQ(first.links[0].length, 6);
  ASSERT_TRUE(first.next.has_value());

  HelpPage second = f.page(*first.next);
  // 79 bytes a line: the 100 x are read as 79 and 21.
  ASSERT_EQ(second.lines.size(), 2u);
  EXPECT_EQ(second.lines[0], std::string(79, 'x'));
  EXPECT_EQ(second.lines[1], std::string(21, 'x'));
  // "*P" right before "*E": no further page.
  EXPECT_FALSE(second.next.has_value());
}

TEST(HelpFile, AtMost32LinksAndCtrlZEndsTheText) {
  std::string line;
  for (int i = 0; i < 40; ++i) line += "^L" + std::to_string(i) + "^\n";
  // The literal is split after \x1A because the a and f of "after" are hex digits and would be
  // read as part of the escape.
  HelpFile f = fileOf(build("*I\n", {{1, "One", line + "more\n\x1A" "after\n"}}));
  HelpPage p = f.page(*f.find(1));
  // Links past the 32nd are dropped, yet their lines stay: 40 link lines and "more" make 41.
  EXPECT_EQ(p.links.size(), static_cast<size_t>(kHelpMaxLinks));
  EXPECT_EQ(p.links.back().name, "L31");
  ASSERT_EQ(p.lines.size(), 41u);
  EXPECT_EQ(p.lines[40], "more");
  EXPECT_FALSE(p.next.has_value());
}
