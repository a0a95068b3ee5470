/*
 * Turns the titles and texts of feed entries, marked up or plain, into plain UTF-8 text. For a
 * marked-up body, unmarked turns tags into line ends and decodes entities; wrapLine then joins and
 * cuts the words of each line, and FEEDTEXT puts the lines together. Plain text skips the first
 * step. A title is unmarked in the same way, but its white space shrinks to single blanks on one
 * line. Nothing is kept between calls.
 */
#include "kvintake/feed_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "text/utf8.h"

namespace {

// The table's names are case-sensitive and sorted by byte value, capitals before small letters. A
// new name must go in at its place, or the binary search can miss it and others.
struct Named {
  const char* name;
  char32_t ch;
};
// Sorted by name, for the binary search.
constexpr Named kNamed[] = {
    {"AElig", 0xC6},   {"Aacute", 0xC1}, {"Acirc", 0xC2},  {"Agrave", 0xC0}, {"Aring", 0xC5},
    {"Auml", 0xC4},    {"Ccedil", 0xC7}, {"Eacute", 0xC9}, {"Ntilde", 0xD1}, {"Ouml", 0xD6},
    {"Uuml", 0xDC},    {"aacute", 0xE1}, {"acirc", 0xE2},  {"aelig", 0xE6},  {"agrave", 0xE0},
    {"amp", '&'},      {"apos", '\''},   {"aring", 0xE5},  {"auml", 0xE4},   {"bull", 0x2022},
    {"ccedil", 0xE7},  {"cent", 0xA2},   {"copy", 0xA9},   {"deg", 0xB0},    {"divide", 0xF7},
    {"eacute", 0xE9},  {"ecirc", 0xEA},  {"egrave", 0xE8}, {"euml", 0xEB},   {"euro", 0x20AC},
    {"frac12", 0xBD},  {"frac14", 0xBC}, {"gt", '>'},      {"hellip", 0x2026}, {"iacute", 0xED},
    {"icirc", 0xEE},   {"iexcl", 0xA1},  {"igrave", 0xEC}, {"iquest", 0xBF}, {"iuml", 0xEF},
    {"laquo", 0xAB},   {"ldquo", 0x201C}, {"lsquo", 0x2018}, {"lt", '<'},    {"mdash", 0x2014},
    {"micro", 0xB5},   {"middot", 0xB7}, {"nbsp", 0xA0},   {"ndash", 0x2013}, {"not", 0xAC},
    {"ntilde", 0xF1},  {"oacute", 0xF3}, {"ocirc", 0xF4},  {"ograve", 0xF2}, {"ouml", 0xF6},
    {"para", 0xB6},    {"plusmn", 0xB1}, {"pound", 0xA3},  {"quot", '"'},    {"raquo", 0xBB},
    {"rdquo", 0x201D}, {"reg", 0xAE},    {"rsquo", 0x2019}, {"sect", 0xA7},  {"shy", 0xAD},
    {"sup2", 0xB2},    {"szlig", 0xDF},  {"times", 0xD7},  {"trade", 0x2122}, {"uacute", 0xFA},
    {"ucirc", 0xFB},   {"ugrave", 0xF9}, {"uuml", 0xFC},   {"yen", 0xA5},    {"yuml", 0xFF},
};

void putUtf8(char32_t ch, std::string& out) { utf8::append(out, ch); }

// A no-break space is two bytes in UTF-8, neither of them listed here, so it does not part words.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Tags that end a line, and those that leave an empty line as well.
bool breaksLine(std::string_view tag) {
  static constexpr const char* kTags[] = {"br", "div", "li", "tr", "pre", "ul", "ol", "table",
                                          "dt", "dd", "hr"};
  for (const char* t : kTags)
    if (tag == t) return true;
  return false;
}
bool breaksParagraph(std::string_view tag) {
  static constexpr const char* kTags[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote"};
  for (const char* t : kTags)
    if (tag == t) return true;
  return false;
}

// Text with the markup taken out: "\n" where a line ends, "\n\n" where a
// paragraph does; white space as it is in the text otherwise.
std::string unmarked(std::string_view s) {
  std::string out;
  size_t i = 0;
  // Ends the line (n = 1) or the paragraph (n = 2) unless that is done.
  auto lineEnd = [&out](int n) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Newlines already at the end are counted: "a" and one newline with n = 2 gets one more, and a
    // closing li followed by a closing ul ends the line once.
    int have = 0;
    for (size_t k = out.size(); k > 0 && out[k - 1] == '\n' && have < n; --k) ++have;
    for (; have < n; ++have) out += '\n';
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '&') {
      // The decoded character goes straight to out and is not scanned again, so an escaped "<"
      // stays text and opens no tag.
      const size_t n = FEEDENTITY(s.substr(i), out);
      if (n > 0) {
        i += n;
        continue;
      }
      out += c;
      ++i;
      continue;
    }
    if (c != '<') {
      // A newline in the source becomes a blank, so that only tags end lines in out.
      out += isSpace(c) ? ' ' : c;
      ++i;
      continue;
    }
    // Tested before the tags, since a comment may itself hold ">". One that is never closed takes
    // the rest of the text with it.
    if (s.substr(i, 4) == "<!--") {
      const size_t end = s.find("-->", i + 4);
      i = end == std::string_view::npos ? s.size() : end + 3;
      continue;
    }
    // A tag starts with a letter, "/" or "!"; any other "<" is text.
    const char next = i + 1 < s.size() ? lower(s[i + 1]) : '\0';
    // In "a < b" a blank follows the sign, so it stays text, as does a "<" with no ">" anywhere
    // after it.
    const bool opensTag = (next >= 'a' && next <= 'z') || next == '/' || next == '!';
    const size_t end = opensTag ? s.find('>', i) : std::string_view::npos;
    if (end == std::string_view::npos) {
      // A "<" that opens no tag is text.
      out += c;
      ++i;
      continue;
    }
    std::string_view inner = s.substr(i + 1, end - i - 1);
    const bool closing = !inner.empty() && inner[0] == '/';
    if (closing) inner.remove_prefix(1);
    std::string tag;
    // Stopping at "/" as well makes "br/" give "br".
    for (char t : inner) {
      if (isSpace(t) || t == '/' || t == '>') break;
      tag += lower(t);
    }
    i = end + 1;
    // What lies between is code, not text, and may contain "<", so only the matching end tag is
    // looked for, in capitals or small letters. Without one, the rest of the text is dropped.
    if (!closing && (tag == "script" || tag == "style")) {
      const std::string close = "</" + tag;
      size_t at = i;
      for (;; ++at) {
        at = s.find("</", at);
        if (at == std::string_view::npos) break;
        std::string head;
        for (size_t k = 0; k < close.size() && at + k < s.size(); ++k) head += lower(s[at + k]);
        if (head == close) break;
      }
      if (at == std::string_view::npos) {
        i = s.size();
      } else {
        const size_t gt = s.find('>', at);
        i = gt == std::string_view::npos ? s.size() : gt + 1;
      }
      continue;
    }
    if (breaksParagraph(tag)) lineEnd(2);
    else if (breaksLine(tag)) lineEnd(1);
    if (!closing && tag == "li") out += "- ";
  }
  return out;
}

