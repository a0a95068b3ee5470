#include "kvintake/news_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

using Pieces = std::vector<std::string>;

Pieces piecesOf(const std::string& content) {
  kvtest::writeFile("f.nws", content);
  NewsFile f;
  EXPECT_TRUE(f.open("f.nws"));
  Pieces out;
  std::string p;
  while (f.piece(p)) out.push_back(p);
  // The end stays the end.
  EXPECT_FALSE(f.piece(p));
  return out;
}

TEST(NewsFile, Pieces) {
  kvtest::TempDir dir;
  const std::string s78(78, 'x');
  const std::string s100 = std::string(78, 'a') + std::string(22, 'b');
  const struct {
    const char* what;
    std::string content;
    Pieces want;
  } cases[] = {
      {"empty file", "", {}},
      {"LF lines", "a\nbb\n", {"a", "bb"}},
      {"CR LF lines", "a\r\nbb\r\n", {"a", "bb"}},
      {"mixed line ends", "a\r\nbb\ncc", {"a", "bb", "cc"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"empty lines", "\n\n", {"", ""}},
      {"lone CR stays", "a\rb\n", {"a\rb"}},
      {"CR at the end", "a\r", {"a\r"}},
      {"CR before CR LF", "a\r\r\nb\n", {"a\r", "b"}},
      {"CRs before CR LF", "a\r\r\r\nb\r\n", {"a\r\r", "b"}},
      {"0x1A ends the file", std::string("a\nb\x1A" "c\nd\n"), {"a", "b"}},
      {"0x1A after CR", std::string("a\r\x1A" "b\n"), {"a\r"}},
      {"0x1A at start", std::string("\x1A" "a\n"), {}},
      {"77 characters", std::string(77, 'y') + "\n", {std::string(77, 'y')}},
      {"exactly 78", s78 + "\nz\n", {s78, "", "z"}},
      {"exactly 78 with CR LF", s78 + "\r\nz\r\n", {s78, "", "z"}},
      {"exactly 78 at end of file", s78, {s78}},
      {"100 characters", s100 + "\n", {std::string(78, 'a'), std::string(22, 'b')}},
      {"156 characters", std::string(156, 'q') + "\n",
       {std::string(78, 'q'), std::string(78, 'q'), ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(piecesOf(c.content), c.want) << c.what;
}

TEST(NewsFile, MissingFileDoesNotOpen) {
  kvtest::TempDir dir;
  NewsFile f;
  EXPECT_FALSE(f.open("absent.nws"));
  std::string p;
  EXPECT_FALSE(f.piece(p));
}

}  // namespace
