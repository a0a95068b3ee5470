// kvintake --feed FILE --conference N [--newest K]: the entries of an RSS
// 2.0 or Atom 1.0 file (kvintake/feed_xml.h), as curl or wget fetched it,
// stored as news items of conference N in one session.
//
// Taken are the K newest entries (all without --newest), by their date
// (entries without one after the dated, in the feed's order); they are
// stored oldest first, so that their sequence numbers, from one past the
// conference's highest, rise with their dates. An entry already stored
// (its id, else its link, in kvintake/feed_ledger.h for this conference)
// is passed over. An entry with neither is known by its title and date.
//
// Per item: the title (kvintake/feed_text.h, one line), cut to the field;
// date and time of the entry, in local time, in the board's formats (those
// of the import's moment when the entry has no date); the text from the
// entry's content, else its summary, markup removed, lines of at most 63
// characters, cut at the memo limit. UTF-8 becomes CP437 as for news files
// (a character without a CP437 form is "?", counted in one warning line).
#pragma once

#include <cstdint>
#include <string>

struct FeedOptions {
  std::string file;   // as named on the command line (absolute, or from the start directory)
  int32_t conf = 0;
  int32_t newest = 0;  // 0: every entry
};

// Exit codes as KVINTAKE's: 0 stored (or every entry stored before), 2 the
// feed was refused (named, with the reason, on standard error; nothing
// stored) or the conference has no sequence number left, 3 another program
// holds the files; a database failure ends through DIE.
int KVFEED(const FeedOptions& options);
