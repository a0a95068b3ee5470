/*
 * Frames one item: opens the bulletin files, has the layout's body write the item between the
 * start code and the More Code line, then finishes or closes the files.
 */
#include "export/layouts/layout_item.h"

#include <cstring>

#include "db/tfile.h"
#include "export/layouts/bulletin_output.h"
#include "export/layouts/colour_codes.h"
#include "export/layouts/layout_rules.h"
#include "settings/options.h"

void READITEMTEXT(EXPORTJOB& job) {
  if (job.Item.TextRead) return;
  if (TFDMEMOTEXT(job.Dbf, job.Item.Memo, job.ItemText) < 0) return;
  // The text ends at a NUL, as the items' texts always have.
  job.ItemText.resize(::strnlen(job.ItemText.c_str(), job.ItemText.size()));
}

bool WRITEITEM(EXPORTJOB& job, LayoutBody body) {
  const char codes = BoardOptions.Codes;
  // Unknown codes count as success, with nothing written.
  if (!KNOWNCODES(codes)) return true;

  BulletinOutput own;
  // The local output serves only an item whose job keeps no files open.
  BulletinOutput& out = job.Out ? *job.Out : own;
  if (!out.open(job)) return false;

  READITEMTEXT(job);
  BulletinText& colour = out.colour();
  if (codes != 'A') PUTSTART(colour, codes);
  body(job, colour, out.plain());
  if (BoardOptions.Send_More == 'Y') PUTMORE(colour);
  job.ItemText.clear();  // its room serves the next item

  return job.Out ? out.itemDone(job) : out.close(job);
}
