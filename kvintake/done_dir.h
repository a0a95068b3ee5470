// --done-dir: the news files an import has stored, moved out of the news
// directory once the import is committed, so that the next run (from cron)
// meets each file once.
#pragma once

#include <string>

// Moves the file at path into dir under its own name, replacing a file of
// that name there. A rename where both lie on one file system; otherwise
// the bytes are copied to a hidden name in dir (".NAME.kvmove"), synced,
// renamed to NAME, the directory synced, and only then the file removed, so
// that a kill at any moment leaves the file in at least one of the two
// places. A file no longer at path counts as moved. False, with the file,
// the reason and what follows named on standard error, when it could not be
// moved; it then stays where it was.
bool MOVEDONE(const std::string& path, const std::string& dir);
