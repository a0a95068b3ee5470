// A failure in the operator's words: which file, what the system says is
// wrong with it, and what to do. The database layer's codes tell what step
// failed; the file is looked at again here (stat, open) to find the system's
// reason, so that "Permission denied" or "Is a directory" is told apart
// from damage inside the file, whose remedy is kvcheck.
//
// Every program prints TFWHYTEXT beside the database.err line, whose own
// format stays as it is.
#pragma once

#include <cstdint>
#include <string>

struct TfWhy {
  std::string file;    // the file's name as the operator sees it
  std::string reason;  // the system's words (strerror) or what is damaged
  std::string remedy;  // what to do about it
};

// err: a TfErr code; table: the base name of the table the failing step
// worked on ("NEWSTEXT", "KORVELAN"), or nullptr when not known. The code
// tells table (.dbf), memo (.dbt), index (.ndx) or the session's files
// (KORVELAN.LCK, KORVELAN.JNL); a table given with its extension
// ("KORVELAN.OPT") is taken as the file's whole name. sysErr: errno as the failure left it; taken
// for a failed write that the file itself does not explain (a full disk,
// the file-size limit). Called before the files are closed: closing rolls
// a session back, which removes the files it created.
TfWhy TFWHY(int16_t err, const char* table, int sysErr = 0);

// "NEWSTEXT.dbt: is shorter than its next free block says; run kvcheck to
// see the damage, then restore the file from a backup"
std::string TFWHYTEXT(int16_t err, const char* table, int sysErr = 0);

// Why `path` cannot be written (created, replaced): the directory missing or
// not writable, the file not writable, the disk full; "" when none of these
// is seen. Names the path or its directory.
std::string TFWRITEPROBLEM(const std::string& path);
