// The text of a feed entry as a news item takes it: markup removed,
// entities decoded, lines wrapped to the editor's width.
//
//   html   the markup of the text is removed: tags vanish, <br>, <p>,
//          <div>, <li>, <h1>-<h6>, <tr>, <blockquote> and <pre> end a line
//          (a paragraph leaves one empty line), runs of white space are
//          one blank as a browser shows them, the contents of <script>,
//          <style> and comments vanish; &name; (the common HTML names),
//          &#n; and &#xh; become their characters, an unknown one stays
//          as it is written
//   plain  only the line ends and blanks of the text itself count
//
// Then lines are cut at blanks to at most kFeedLineWidth characters (a
// longer word is cut where the line is full), blanks at the ends of lines
// are removed, and empty lines at the start and end, and more than one in
// a row, are dropped. Text stays UTF-8 here; width counts characters.
#pragma once

#include <string>
#include <string_view>

inline constexpr size_t kFeedLineWidth = 63;  // the editor's window

enum class FeedMarkup { Plain, Html };

// The text's lines, each ended by "\n".
std::string FEEDTEXT(std::string_view text, FeedMarkup markup);

// A title: the same, on one line, without wrapping.
std::string FEEDTITLE(std::string_view text, FeedMarkup markup);

// Decodes the entity at text[0] ('&'); appends it to out and returns the
// bytes it took, or 0 when it is none this reader knows.
size_t FEEDENTITY(std::string_view text, std::string& out);
