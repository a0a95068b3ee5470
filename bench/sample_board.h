// The export benchmarks' board: conferences with bulletins in out/ and a
// news table of items over them, conferences interleaved as items arrive
// over time. Written into the current directory.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "db/tfile.h"
#include "news/memo_text.h"
#include "news/news_table.h"
#include "settings/conf_table.h"

// Conferences first..last (below 1000), bulletins ANSI<n> and ASCII<n> in
// out/; layout Simple for all, or the three layouts in turn.
inline void storeBenchConferences(int first, int last, bool everyLayout) {
  ConfFiles conf = OPENCONFCREATE();
  for (int c = first; c <= last; ++c) {
    ConfRec rec{};
    CONFKEY(c, rec.Conf_Nr);
    std::strcpy(rec.Path, "out");
    std::snprintf(rec.ANSI_Nm, sizeof rec.ANSI_Nm, "ANSI%u", static_cast<unsigned>(c) % 1000u);
    std::snprintf(rec.ASCII_Nm, sizeof rec.ASCII_Nm, "ASCII%u", static_cast<unsigned>(c) % 1000u);
    std::strcpy(rec.Seqnc, "   1");
    rec.Format[0] = everyLayout ? static_cast<char>('1' + (c - 1) % 3) : '1';
    const int32_t r = TFDNEWREC(conf.dbf);
    TFIPUTKEY(conf.ndx, rec.Conf_Nr, r);
    TFDWRITE(conf.dbf, r, &rec, TF_LIVE);
  }
}

// Items 1..perConference of conferences first..last, in a news table
// opened (and created when missing) here and closed again.
inline void storeBenchItems(int first, int last, int perConference, NewsFatal fatal) {
  NewsTable news;
  if (OPENNEWSTEXT(news, fatal) != 0) fatal("open");
  const std::string memo = MEMOTEXTOF({"A line of news text, of a usual length for a bulletin.",
                                       "A second line, and a third after it.", "The end."});
  for (int s = 1; s <= perConference; ++s) {
    for (int c = first; c <= last; ++c) {
      news.rec = NewsRecT{};
      NUMTEXT4(c, news.rec.ConfNr);
      NUMTEXT4(s, news.rec.SeqNr);
      std::strcpy(news.rec.FmtDate, "December 3, 1988");
      std::snprintf(news.rec.Title, sizeof NewsRecT::Title, "News item %d of conference %d", s, c);
      std::strcpy(news.rec.Time, "16:30:57");
      news.rec.Incl = 1;
      const int32_t r = TFDNEWREC(news.dbf);
      int32_t block = 0;
      if (TFDMEMOWRITE(news.dbf, &block, memo.c_str()) < 0) fatal("memo");
      news.rec.Memo = block;
      char key[9];
      NEWSKEY(news.rec.ConfNr, news.rec.SeqNr, key);
      if (TFIPUTKEY(news.ndx, key, r) < 0) fatal("key");
      if (TFDWRITE(news.dbf, r, &news.rec, TF_LIVE) < 0) fatal("write");
    }
  }
  CLOSENEWSTEXT(news);
}
