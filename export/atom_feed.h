// The Atom 1.0 feed of a conference's news: one entry per exported item,
// newest first, as the bulletin has them.
//
//   feed id     urn:korvelan:<board>:<conference number>
//   entry id    urn:korvelan:<board>:<conference number>:<sequence number>
//               (the board name percent-encoded as UTF-8; a sequence
//               number met again in the same feed, as two imported items may
//               share one, gets ".2", ".3" in feed order)
//   updated     the item's date and time (export/feed_time.h); the feed's is
//               the export's own moment, when it was last written
//   content     the item's text, plain (type "text"), lines as they are
//   link        rel="alternate" to the web page, by its file name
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
  std::string now;         // RFC 3339: the export's moment
  std::vector<AtomEntry> entries;
};

std::string ATOMFEED(const AtomFeed& feed);

// `cp437` as UTF-8 with every byte but A-Z a-z 0-9 - . _ ~ percent-encoded.
std::string IDPART(const std::string& cp437);
