// Which entries of the news directory the import takes: the one rule the
// import and its read-ahead both follow, so that nothing is opened ahead
// that the import would pass over.
//
//   a regular file                      taken
//   a hidden name (".x.nws")            passed over unnamed, as ever
//   a symbolic link                     skipped and named, unless
//                                       --follow-links: taken when it
//                                       leads to a regular file
//   a directory, fifo, device, socket   skipped and named
#pragma once

#include <string>

#include "kvintake/search.h"

struct NewsPick {
  enum Kind { Take, Skip, Pass } kind = Pass;
  std::string path;  // Take: the path to open
  std::string why;   // Skip: the reason to name
};

// f is a name of the news directory dir ("" the current one); followLinks:
// --follow-links.
NewsPick PICKNEWS(const std::string& dir, const SearchName& f, bool followLinks);

// The path the read-ahead reads for a name: what the import will read, or
// empty.
std::string NEWSTOREAD(const std::string& dir, const SearchName& f, bool followLinks);
