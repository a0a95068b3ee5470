/*
 * Reads a feed through expat piece by piece and collects its entries as their elements close.
 * READFEED supplies the bytes; expat calls the static handlers, which pass on to one Reader, whose
 * depth, entryDepth and field tell where in the document the parser stands. A known child of an
 * entry opens a field, character data gathers in buf, and the closing tag stores buf. Link,
 * summary and second date are held aside until the entry closes, because elements may come in any
 * order. A refusing handler stops the parser and leaves its reason for READFEED, which returns no
 * entries on failure.
 */
#include "kvintake/feed_xml.h"

#include <expat.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "kvintake/feed_date.h"
#include "os/file.h"

namespace {

// expat hands names as "namespace-URI|local-name" (no '|' without one).
constexpr char kSep = '|';
constexpr std::string_view kAtom = "http://www.w3.org/2005/Atom";
constexpr std::string_view kContent = "http://purl.org/rss/1.0/modules/content/";
constexpr std::string_view kDc = "http://purl.org/dc/elements/1.1/";
constexpr size_t kReadPiece = 64 * 1024;

struct Name {
  std::string_view ns, local;
};
// The views point into expat's string, so a Name is good only during the callback that received
// it. An element without a namespace gets an empty ns, which is how RSS's own elements are told
// from extensions.
Name split(const XML_Char* name) {
  const std::string_view n(name);
  const size_t bar = n.find(kSep);
  if (bar == std::string_view::npos) return {{}, n};
  return {n.substr(0, bar), n.substr(bar + 1)};
}

// atts holds name and value in turn and ends with a null name, hence the step of 2. The value
// belongs to expat and lasts only for the callback.
const char* attr(const XML_Char** atts, std::string_view name) {
  for (size_t i = 0; atts[i]; i += 2)
    if (name == atts[i]) return atts[i + 1];
  return nullptr;
}

enum class Field { None, Key, Link, Title, Text, Summary, When, WhenOther };

struct Reader {
  XML_Parser parser = nullptr;
  FeedRead result;
  std::string refusal;  // set by a handler that stops the parser
  bool rss = false;
  int depth = 0;
  int entryDepth = 0;   // depth of the entry element, 0 outside one
  FeedEntry entry;
  std::string link, summary, whenOther;
  FeedMarkup summaryMarkup = FeedMarkup::Html;
  bool haveText = false;
  Field field = Field::None;
  int fieldDepth = 0;
  bool xhtml = false;   // the field's content is XHTML elements
  std::string buf;

  // The first reason is kept, since expat may still make a few callbacks after the stop. XML_FALSE
  // means the parse cannot be resumed: XML_ParseBuffer returns an error and READFEED reports
  // refusal.
  void refuse(const std::string& why) {
    if (refusal.empty()) refusal = why;
    XML_StopParser(parser, XML_FALSE);
  }

  // An overlong field is cut, not refused: with 262140 bytes held, a piece of 10 adds 4 and later
  // ones nothing.
  void append(std::string_view s) {
    if (buf.size() >= kFeedMaxField) return;
    buf.append(s.substr(0, kFeedMaxField - buf.size()));
  }

  // Attributes are not kept. An empty element gives both callbacks, so an XHTML <br/> is stored as
  // <br></br>.
  void appendTag(std::string_view local, bool closing) {
    std::string tag(closing ? "</" : "<");
    tag.append(local);
    tag += '>';
    append(tag);
  }

  // A missing type counts as "text". "xhtml" counts as Html because start, end and onText rebuild
  // its elements as markup in buf.
  static FeedMarkup markupOf(const XML_Char** atts, bool& isXhtml) {
    const char* type = attr(atts, "type");
    const std::string_view t = type ? type : "text";
    isXhtml = t == "xhtml";
    return t == "html" || t == "xhtml" || t == "text/html" ? FeedMarkup::Html : FeedMarkup::Plain;
  }

