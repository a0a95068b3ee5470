/*
 * Decides whether the SysOp or the conference's host signs an item, and writes the More Code line.
 */
#include "export/layouts/layout_rules.h"

#include <cstring>

#include "settings/options.h"

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Only ASCII letters are folded; bytes above 0x7F must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The returned name is a view, so job and BoardOptions must outlast it unchanged.
Issuer ITEMISSUER(const EXPORTJOB& job) {
  std::string_view host = TRIMBLANKS(SLOTTEXT(job.Conf.Sysop));
  std::string_view sysop = SLOTTEXT(BoardOptions.Sysop_Name);
  if (ISBLANK(host) || sameIgnoringCase(host, sysop)) return {true, sysop};
  return {false, host};
}

void PUTMORE(BulletinText& out) {
  std::string_view more = SLOTTEXT(BoardOptions.More_Code);
  if (ISBLANK(more)) return;
  out.put(more);
  out.nl();
}
