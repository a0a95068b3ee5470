// The Atom 1.0 feed of a conference's news: one entry per exported item,
// newest first, as the bulletin has them.
//
//   feed id     urn:korvelan:<conference number>
//   entry id    urn:korvelan:<conference number>:<sequence number>
//               (what identifies an item on its board and never changes:
//               not the board's name, which the SysOp may correct; a
//               sequence number met again in the same feed, as two imported
//               items may share one, gets ".2", ".3" in feed order)
//   updated     the item's date and time (export/web/feed_time.h); the feed's is
//               the export's own moment, when it was last written
//   content     the item's text, plain (type "text"), lines as they are
//   link        rel="self" to the feed and rel="alternate" to the web page,
//               by their file names (both lie in one directory),
//               percent-encoded as UTF-8
//
// Every text is escaped (web_text.h); the document is UTF-8.
#pragma once

#include <string>
#include <vector>

struct AtomEntry {
  std::string seq;      // sequence number, digits
  std::string title;    // code page 437
  std::string updated;  // RFC 3339
  std::string text;     // code page 437, lines ended by line feeds
};

struct AtomFeed {
  std::string board;       // code page 437
  std::string conference;  // the feed's title after the board's
  std::string confNumber;  // digits
  std::string author;      // code page 437; the board's name when blank
  std::string page;        // file name of the web page, for the link
  std::string self;        // file name of the feed itself
  std::string now;         // RFC 3339: the export's moment
  std::vector<AtomEntry> entries;
};

std::string ATOMFEED(const AtomFeed& feed);
