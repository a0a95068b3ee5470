// KVINTAKE's main steps.
#include "kvintake/intake.h"

#include "db/tfile.h"
#include "kvintake/die.h"
#include "kvintake/procfile.h"
#include "kvintake/search.h"
#include "news/news_table.h"

int KVINTAKE() {
  KvSkipped = 0;
  OPENNEWSTEXT(DIE);
  SEARCHENGINE("*.nws", FA_ARCH, PROCFILE);
  // The header and the cached index nodes reach the disk only here; a
  // failure would lose this run's items, so it is not passed over.
  if (TFDCLOSE(ntdf) == -1) DIE("Error closing news file");
  ntdf = -1;
  if (ntnf != -1 && TFICLOSE(ntnf) == -1) DIE("Error closing news index");
  ntnf = -1;
  return KvSkipped > 0 ? 2 : 0;
}
