#include "news/memo_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(MemoText, LinesToText) {
  const struct {
    Lines lines;
    std::string want;
  } cases[] = {
      {{}, ""},
      {{""}, std::string("\n\x1A")},
      {{"Hello", "World"}, std::string("Hello\nWorld\n\x1A")},
      {{"trailing  ", "", ""}, std::string("trailing  \n\n\n\x1A")},
  };
  for (const auto& c : cases) EXPECT_EQ(MEMOTEXTOF(c.lines), c.want);
}

TEST(MemoText, TextToLines) {
  const struct {
    const char* text;
    Lines want;
  } cases[] = {
      {"", {}},
      {"Hello\nWorld", {"Hello", "World"}},
      {"Hello\nWorld\n", {"Hello", "World"}},  // the final line feed starts no line
      {"\n", {""}},
      {"a\n\n", {"a", ""}},
      {"  keep  \n\nlast", {"  keep  ", "", "last"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MEMOLINESOF(c.text), c.want) << c.text;
  EXPECT_TRUE(MEMOLINESOF(nullptr).empty());
}

TEST(MemoText, RoundTripWithoutEndMarkAndLastLineFeed) {
  // The memo file drops the character before the end mark (the last line
  // feed); what comes back must split into the same lines.
  for (const Lines& lines : {Lines{"one"}, Lines{"a", "", "b  "}, Lines{"", "x"}}) {
    std::string stored = MEMOTEXTOF(lines);
    stored.resize(stored.size() - 2);
    EXPECT_EQ(MEMOLINESOF(stored.c_str()), lines);
  }
}

}  // namespace
