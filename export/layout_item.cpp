#include "export/layout_item.h"

#include <vector>

#include "db/tfile.h"
#include "export/bulletin_file.h"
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
  if (codes != 'A' && codes != 'P' && codes != 'W') return true;
  const bool twoFiles = codes == 'A';

  BulletinFile colourFile, plainFile;
  const std::string& colourName = twoFiles ? job.ColourName : job.PlainName;
  if (!colourFile.open(colourName)) {
    job.FailedFile = colourName;
    return false;
  }
  if (twoFiles && !plainFile.open(job.PlainName)) {
    job.FailedFile = job.PlainName;
    return false;
  }

  READITEMTEXT(job);
  BulletinText& colour = colourFile.text();
  if (!twoFiles) PUTSTART(colour, codes);
  body(job, colour, twoFiles ? &plainFile.text() : nullptr);
  if (BoardOptions.Send_More == 'Y') PUTMORE(colour);
  job.ItemText.clear();
  job.ItemText.shrink_to_fit();

  bool ok = true;
  if (twoFiles && !plainFile.close()) {
    job.FailedFile = job.PlainName;
    ok = false;
  }
  if (!colourFile.close() && ok) {
    job.FailedFile = colourName;
    ok = false;
  }
  return ok;
}
