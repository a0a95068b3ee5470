// KVINTAKE's main steps.
#include "kvintake/intake.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tfexit.h"
#include "db/tffatal.h"
#include "db/tfwhy.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "kvintake/die.h"
#include "kvintake/done_dir.h"
#include "kvintake/intake_run.h"
#include "kvintake/news_dir_lock.h"
#include "kvintake/news_pick.h"
#include "kvintake/procfile.h"
#include "kvintake/read_ahead.h"
#include "kvintake/search.h"
#include "news/news_table.h"

int KVBEGINSESSION() {
  // Every fatal failure of the run concerns the news table or the session.
  TFFATALTABLE(NEWS_TABLE);
  if (TFSBEGIN(".") == 0) return -1;
  if (TfErr == TFE_SESSION_BUSY) {
    std::fputs("kvintake: the news files are in use by another program\n", stderr);
    return kExitBusy;
  }
  if (TfErr == TFE_SESSION_LOCKFILE) {
    // Nothing was touched: the data directory itself cannot be used.
    std::fprintf(stderr, "kvintake: %s\n", TFWHYTEXT(TfErr, nullptr).c_str());
    return kExitNoDir;
  }
  DIE("Error starting the import");
}

int KVINTAKE(const IntakeOptions& options) {
  IntakeRun run(options);
  const std::string& newsDir = options.newsDir;
  // Taken before the data files and held until the files are moved: a
  // second import over this directory starts when the first has ended.
  const NewsDirLock dirLock(newsDir, NEWSDIRISCURRENT(newsDir) ? TfLockWaitMs : -1);
  if (dirLock.busy()) {
    std::fputs("kvintake: the news files are in use by another program\n", stderr);
    return 3;
  }
  if (!dirLock.ok()) {
    std::fprintf(stderr, "kvintake: cannot lock news directory %s: %s\n",
                 newsDir.empty() ? "." : newsDir.c_str(), std::strerror(errno));
    return kExitNoDir;
  }
  // The whole run is one session: killed at any moment, it leaves the news
  // table as it was, and the next run imports every file once.
  if (const int code = KVBEGINSESSION(); code >= 0) return code;
  // The news directory is read first: when it is the data directory too,
  // the same pass tells whether the table is there under any letter case,
  // so that a new table costs no second look through many news files.
  const std::string table = TFLFIXF(NEWS_TABLE, "dbf");
  const bool here = NEWSDIRISCURRENT(newsDir);
  const SearchList news = SEARCHLIST(newsDir, "*.nws", here ? table.c_str() : nullptr);
  OPENNEWSTEXT(run.news, DIE, here && !news.sawLookFor);
  run.summaryKnown = TFDRECCOUNT(run.news.dbf) == 0 || NEWSSUMMARYFOR(run.summary);
  {
    // The files are read ahead on other threads while the import stores
    // them in order here.
    const bool links = options.followLinks;
    const unsigned threads = news.names.size() >= ReadAhead::kFrom ? ReadAhead::threadsHere() : 0;
    ReadAhead ahead(
        news.names.size(),
        [&news, links](std::size_t k) { return NEWSTOREAD(news.dir, news.names[k], links); },
        threads, ReadAhead::kWindow, links);
    run.ahead = threads > 0 ? &ahead : nullptr;
    const StoppedByDie stopped(run.ahead);
    FindEntry entry;
    for (std::size_t k = 0; k < news.names.size(); ++k) {
      const NewsPick pick = PICKNEWS(news.dir, news.names[k], links);
      if (pick.kind == NewsPick::Pass) continue;
      if (pick.kind == NewsPick::Skip) {
        SKIPFILE(run, news.names[k].name, pick.why);
        continue;
      }
      entry.name = news.names[k].name;
      entry.path = pick.path;
      entry.attrib = FA_ARCH;
      entry.index = k;
      PROCFILE(run, entry);
    }
    run.ahead = nullptr;
  }
  if (TFDCLOSE(run.news.dbf) == -1) DIE("Error closing news file");
  run.news.dbf = -1;
  if (run.news.ndx != -1 && TFICLOSE(run.news.ndx) == -1) DIE("Error closing news index");
  run.news.ndx = -1;
  // So that the next export reads the records stored here, not the whole
  // table; kept before the lock goes, so that no other program's change
  // comes between.
  if (TFSCOMMIT([&run] {
        if (run.summaryKnown) NEWSSUMMARYKEEP(run.summary);
      }) != 0)
    DIE("Error storing the import");
  // Only once the items are stored: a kill before this leaves the files,
  // which the next run passes over as stored and moves.
  int unmoved = 0;
  if (!options.doneDir.empty())
    for (const std::string& path : run.done)
      if (!MOVEDONE(path, options.doneDir)) ++unmoved;
  return run.skipped > 0 || unmoved > 0 ? kExitPartial : kExitOk;
}
