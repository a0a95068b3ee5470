// One run of the import of news files: what the command line chose and
// what the run has done so far. KVINTAKE holds it and hands it to the steps
// that read, pick and store the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvintake/intake.h"
#include "kvintake/news_file.h"
#include "news/news_summary.h"
#include "news/news_table.h"

class ReadAhead;

struct IntakeRun {
  explicit IntakeRun(const IntakeOptions& chosen) : options(chosen) {}
  IntakeRun(const IntakeRun&) = delete;
  IntakeRun& operator=(const IntakeRun&) = delete;

  const IntakeOptions& options;

  NewsTable news;  // open from before the first file to after the last
  // Files skipped or refused (unreadable, a name that is not
  // conference-sequence.nws with numbers of at most 4 digits, no date
  // line, not a regular file); each was named on standard error.
  int32_t skipped = 0;
  // The paths of the files stored, or found stored already, in the order
  // taken: what --done-dir moves once the run is committed.
  std::vector<std::string> done;
  // The files read ahead on other threads; null: each file is read when
  // its turn comes.
  ReadAhead* ahead = nullptr;

  // The table's summary as the run leaves it (the records it stored are
  // live, left out until the next export), when the table was known whole
  // at the start: empty, or summed up by the last export.
  NewsSummary summary;
  bool summaryKnown = false;

  // Their room serves every file of the run.
  NewsFile file;
  std::string line, piece, text;
};
