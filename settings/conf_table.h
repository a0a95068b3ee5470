// Opening, reading and writing the conference table and its index.
#pragma once

#include <cstdint>

#include "settings/conf_rec.h"

// Handles of the open table and index; -1 when not open. Whatever is still
// open is closed when the owner goes (CLOSECONF); moved, never copied.
struct ConfFiles {
  int16_t dbf = -1;
  int16_t ndx = -1;

  ConfFiles() = default;
  ConfFiles(ConfFiles&& o) noexcept;
  ConfFiles& operator=(ConfFiles&& o) noexcept;
  ConfFiles(const ConfFiles&) = delete;
  ConfFiles& operator=(const ConfFiles&) = delete;
  ~ConfFiles();
};

// True when the table file KORVELAN.dbf exists in the current directory
// (its name matched without regard to letter case).
bool CONFTABLEEXISTS();

// Opens table and index for the conference screen. Both are created only
// when the table file does not exist; any other failure is fatal
// ("Conference database open failure", "Conference index open failure",
// or the create failures), leaving existing files as they are. A table
// whose fields are not the eight conference fields counts as one that
// does not open.
ConfFiles OPENCONFCREATE();

// Opens table and index for a reader. Returns false, with nothing left
// open, when either cannot be opened or the table is not a conference table.
bool OPENCONF(ConfFiles& files);
// Both end fatally (TFFATAL, "run kvcheck --repair") on a live conference
// whose Conf_Nr or Seqnc is a number not right-justified.


// Closes whatever of the two is open (best effort) and marks them closed.
void CLOSECONF(ConfFiles& files);

// The 4-character key of a conference number: right-justified with blanks
// ("   7"); key must hold 5 bytes. Numbers outside 0..9999 give "".
void CONFKEY(int number, char* key);

// The number of a Conf_Nr text: its decimal value, leading blanks skipped;
// -1 when it holds no digits.
int CONFNUMBER(const char* confNr);

// Finds conference key (4 characters) in the index and reads it into rec.
// Returns its record number, 0 when there is no such conference, or -1 on
// a database failure (TfErr set).
int32_t FINDCONF(const ConfFiles& files, const char* key, ConfRec& rec);
