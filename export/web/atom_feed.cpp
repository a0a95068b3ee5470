/*
 * Builds an Atom feed as one string: the feed's id, title, time, author and links, then an entry
 * for each item in the order given. Titles, author and item texts go through WEBTEXT and file
 * names through fileRef, because element() writes what it gets unchanged. Entry ids are built from
 * the conference number and the item's seq, so they do not depend on title or text.
 */
#include "export/web/atom_feed.h"

#include <map>

#include "export/web/web_text.h"
#include "text/cp437.h"

namespace {

// A file name as a relative reference: UTF-8, every byte but
// A-Z a-z 0-9 - . _ ~ percent-encoded (a DOS name may hold a blank).
std::string fileRef(const std::string& cp437) {
  std::string utf8;
  // Converted before encoding, so that the escapes stand for UTF-8 bytes: CP437 0x82, an e with
  // acute, becomes C3 A9 and then %C3%A9.
  for (char c : cp437) PUTUTF8(utf8, cp437::toUnicode(static_cast<uint8_t>(c)));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : utf8) {
    // Unsigned, as a negative char would give a negative index into kHex below.
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

void element(std::string& out, const char* name, const std::string& escaped) {
  out += "<";
  out += name;
  out += ">";
  out += escaped;
  out += "</";
  out += name;
  out += ">\n";
}

// True for an empty string too. The cast keeps CP437 letters above 127 from counting as negative
// and so as blank.
bool blank(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

}  // namespace

std::string ATOMFEED(const AtomFeed& feed) {
  const std::string base = "urn:korvelan:" + feed.confNumber;
  std::string title = feed.board;
  // The dash is put in only between two names that are both there.
  if (!blank(title) && !blank(feed.conference)) title += " - ";
  title += feed.conference;

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  out += "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  element(out, "id", base);
  element(out, "title", WEBTEXT(title));
  element(out, "updated", feed.now);
  out += "<author>\n";
  // Without an author the board's name stands in.
  element(out, "name", WEBTEXT(blank(feed.author) ? feed.board : feed.author));
  out += "</author>\n";
  out += "<generator>Korvelan</generator>\n";
  if (!feed.self.empty())
    out += "<link rel=\"self\" type=\"application/atom+xml\" href=\"" + fileRef(feed.self) +
           "\"/>\n";
  if (!feed.page.empty())
    out += "<link rel=\"alternate\" type=\"text/html\" href=\"" + fileRef(feed.page) + "\"/>\n";

  std::map<std::string, int> seen;
  for (const AtomEntry& e : feed.entries) {
    // Ids must differ within a feed. The first item with seq 12 gets an id ending in :12, the
    // second :12.2, the third :12.3, so the suffix depends on the order of the entries.
    const int n = ++seen[e.seq];
    std::string id = base + ":" + e.seq;
    if (n > 1) {
      id += '.';
      id += std::to_string(n);
    }
    out += "<entry>\n";
    element(out, "id", id);
    element(out, "title", WEBTEXT(e.title));
    element(out, "updated", e.updated);
    out += "<content type=\"text\">";
    out += WEBTEXT(e.text, true);
    out += "</content>\n</entry>\n";
  }
  out += "</feed>\n";
  return out;
}
