// The picker's entry list, read from the conference table and index.
#include <cstring>

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfhandle.h"
#include "settings/conf_pick.h"
#include "settings/conf_table.h"
#include "text/slot_text.h"

std::string CONFENTRYTEXT(const ConfRec& rec) {
  std::string nr(rec.Conf_Nr, strnlen(rec.Conf_Nr, sizeof rec.Conf_Nr));
  std::string nm(rec.Conf_Nm, strnlen(rec.Conf_Nm, sizeof rec.Conf_Nm));
  return std::string(TRIMSPACES("Conf " + std::string(TRIMSPACES(nr)) + " - " + nm));
}

std::vector<ConfEntry> CONFENTRIES() {
  std::vector<ConfEntry> list;
  ConfFiles files;
  if (!OPENCONF(files)) {
    // No table is no conferences; a table that does not open is damage.
    if (CONFTABLEEXISTS()) {
      const bool index = TfErr >= TFE_ICREATE_KEYLEN && TfErr <= TFE_NODE_READ;
      TFFATALIN(CONF_TABLE, index ? "Conference index open failure"
                                  : "Conference database open failure");
    }
    return list;
  }
  if (TFDRECCOUNT(files.dbf) > 0) {
    char key[CONF_KEYLEN + 1] = {};
    int32_t recno = TFIFIRST(files.ndx, key);
    // A damaged or unreadable index, not an empty one.
    if (TFIWALK(recno) == TfWalk::Failed) TFFATALIN(CONF_TABLE, "Conference index open failure");
    // A broken index could lead back to a record already listed; no list
    // is longer than the table.
    const int32_t limit = TFDRECCOUNT(files.dbf);
    while (recno > 0 && static_cast<int32_t>(list.size()) < limit) {
      ConfRec rec {};
      int16_t del = TFDREADREC(files.dbf, recno, rec);
      if (del == 0) {
        ConfEntry e;
        e.text = CONFENTRYTEXT(rec);
        e.position = static_cast<int>(list.size());
        // A number without digits (written by another program) is
        // conference 0, as its decimal value says; -1 would mean no choice.
        const int number = CONFNUMBER(rec.Conf_Nr);
        e.number = static_cast<int16_t>(number < 0 ? 0 : number);
        list.push_back(std::move(e));
      }
      recno = TFINEXT(files.ndx, key);
      if (TFIWALK(recno) == TfWalk::Failed) TFFATALIN(CONF_TABLE, "Conference index open failure");
    }
  }
  CLOSECONF(files);
  return list;
}
