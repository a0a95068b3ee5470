/*
 * Checks that ITEMLINES splits a text at line feeds and that PUTITEMTEXT gives the same bytes as
 * putting those lines one by one.
 */
#include "export/layouts/item_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineCase {
  std::string text;
  std::vector<std::string> lines;
};

TEST(ItemLines, SplitAtLineFeeds) {
  // A final line feed ends its line and opens no new one, so two of them after a word give that
  // word and one empty line. A carriage return stays in the line.
  const LineCase cases[] = {
      {"", {}},
      {"\n", {""}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\n\ntwo", {"one", "", "two"}},
      {"one\n\n", {"one", ""}},
      {"a\r\nb", {"a\r", "b"}},
      {"  trailing  \n", {"  trailing  "}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> got;
    for (std::string_view l : ITEMLINES(c.text)) got.emplace_back(l);
    EXPECT_EQ(got, c.lines);
    // Put whole, the text gives what its lines give one by one.
    BulletinText whole, byLine;
    PUTITEMTEXT(whole, c.text);
    for (const std::string& l : c.lines) {
      byLine.put(l);
      byLine.nl();
    }
    EXPECT_EQ(whole.bytes(), byLine.bytes());
  }
}

}  // namespace