// One line's words joined by single blanks and cut into lines of at most
// `width` characters (0: no cut).
void wrapLine(std::string_view line, size_t width, std::vector<std::string>& lines) {
  std::string cur;
  size_t curChars = 0;
  auto chars = [](std::string_view w) {
    size_t n = 0;
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so the width is in characters.
    for (char c : w) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  auto flush = [&] {
    lines.push_back(cur);
    cur.clear();
    curChars = 0;
  };
  size_t i = 0;
  bool any = false;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    std::string_view word = line.substr(i, j - i);
    i = j;
    any = true;
    size_t n = chars(word);
    // The 1 is the blank before the word. A word too long for any line also starts a new one here,
    // so the cutting below begins with cur empty.
    if (width > 0 && curChars > 0 && curChars + 1 + n > width) flush();
    if (curChars > 0) {
      cur += ' ';
      ++curChars;
    }
    // A word longer than a line is cut where the line is full.
    while (width > 0 && curChars + n > width) {
      // At width 63, a word of 150 characters gives two lines of 63, and the 24 left over start a
      // line that later words may join.
      size_t take = 0, k = 0;
      while (k < word.size() && take < width - curChars) {
        // k moves over a lead byte together with its continuation bytes, so that no character is
        // split.
        ++k;
        while (k < word.size() && (static_cast<unsigned char>(word[k]) & 0xC0) == 0x80) ++k;
        ++take;
      }
      cur += word.substr(0, k);
      curChars += take;
      word.remove_prefix(k);
      n -= take;
      flush();
    }
    cur += word;
    curChars += n;
  }
  if (any && curChars > 0) flush();
  // A line without words yields one empty line, by which FEEDTEXT sees the gap between paragraphs.
  if (!any) lines.emplace_back();
}

}  // namespace

