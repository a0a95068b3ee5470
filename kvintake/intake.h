// The steps of KVINTAKE: open or create the news table, import every *.nws
// file of the current directory, close.
#pragma once

#include <string>

struct IntakeOptions {
  bool replace = false;      // --replace: a stored item takes the file's title and text
  bool followLinks = false;  // --follow-links: a link to a regular file is taken
  std::string doneDir;       // --done-dir: where stored files go after the commit
  std::string newsDir;       // --from, absolute: where the news files are; empty: here
};

// Runs the import. Returns the exit code: 0 when every file was imported
// (or found stored already), 2 when some were skipped or could not be
// moved into the done directory (each named on standard error), 66 when
// the news directory cannot be locked, 3 when another program holds the news
// files. A database failure ends the program through DIE with exit code 1.
int KVINTAKE(const IntakeOptions& options = {});

// Begins the import's one session on the data directory: -1 when begun,
// else the exit code to end with (3 busy, 66 the directory unusable), the
// reason said on standard error. A database failure ends through DIE.
int KVBEGINSESSION();
