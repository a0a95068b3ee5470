// TFDHASLAYOUT: whether an open table has the fields a program's record
// structure was made for, so that records read straight into the structure
// can never overrun it.
#include <strings.h>

#include "db/tfile.h"
#include "db/tfslot.h"

bool TFDHASLAYOUT(int16_t hdl, int16_t nfields, const TvarT* fields) {
  const TfSlot* s = TFSLOT(hdl, TF_TABLE);
  if (!s || nfields < 1 || s->fields.size() != static_cast<size_t>(nfields)) return false;
  int width = 1;  // the deletion flag
  for (int i = 0; i < nfields; ++i) {
    const TfField& f = s->fields[static_cast<size_t>(i)];
    if (::strcasecmp(f.name, fields[i].fnam) != 0 || f.type != fields[i].ftyp ||
        f.width != fields[i].flen)
      return false;
    width += f.width;
  }
  return s->recLen == width;
}