size_t FEEDENTITY(std::string_view s, std::string& out) {
  const size_t semi = s.find(';');
  // s starts at the "&". A ";" more than 33 bytes on is not taken as the end of an entity, and 0
  // tells the caller to keep the "&" as text.
  if (semi == std::string_view::npos || semi < 2 || semi > 33) return 0;
  const std::string_view body = s.substr(1, semi - 1);
  if (body[0] == '#') {
    char32_t v = 0;
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits keep v within 32 bits even in hex. "&#x41;" gives 4 * 16 + 1 = 65, the letter
    // A, and the return value 6.
    if (digits.empty() || digits.size() > 8) return 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return 0;
      v = v * (hex ? 16 : 10) + static_cast<char32_t>(d);
    }
    // No NUL, no surrogate, nothing past Unicode: those are no characters.
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    putUtf8(v, out);
    return semi + 1;
  }
  const std::string name(body);
  const auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                                   [](const Named& n, const std::string& k) { return k.compare(n.name) > 0; });
  // lower_bound gives the first name not below the wanted one, so equality still has to be
  // checked.
  if (it == std::end(kNamed) || name != it->name) return 0;
  putUtf8(it->ch, out);
  return semi + 1;
}

std::string FEEDTEXT(std::string_view text, FeedMarkup markup) {
  std::string flat;
  if (markup == FeedMarkup::Html) {
    flat = unmarked(text);
  } else {
    for (char c : text)
      if (c != '\r') flat += c == '\t' ? ' ' : c;
  }
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= flat.size()) {
    size_t end = flat.find('\n', at);
    if (end == std::string::npos) end = flat.size();
    wrapLine(std::string_view(flat).substr(at, end - at), kFeedLineWidth, lines);
    at = end + 1;
  }
  std::string out;
  bool blank = true;  // the line before was empty (or none was put)
  size_t pendingBlank = 0;
  for (const std::string& l : lines) {
    if (l.empty()) {
      // An empty line is only noted here and written once text follows. Runs of them shrink to
      // one, and none stands at the start or the end: empty, a, empty, empty, b, empty becomes a,
      // empty, b.
      if (!blank) pendingBlank = 1;
      continue;
    }
    if (pendingBlank > 0 && !out.empty()) out += '\n';
    pendingBlank = 0;
    out += l;
    out += '\n';
    blank = false;
  }
  return out;
}

std::string FEEDTITLE(std::string_view text, FeedMarkup markup) {
  const std::string flat = markup == FeedMarkup::Html ? unmarked(text) : std::string(text);
  std::string out;
  for (char c : flat) {
    // The line ends that unmarked puts in count as white space too, so a title of several
    // paragraphs becomes one line.
    const char b = isSpace(c) ? ' ' : c;
    if (b == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += b;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
