// A web feed read into its entries: RSS 2.0 (<rss><channel><item>) or
// Atom 1.0 (<feed xmlns="http://www.w3.org/2005/Atom"><entry>), parsed by
// expat. Per entry:
//
//   key     RSS guid, else link; Atom id, else the alternate link
//   title   RSS title; Atom title (text, html or xhtml)
//   text    RSS content:encoded, else description (both HTML); Atom
//           content, else summary (text, html or xhtml)
//   when    RSS pubDate, else dc:date; Atom published, else updated
//
// A feed is input from the web, so the reader refuses what it cannot read
// safely, before anything is stored:
//   - a file larger than kFeedMaxBytes (read in pieces: a pipe too);
//   - a document that declares an entity (internal or external): no feed
//     needs one, and it is the way to billion laughs and to reading the
//     machine's files; the DTD is never fetched, nor anything else;
//   - XML that is not well formed (expat's reason, line and column);
//   - another root than rss or Atom's feed, or more than kFeedMaxEntries.
// A field keeps at most kFeedMaxField bytes; the memory held is bounded
// by the file's size.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "kvintake/feed_text.h"

inline constexpr size_t kFeedMaxBytes = size_t{32} << 20;
inline constexpr size_t kFeedMaxEntries = 10000;
inline constexpr size_t kFeedMaxField = size_t{256} << 10;

struct FeedEntry {
  std::string key;                // as written, blanks at the ends removed
  std::string title, text;        // as written (UTF-8), with their markup
  FeedMarkup titleMarkup = FeedMarkup::Plain;
  FeedMarkup textMarkup = FeedMarkup::Html;
  std::optional<std::time_t> when;
  size_t order = 0;               // place in the file, from 0
};

struct FeedRead {
  bool ok = false;
  std::string error;  // why not, for "kvintake: FILE: <error>"
  bool atom = false;
  std::vector<FeedEntry> entries;
};

// Reads the feed from an open file descriptor.
FeedRead READFEED(int fd);
