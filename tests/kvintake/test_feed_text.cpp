// What a feed's texts and dates become: markup removed, entities decoded,
// lines wrapped for the editor; the two date forms feeds write.
#include <gtest/gtest.h>

#include <string>

#include "kvintake/feed_date.h"
#include "kvintake/feed_text.h"

namespace {

// Compares what FEEDTEXT, FEEDTITLE and FEEDTIME return with expected values. The markup argument
// decides whether tags are interpreted or kept as written; in both modes a text comes back with a
// line end after its last line, while a title has none. The wrapping test checks properties of the
// lines instead of a fixed result, and dates are compared as seconds since 1970 in UTC.
TEST(FeedText, MarkupRemovedAndEntitiesDecoded) {
  struct Case {
    const char* in;
    FeedMarkup markup;
    const char* want;
  };
  const Case cases[] = {
      {"<p>Hello <b>world</b></p><p>Again</p>", FeedMarkup::Html, "Hello world\n\nAgain\n"},
      {"one<br>two<br/>three", FeedMarkup::Html, "one\ntwo\nthree\n"},
      {"  lots \n of\t  blanks  ", FeedMarkup::Html, "lots of blanks\n"},
      {"a &amp; b &lt;c&gt; &quot;d&quot; &#233; &#xE9; &eacute; &hellip;", FeedMarkup::Html,
       "a & b <c> \"d\" \u00e9 \u00e9 \u00e9 \u2026\n"},
      // Unknown or malformed entities stay as written.
      {"&bogus; &#; &#x110000; &amp", FeedMarkup::Html, "&bogus; &#; &#x110000; &amp\n"},
      {"x<script>alert('<p>')</script>y<style>p{}</STYLE>z<!-- <p>hidden --> w",
       FeedMarkup::Html, "xyz w\n"},
      {"<ul><li>one</li><li>two</li></ul>", FeedMarkup::Html, "- one\n- two\n"},
      {"a < b and c > d", FeedMarkup::Html, "a < b and c > d\n"},
      {"<p></p><p></p><p>only</p><p></p>", FeedMarkup::Html, "only\n"},
      // Plain text keeps its own line ends and blanks, markup and all.
      {"line <b>1</b>\r\n\r\n\r\n  line 2", FeedMarkup::Plain, "line <b>1</b>\n\nline 2\n"},
      {"", FeedMarkup::Html, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FEEDTEXT(c.in, c.markup), c.want) << c.in;
}

TEST(FeedText, LinesCutAtBlanksToTheEditorsWidth) {
  std::string words;
  // With their blanks the words make 200 characters, ten of 6 and twenty of 7. Each ends in a
  // blank, which the comparison with joined relies on.
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  const std::string text = FEEDTEXT(words, FeedMarkup::Plain);
  size_t at = 0, lines = 0;
  std::string joined;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    EXPECT_LE(line.size(), kFeedLineWidth) << line;
    EXPECT_NE(line.back(), ' ');
    // The blank put back stands for the one that the line end replaced.
    joined += line + " ";
    at = end + 1;
    ++lines;
  }
  EXPECT_GT(lines, 2u);
  EXPECT_EQ(joined, words);  // no word lost or split
  // A word longer than a line is cut where the line is full; characters,
  // not bytes, are counted.
  std::string longWord;
  for (int i = 0; i < 70; ++i) longWord += "\u00e9";
  const std::string cut = FEEDTEXT(longWord, FeedMarkup::Plain);
  // Each character takes two bytes in UTF-8, so a full line ends at twice the width in bytes.
  EXPECT_EQ(cut.find('\n'), kFeedLineWidth * 2);
  // The 140 bytes of text gain two line ends, one at the cut and one after the last line.
  EXPECT_EQ(cut.size(), longWord.size() + 2);
}

TEST(FeedText, TitlesOnOneLine) {
  EXPECT_EQ(FEEDTITLE("  Big\n <em>news</em> &amp; more ", FeedMarkup::Html), "Big news & more");
  EXPECT_EQ(FEEDTITLE("a <b> c", FeedMarkup::Plain), "a <b> c");
}

TEST(FeedDate, BothFormsAndNothingElse) {
  struct Case {
    const char* text;
    long long want;  // -1: no date
  };
  // 1799031600 is 4 January 2027, 03:00 UTC, and the first eight rows all name it: 04:00 at +0100
  // is one hour ahead, 22:00 EST on the 3rd is five hours behind, and the fraction .123 is
  // dropped. 29 February passes in 2024 but not in 2023, which is no leap year.
  const Case cases[] = {
      {"Mon, 04 Jan 2027 03:00:00 +0000", 1799031600},
      {"Mon, 04 Jan 2027 04:00:00 +0100", 1799031600},
      {"4 Jan 2027 03:00 GMT", 1799031600},
      {"Sun, 03 Jan 2027 22:00:00 EST", 1799031600},
      {"Mon, 4 January 27 03:00:00 UT", 1799031600},
      {"2027-01-04T03:00:00Z", 1799031600},
      {"2027-01-04T05:30:00.123+02:30", 1799031600},
      {" 2027-01-04t03:00:00z ", 1799031600},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2023-02-29T00:00:00Z", -1},
      {"2027-01-04", -1},
      {"Monday 4 Jan 2027 03:00", -1},
      {"04 Foo 2027 03:00:00 GMT", -1},
      {"04 Jan 2027 03:00:00 XYZ", -1},
      {"04 Jan 2027 25:00:00 GMT", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    const auto t = FEEDTIME(c.text);
    if (c.want < 0) {
      EXPECT_FALSE(t.has_value()) << c.text;
    } else {
      // This has to be an ASSERT, since the next line dereferences the optional.
      ASSERT_TRUE(t.has_value()) << c.text;
      EXPECT_EQ(static_cast<long long>(*t), c.want) << c.text;
    }
  }
}

}  // namespace
