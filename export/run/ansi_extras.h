// What the board's switches add to an ANSI board's colour bulletin, once
// the export has written it: its UTF-8 copy (export/layouts/utf8_copy.h), a file
// of its own put in place by the export's BulletinSwap with the bulletins,
// and its SAUCE record (export/layouts/sauce.h), appended to the bulletin's
// temporary file. Both switches off, or another dialect than "A": nothing.
//
// The copy is made from the bulletin's bytes before the record is added,
// so it carries no record of its own; View and the web page, which stop at
// the end mark, see the same bulletin with or without it.
#pragma once

#include <string>
#include <vector>

#include "export/layouts/bulletin_names.h"
#include "export/layouts/bulletin_swap.h"
#include "export/layouts/export_job.h"
#include "settings/conf_rec.h"

class AnsiExtras {
 public:
  // Reads the switches.
  AnsiExtras(const ConfRec& conf, const BulletinNames& bulletins);

  // Adds the UTF-8 copy to the names the export replaces and writes.
  void addNames(std::vector<std::string>& names, std::vector<std::string>& written) const;

  // After the bulletins are complete and closed (and the web files made
  // from them): writes the copy under its temporary name and appends the
  // record to job.ColourName. False when a file cannot be read or written:
  // job.FailedFile names the temporary file.
  bool write(EXPORTJOB& job, const BulletinSwap& swap) const;

  const std::string& copyName() const { return copy_; }

 private:
  bool sauce_ = false;
  std::string copy_;  // empty: no copy
};
