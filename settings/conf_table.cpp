#include "settings/conf_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/tffatal.h"
#include "db/tfsession.h"

namespace {

// The table file's name as it is in the current directory: the exact name,
// or one that matches without regard to letter case (files from DOS carry
// upper-case names such as KORVELAN.DBF). Empty when there is none.
std::string tableFile() {
  const char* name = TFLFIXF(CONF_TABLE, "dbf");
  struct stat st {};
  if (::lstat(name, &st) == 0) return name;
  DIR* dir = ::opendir(".");
  if (!dir) return "";
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// True when the table file holds exactly the eight fields of ConfRec with
// their widths. Records are read straight into a ConfRec, so a table of
// another layout (damaged, or not ours) must never get that far.
bool layoutMatches() {
  const std::string name = tableFile();
  if (name.empty()) return false;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t hdr[32 + 32 * CONF_NFIELDS + 1];
  ssize_t got = ::pread(fd, hdr, sizeof hdr, 0);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof hdr)) return false;
  if ((hdr[10] | hdr[11] << 8) != CONF_RECLEN) return false;
  for (int i = 0; i < CONF_NFIELDS; ++i) {
    const uint8_t* d = hdr + 32 + 32 * i;
    char fname[12] = {};
    std::memcpy(fname, d, 11);
    if (::strcasecmp(fname, ConfFields[i].fnam) != 0) return false;
    if (d[11] != 'C' || d[16] != ConfFields[i].flen) return false;
  }
  return hdr[32 + 32 * CONF_NFIELDS] == 0x0D;
}

}  // namespace

bool CONFTABLEEXISTS() { return !tableFile().empty(); }

ConfFiles OPENCONFCREATE() {
  ConfFiles f;
  // Only a missing table is made anew: a table that exists but does not
  // open (damaged, unreadable) must be left for the operator to rescue.
  if (!CONFTABLEEXISTS()) {
    if (TFDCREATE(CONF_TABLE, CONF_NFIELDS, ConfFields) == -1)
      TFFATAL("Conference database create failure");
    if (TFICREATE(CONF_TABLE, CONF_KEYLEN, 'C', 0, CONF_KEYEXPR) == -1)
      TFFATAL("Conference index create failure");
  }
  f.dbf = TFDOPEN(CONF_TABLE);
  if (f.dbf == -1) TFFATAL("Conference database open failure");
  if (!layoutMatches()) TFFATAL("Conference database open failure");
  f.ndx = TFIOPEN(CONF_TABLE);
  if (f.ndx == -1) TFFATAL("Conference index open failure");
  return f;
}

bool OPENCONF(ConfFiles& files) {
  TFSRECOVER(".");  // no half-done change of a program that died
  files.dbf = TFDOPEN(CONF_TABLE);
  if (files.dbf == -1) return false;
  if (!layoutMatches()) {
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
  int16_t del = TFDREAD(files.dbf, recno, &rec);
  if (del == -1) return -1;
  if (del == 1) return 0;
  return recno;
}
