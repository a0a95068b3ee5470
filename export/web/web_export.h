// The web files of one export, beside the bulletins: the page (web_page.h)
// and the Atom feed (atom_feed.h), written when the board's switch is on
// (settings/web_option.h) and put in place by the export's BulletinSwap
// together with the bulletins, so that a failed export leaves the old ones.
//
// Names: the conference's path and ASCII name, its extension replaced by
// ".HTML" and ".XML" in the name's case (NEWS and NEWS.ASC both give
// NEWS.HTML and NEWS.XML, news gives news.html and news.xml).
// A web name that is also a bulletin's name is not written: the bulletin
// keeps it.
//
// The page is made from the colour-code bulletin the export has just
// written (ColourName for Codes "A", else PlainName), decoded as View
// decodes it and cut into items where the export's marks say each ended.
// The feed's items are the same records, read again for their sequence
// numbers, dates and texts.
#pragma once

#include <string>
#include <vector>

#include "export/layouts/bulletin_names.h"
#include "export/layouts/bulletin_output.h"
#include "export/layouts/bulletin_swap.h"
#include "export/layouts/export_job.h"
#include "settings/conf_rec.h"

struct WebNames {
  std::string page;  // empty: not written
  std::string feed;
};
WebNames WEBNAMES(const ConfRec& conf, const BulletinNames& bulletins);

class WebExport {
 public:
  // Reads the switch; off, the export writes nothing more.
  WebExport(const ConfRec& conf, const BulletinNames& bulletins);

  // Adds the web files to the names the export replaces and writes.
  void addNames(std::vector<std::string>& names, std::vector<std::string>& written) const;

  // Writes the page and the feed under their temporary names (swap), after
  // the bulletins are complete and closed, with the news table still open
  // (job.Dbf). False when a file cannot be read or written: job.FailedFile
  // names the temporary file.
  bool write(EXPORTJOB& job, const BulletinSwap& swap, const std::vector<ItemMark>& marks) const;

 private:
  bool on_ = false;
  WebNames names_;
};
