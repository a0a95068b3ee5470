#include "settings/conf_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfhandle.h"
#include "db/tfsession.h"

namespace {

// The table file's name as it is in the current directory: the exact name,
// or one that matches without regard to letter case (files from DOS carry
// upper-case names such as KORVELAN.DBF). Empty when there is none.
std::string tableFile() { return TFLFINDNAME(TFLFIXF(CONF_TABLE, "dbf")); }

// Records are read straight into a ConfRec, so a table of another layout
// (damaged, or not ours) must never get that far.
// A mismatch is told as a table whose fields are not the conference table's.
bool layoutMatches(int16_t dbf) {
  if (TFDHASLAYOUT(dbf, CONF_NFIELDS, ConfFields)) return true;
  TfErr = TFE_DOPEN_FIELDS;
  return false;
}

// A conference whose Conf_Nr or Seqnc is a number not right-justified (as
// other dBASE tools write them) would be found by no number: the operator
// is told to repair the table instead of seeing no conference.
// False when the table cannot be read.
bool refuseLeftNumbers(int16_t dbf) {
  std::string message;
  const int32_t scanned = TFDSCAN(dbf, [&message](int32_t recno, const char* raw) {
    if (!message.empty() || raw[0] != ' ') return;
    int at = 1;
    for (const TvarT& f : ConfFields) {
      const bool number = std::strcmp(f.fnam, "Conf_Nr") == 0 || std::strcmp(f.fnam, "Seqnc") == 0;
      if (number && TFNUMLEFT(raw + at, f.flen)) {
        message = std::string(CONF_TABLE) + ".dbf record " + std::to_string(recno) + ": " +
                  f.fnam + " \"" + std::string(raw + at, f.flen) +
                  "\" is a number not right-justified: run kvcheck --repair";
        return;
      }
      at += f.flen;
    }
  });
  if (!message.empty()) TFFATALIN(CONF_TABLE, message.c_str());
  return scanned >= 0;
}

}  // namespace

bool CONFTABLEEXISTS() { return !tableFile().empty(); }

ConfFiles OPENCONFCREATE() {
  ConfFiles f;
  // Only a missing table is made anew: a table that exists but does not
  // open (damaged, unreadable) must be left for the operator to rescue.
  if (!CONFTABLEEXISTS()) {
    // An index without its table says a table was there: a new empty one
    // would pass for the lost conferences.
    const std::string left = TFLFINDNAME(TFLFIXF(CONF_TABLE, "ndx"));
    if (!left.empty()) {
      const std::string why = std::string(CONF_TABLE) + ".dbf is missing but " + left +
                              " is there: put the table back (nothing is created over " + left +
                              ")";
      TfErr = TFE_DOPEN_FILE;
      TFFATALIN(CONF_TABLE, why.c_str());
    }
    if (TFDCREATE(CONF_TABLE, CONF_NFIELDS, ConfFields) == -1)
      TFFATALIN(CONF_TABLE, "Conference database create failure");
    if (TFICREATE(CONF_TABLE, CONF_KEYLEN, 'C', 0, CONF_KEYEXPR) == -1)
      TFFATALIN(CONF_TABLE, "Conference index create failure");
  }
  f.dbf = TFDOPEN(CONF_TABLE);
  if (f.dbf == -1) TFFATALIN(CONF_TABLE, "Conference database open failure");
  if (!layoutMatches(f.dbf)) TFFATALIN(CONF_TABLE, "Conference database open failure");
  if (!refuseLeftNumbers(f.dbf)) TFFATALIN(CONF_TABLE, "Conference database open failure");
  f.ndx = TFIOPEN(CONF_TABLE);
  if (f.ndx == -1) TFFATALIN(CONF_TABLE, "Conference index open failure");
  return f;
}

bool OPENCONF(ConfFiles& files) {
  TFSRECOVER(".");  // no half-done change of a program that died
  files.dbf = TFDOPEN(CONF_TABLE);
  if (files.dbf == -1) return false;
  if (!layoutMatches(files.dbf)) {
    TFDCLOSE(files.dbf);
    files.dbf = -1;
    return false;
  }
  if (!refuseLeftNumbers(files.dbf)) {
    TFDCLOSE(files.dbf);
    files.dbf = -1;
    return false;
  }
  files.ndx = TFIOPEN(CONF_TABLE);
  if (files.ndx == -1) {
    TFDCLOSE(files.dbf);
    files.dbf = -1;
    return false;
  }
  return true;
}

ConfFiles::ConfFiles(ConfFiles&& o) noexcept : dbf(o.dbf), ndx(o.ndx) { o.dbf = o.ndx = -1; }

ConfFiles& ConfFiles::operator=(ConfFiles&& o) noexcept {
  if (this != &o) {
    CLOSECONF(*this);
    dbf = o.dbf;
    ndx = o.ndx;
    o.dbf = o.ndx = -1;
  }
  return *this;
}

ConfFiles::~ConfFiles() { CLOSECONF(*this); }

void CLOSECONF(ConfFiles& files) {
  if (files.dbf != -1) TFDCLOSE(files.dbf);
  if (files.ndx != -1) TFICLOSE(files.ndx);
  files.dbf = files.ndx = -1;
}

void CONFKEY(int number, char* key) {
  key[0] = '\0';
  if (number < 0 || number > 9999) return;
  std::snprintf(key, CONF_KEYLEN + 1, "%4d", number);
}

int CONFNUMBER(const char* confNr) {
  const char* p = confNr;
  while (*p == ' ') ++p;
  if (*p < '0' || *p > '9') return -1;
  int n = 0;
  for (int i = 0; i < CONF_KEYLEN && *p >= '0' && *p <= '9'; ++i, ++p) n = n * 10 + (*p - '0');
  return n;
}

int32_t FINDCONF(const ConfFiles& files, const char* key, ConfRec& rec) {
  char buf[CONF_KEYLEN + 1];
  std::memcpy(buf, key, CONF_KEYLEN);
  buf[CONF_KEYLEN] = '\0';
  int32_t recno = TFIFINDKEY(files.ndx, buf);
  if (recno == -1) {
    // An empty index, or no key at or after this one: not there.
    if (TfErr == 2101 || TfErr == 2103) return 0;
    return -1;
  }
  if (recno == 0 || std::memcmp(buf, key, CONF_KEYLEN) != 0) return 0;
  int16_t del = TFDREADREC(files.dbf, recno, rec);
  if (del == -1) return -1;
  if (del == 1) return 0;
  return recno;
}
