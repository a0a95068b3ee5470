/*
 * Lays one item out as colour and plain text through the layout function it is given. A job with a
 * shared output adds the item to that one; without it, a local output is opened and closed around
 * this item alone.
 */
#include "export/layout_item.h"

#include <vector>

#include "db/tfile.h"
#include "export/bulletin_output.h"
#include "export/colour_codes.h"
#include "export/layout_rules.h"
#include "settings/options.h"

void READITEMTEXT(EXPORTJOB& job) {
  job.ItemText.clear();
  int16_t len = 0;
  if (TFDMEMOLEN(job.Dbf, job.Item.Memo, &len) < 0 || len <= 0) return;
  std::vector<char> buf(static_cast<size_t>(len) + 1, '\0');
  if (TFDMEMOREAD(job.Dbf, job.Item.Memo, buf.data()) < 0) return;
  job.ItemText.assign(SLOTTEXT(buf.data(), buf.size()));
}

bool WRITEITEM(EXPORTJOB& job, LayoutBody body) {
  const char codes = BoardOptions.Codes;
  if (!KNOWNCODES(codes)) return true;

  BulletinOutput own;
  BulletinOutput& out = job.Out ? *job.Out : own;
  if (!out.open(job)) return false;

  READITEMTEXT(job);
  BulletinText& colour = out.colour();
  if (codes != 'A') PUTSTART(colour, codes);
  body(job, colour, out.plain());
  if (BoardOptions.Send_More == 'Y') PUTMORE(colour);
  job.ItemText.clear();
  job.ItemText.shrink_to_fit();

  // A shared output stays open for later items, while the local one must store its text here.
  return job.Out ? out.itemDone(job) : out.close(job);
}