  void start(const XML_Char* rawName, const XML_Char** atts) {
    // Counted before any return, because end takes one off for every element.
    ++depth;
    const Name n = split(rawName);
    if (depth == 1) {
      if (n.ns.empty() && n.local == "rss") {
        rss = true;
      } else if (n.ns == kAtom && n.local == "feed") {
        result.atom = true;
      } else {
        std::string why = "is not an RSS 2.0 or Atom 1.0 feed (its root element is <";
        why.append(n.local);
        why += ">)";
        refuse(why);
      }
      return;
    }
    // While a field is open its child elements open no field of their own. Outside XHTML their
    // tags are dropped but their text still reaches buf.
    if (field != Field::None) {
      // XHTML inside an Atom text: kept as markup for the text's reader.
      if (xhtml) appendTag(n.local, false);
      return;
    }
    // Depth tells where an entry may stand: rss, channel, item makes 3; feed, entry makes 2.
    const bool isEntry = rss ? depth == 3 && n.ns.empty() && n.local == "item"
                             : depth == 2 && n.ns == kAtom && n.local == "entry";
    if (isEntry) {
      if (result.entries.size() >= kFeedMaxEntries) {
        refuse("has more than " + std::to_string(kFeedMaxEntries) + " entries (refused)");
        return;
      }
      entryDepth = depth;
      entry = FeedEntry{};
      entry.order = result.entries.size();
      link.clear();
      summary.clear();
      whenOther.clear();
      haveText = false;
      return;
    }
    // Only direct children of the entry count, so the title inside an Atom <source> does not
    // replace the entry's own.
    if (entryDepth == 0 || depth != entryDepth + 1) return;
    xhtml = false;
    Field f = Field::None;
    if (rss) {
      if (n.ns.empty()) {
        if (n.local == "guid") f = Field::Key;
        else if (n.local == "link") f = Field::Link;
        else if (n.local == "title") f = Field::Title;
        else if (n.local == "description") f = Field::Summary;
        else if (n.local == "pubDate") f = Field::When;
      } else if (n.ns == kContent && n.local == "encoded") {
        f = Field::Text;
      } else if (n.ns == kDc && n.local == "date") {
        f = Field::WhenOther;
      }
      if (f == Field::Title) entry.titleMarkup = FeedMarkup::Plain;
      if (f == Field::Text) entry.textMarkup = FeedMarkup::Html;
      if (f == Field::Summary) summaryMarkup = FeedMarkup::Html;
    } else if (n.ns == kAtom) {
      if (n.local == "id") {
        f = Field::Key;
      } else if (n.local == "link") {
        const char* rel = attr(atts, "rel");
        const char* href = attr(atts, "href");
        // Atom keeps the address in an attribute, so it is taken here and opens no field. A link
        // without rel counts as alternate, and the first one found stays.
        if (href && (!rel || std::string_view(rel) == "alternate") && link.empty()) link = href;
      } else if (n.local == "title") {
        f = Field::Title;
        entry.titleMarkup = markupOf(atts, xhtml);
      } else if (n.local == "content") {
        f = Field::Text;
        entry.textMarkup = markupOf(atts, xhtml);
      } else if (n.local == "summary") {
        f = Field::Summary;
        summaryMarkup = markupOf(atts, xhtml);
      } else if (n.local == "published") {
        f = Field::When;
      } else if (n.local == "updated") {
        f = Field::WhenOther;
      }
    }
    if (f != Field::None) {
      field = f;
      fieldDepth = depth;
      buf.clear();
    }
  }

  // depth is still that of the closing element, as it drops last. With an Atom entry at 2, its
  // XHTML title at 3 and a <b> at 4: closing 4 writes </b>, closing 3 stores the title, closing 2
  // stores the entry.
  void end(const XML_Char* rawName) {
    if (field != Field::None && depth > fieldDepth) {
      if (xhtml) appendTag(split(rawName).local, true);
    } else if (field != Field::None && depth == fieldDepth) {
      finishField();
    } else if (entryDepth != 0 && depth == entryDepth) {
      finishEntry();
    }
    --depth;
  }

  void finishField() {
    auto trimmed = [](const std::string& s) {
      // For "\n id7\n" a is 2 and the last kept place 4, so 4 - 2 + 1 = 3 characters are returned.
      const size_t a = s.find_first_not_of(" \t\r\n");
      if (a == std::string::npos) return std::string();
      return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
    };
    switch (field) {
      case Field::Key: entry.key = trimmed(buf); break;
      case Field::Link: link = trimmed(buf); break;
      case Field::Title: entry.title = buf; break;
      case Field::Text:
        entry.text = buf;
        haveText = true;
        break;
      case Field::Summary: summary = buf; break;
      case Field::When: entry.when = FEEDTIME(trimmed(buf)); break;
      case Field::WhenOther: whenOther = trimmed(buf); break;
      case Field::None: break;
    }
    field = Field::None;
    xhtml = false;
  }

