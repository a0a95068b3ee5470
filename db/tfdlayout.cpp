// TFDHASLAYOUT, TFDLAYOUTDIFF: whether an open table has the fields a
// program's record structure was made for (name, type, width and decimals of
// each, in order), so that records read straight into the structure can
// never overrun it, nor a field of another width land in the wrong member.
#include <strings.h>

#include <cstdio>

#include "db/tfile.h"
#include "db/tfslot.h"

namespace {

std::string described(const char* name, char type, int width, int decimals) {
  char text[40];
  if (decimals != 0)
    std::snprintf(text, sizeof text, "%.10s %c(%d,%d)", name, type, width, decimals);
  else
    std::snprintf(text, sizeof text, "%.10s %c(%d)", name, type, width);
  return text;
}

}  // namespace

std::string TFDLAYOUTDIFF(int16_t hdl, int16_t nfields, const TvarT* fields) {
  const TfTableState* s = TFTABLE(hdl);
  if (!s) return "not an open table";
  if (s->fields.size() != static_cast<size_t>(nfields))
    return std::to_string(s->fields.size()) + " fields where " + std::to_string(nfields) +
           " are wanted";
  int width = 1;  // the deletion flag
  for (int i = 0; i < nfields; ++i) {
    const TfField& f = s->fields[static_cast<size_t>(i)];
    const TvarT& w = fields[i];
    if (::strcasecmp(f.name, w.fnam) != 0 || f.type != w.ftyp || f.width != w.flen ||
        f.decimals != w.fdec)
      return "field " + std::to_string(i + 1) + " is " +
             described(f.name, f.type, f.width, f.decimals) + " where " +
             described(w.fnam, w.ftyp, w.flen, w.fdec) + " is wanted";
    width += f.width;
  }
  if (s->recLen != width)
    return "records of " + std::to_string(s->recLen) + " bytes where the fields make " +
           std::to_string(width);
  return "";
}

bool TFDHASLAYOUT(int16_t hdl, int16_t nfields, const TvarT* fields) {
  return TFDLAYOUTDIFF(hdl, nfields, fields).empty();
}