  void finishEntry() {
    if (entry.key.empty()) entry.key = link;
    // Content of nothing but white space gives way to the summary too, and the markup kind must
    // change along with the text.
    if (!haveText || entry.text.find_first_not_of(" \t\r\n") == std::string::npos) {
      entry.text = summary;
      entry.textMarkup = summaryMarkup;
    }
    // Also reached when a first date was present but gave no time.
    if (!entry.when && !whenOther.empty()) entry.when = FEEDTIME(whenOther);
    result.entries.push_back(std::move(entry));
    entry = FeedEntry{};
    entryDepth = 0;
  }

  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** atts) {
    static_cast<Reader*>(self)->start(name, atts);
  }
  static void XMLCALL onEnd(void* self, const XML_Char* name) {
    static_cast<Reader*>(self)->end(name);
  }
  static void XMLCALL onText(void* self, const XML_Char* s, int len) {
    Reader* r = static_cast<Reader*>(self);
    if (r->field == Field::None) return;
    const std::string_view text(s, static_cast<size_t>(len));
    if (!r->xhtml) {
      r->append(text);
      return;
    }
    // XHTML's text goes on as HTML text: its "<" and "&" escaped again.
    std::string escaped;
    // Expat has already decoded the text: a written &lt;b> arrives as <b> and would otherwise be
    // taken for a tag later.
    for (char c : text) {
      if (c == '<') escaped += "&lt;";
      else if (c == '&') escaped += "&amp;";
      else escaped += c;
    }
    r->append(escaped);
  }
  static void XMLCALL onEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {
    static_cast<Reader*>(self)->refuse(
        "declares an entity in its DOCTYPE (refused: a feed needs none, and entities can "
        "expand without bound or read local files)");
  }
  static int XMLCALL onExternalRef(XML_Parser p, const XML_Char*, const XML_Char*,
                                   const XML_Char*, const XML_Char*) {
    // Expat passes the parser here, not the user data, so the Reader is fetched from it.
    Reader* r = static_cast<Reader*>(XML_GetUserData(p));
    r->refuse("refers to an external entity (refused: nothing outside the feed is read)");
    return XML_STATUS_ERROR;
  }
};

}  // namespace

FeedRead READFEED(int fd) {
  Reader r;
  r.parser = XML_ParserCreateNS(nullptr, kSep);
  if (!r.parser) {
    r.result.error = "cannot be read: out of memory";
    return r.result;
  }
  XML_SetUserData(r.parser, &r);
  XML_SetElementHandler(r.parser, Reader::onStart, Reader::onEnd);
  XML_SetCharacterDataHandler(r.parser, Reader::onText);
  XML_SetEntityDeclHandler(r.parser, Reader::onEntityDecl);
  XML_SetExternalEntityRefHandler(r.parser, Reader::onExternalRef);
  XML_SetParamEntityParsing(r.parser, XML_PARAM_ENTITY_PARSING_NEVER);

  size_t total = 0;
  bool ok = true;
  for (;;) {
    // The buffer is expat's own and must be asked for again before each read.
    void* buf = XML_GetBuffer(r.parser, static_cast<int>(kReadPiece));
    if (!buf) {
      r.result.error = "cannot be read: out of memory";
      ok = false;
      break;
    }
    const ssize_t n = os::readSome(fd, buf, kReadPiece);
    if (n < 0) {
      r.result.error = std::string("cannot be read: ") + std::strerror(errno);
      ok = false;
      break;
    }
    total += static_cast<size_t>(n);
    // Checked before parsing, so the piece that crosses the limit is never parsed; exactly 32 MiB
    // still passes.
    if (total > kFeedMaxBytes) {
      r.result.error = "is larger than " + std::to_string(kFeedMaxBytes >> 20) +
                       " MiB (refused: no feed is that large)";
      ok = false;
      break;
    }
    // The read of 0 bytes is parsed too, as the final piece: only then does expat report a
    // document that breaks off early. That is why the loop ends after this call.
    if (XML_ParseBuffer(r.parser, static_cast<int>(n), n == 0) != XML_STATUS_OK) {
      if (!r.refusal.empty()) {
        r.result.error = r.refusal;
      } else {
        // Expat counts columns from 0, hence the 1 added.
        r.result.error = "is not well-formed XML at line " +
                         std::to_string(XML_GetCurrentLineNumber(r.parser)) + ", column " +
                         std::to_string(XML_GetCurrentColumnNumber(r.parser) + 1) + ": " +
                         XML_ErrorString(XML_GetErrorCode(r.parser));
      }
      ok = false;
      break;
    }
    if (n == 0) break;
  }
  XML_ParserFree(r.parser);
  if (!ok) {
    // Entries completed before the failure are dropped, so that half a feed is not handed on.
    r.result.entries.clear();
    return r.result;
  }
  r.result.ok = true;
  return r.result;
}
