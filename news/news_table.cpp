// The news table: field table, item key, open/create, walk, removal.
#include "news/news_table.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tfhandle.h"
#include "db/tfsession.h"
#include "news/news_summary.h"
#include "text/slot_text.h"

const TvarT TextDef[NEWS_NFIELDS] = {
    {"Conf_Nbr", 'C', 4, 0},  {"Seq_Nbr", 'C', 4, 0}, {"Fmt_Date", 'C', 20, 0},
    {"Title", 'C', 50, 0},    {"Time", 'C', 11, 0},   {"Include", 'L', 1, 0},
    {"Text", 'M', 8, 0},
};

void RIGHTJUST4(const char* decimal, char out[5]) {
  std::size_t len = std::strlen(decimal);
  if (len > 4) len = 4;
  std::memset(out, ' ', 4);
  std::memcpy(out + 4 - len, decimal, len);
  out[4] = '\0';
}

void NUMTEXT4(int32_t n, char out[5]) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(n));
  RIGHTJUST4(text, out);
}

// Length of a number text of at most 4 characters without its trailing blanks.
static std::size_t trimmedLength(const char* text) { return TRIMBLANKS(SLOTTEXT(text, 4)).size(); }

void NEWSKEY(const char* confNr, const char* seqNr, char key[9]) {
  std::size_t c = trimmedLength(confNr);
  std::size_t s = trimmedLength(seqNr);
  std::memcpy(key, confNr, c);
  std::memcpy(key + c, seqNr, s);
  key[c + s] = '\0';
}

bool NEWSTEXTEXISTS() {
  // A table brought over from DOS may be named NEWSTEXT.DBF.
  return !TFLFINDNAME(TFLFIXF(NEWS_TABLE, "dbf")).empty();
}

std::string NEWSORPHANERROR() {
  // The memo file holds what the table does not; an index alone still says
  // a table was there, and a new empty one in its place would pass for it.
  for (const char* ext : {"dbt", "ndx"}) {
    const std::string left = TFLFINDNAME(TFLFIXF(NEWS_TABLE, ext));
    if (left.empty()) continue;
    return std::string(NEWS_TABLE) + ".dbf is missing but " + left +
           " is there: put the table back (nothing is created over " + left + ")";
  }
  return {};
}

int16_t CREATENEWSTEXT(NewsTable& news, NewsFatal fatal) {
  news.dbf = news.ndx = -1;
  // A memo file or index without its table is what is left of a set: a new
  // set over it would wipe the texts it still holds, or stand for the lost
  // table as an empty one.
  if (const std::string why = NEWSORPHANERROR(); !why.empty()) {
    TfErr = TFE_DOPEN_FILE;
    NEWSFATAL(fatal, why.c_str());
    return -1;
  }
  if (TFDCREATE(NEWS_TABLE, NEWS_NFIELDS, TextDef) == -1) {
    NEWSFATAL(fatal, MSG_NEWS_CREATE);
    return -1;
  }
  if (TFICREATE(NEWS_TABLE, NEWS_KEYLEN, 'C', 0, NEWS_KEYEXPR) == -1) {
    NEWSFATAL(fatal, MSG_NEWS_INDEX_CREATE);
    return -1;
  }
  news.dbf = TFDOPEN(NEWS_TABLE);
  if (news.dbf == -1) {
    NEWSFATAL(fatal, MSG_NEWS_OPEN);
    return -1;
  }
  news.ndx = TFIOPEN(NEWS_TABLE);
  if (news.ndx == -1) {
    NEWSFATAL(fatal, MSG_NEWS_INDEX_OPEN);
    return -1;
  }
  return 0;
}

std::string NEWSLAYOUTERROR(int16_t dbf) {
  const std::string diff = TFDLAYOUTDIFF(dbf, NEWS_NFIELDS, TextDef);
  if (diff.empty()) return {};
  return std::string(NEWS_TABLE) + ".dbf is not a news table: " + diff + "; run kvcheck";
}

std::string NEWSNUMBERSERROR(int16_t dbf) {
  std::string message;
  // A table whose summary still applies has been read whole since it last
  // changed, and every number was right-justified then.
  NewsSummary known;
  if (NEWSSUMMARYFOR(known)) return message;
  // Conf_Nbr and Seq_Nbr follow the deletion flag, four bytes each.
  const int32_t scanned = TFDSCAN(dbf, [&message](int32_t recno, const char* raw) {
    if (!message.empty() || raw[0] != ' ') return;
    for (int f = 0; f < 2; ++f) {
      const char* field = raw + 1 + 4 * f;
      if (!TFNUMLEFT(field, 4)) continue;
      message = std::string(NEWS_TABLE) + ".dbf record " + std::to_string(recno) + ": " +
                TextDef[f].fnam + " \"" + std::string(field, 4) +
                "\" is a number not right-justified: run kvcheck --repair";
      return;
    }
  });
  if (scanned < 0) {
    const int16_t err = TfErr;
    message = std::string(NEWS_TABLE) + ".dbf cannot be read";
    TfErr = err;
  } else if (!message.empty()) {
    TfErr = TFE_DOPEN_FIELDS;
  }
  return message;
}

namespace {

// Opens the news table for use: only when its layout is the news table's,
// so that no record is stored into or read from fields of other widths.
// why: the refusal, empty when the table would not open at all.
int16_t openChecked(std::string& why) {
  why.clear();
  const int16_t dbf = TFDOPEN(NEWS_TABLE);
  if (dbf == -1) return -1;
  why = NEWSLAYOUTERROR(dbf);
  if (!why.empty()) {
    TFDCLOSE(dbf);
    TfErr = TFE_DOPEN_FIELDS;
    return -1;
  }
  // Items so stored would be found under no conference: shown nowhere,
  // exported nowhere, and numbered again.
  why = NEWSNUMBERSERROR(dbf);
  if (!why.empty()) {
    const int16_t err = TfErr;
    TFDCLOSE(dbf);
    TfErr = err;
    return -1;
  }
  return dbf;
}

}  // namespace

int16_t OPENNEWSTEXT(NewsTable& news, NewsFatal fatal, bool seenAbsent) {
  news.ndx = -1;
  // Asked first, so that a new table costs at most one look through the
  // directory for a name in another letter case, not a failed open's look
  // and then this one's (the directory may hold many news files). Only a
  // missing table is created; an existing one that will not open keeps its
  // items for a repair.
  if (seenAbsent || !NEWSTEXTEXISTS()) return CREATENEWSTEXT(news, fatal);
  std::string why;
  news.dbf = openChecked(why);
  if (news.dbf == -1) {
    NEWSFATAL(fatal, why.empty() ? MSG_NEWS_OPEN : why.c_str());
    return -1;
  }
  news.ndx = TFIOPEN(NEWS_TABLE);
  if (news.ndx == -1 && TfErr == TFE_LKIND) {  // not a missing index: something in its place
    fatal(MSG_NEWS_INDEX_OPEN);
    return -1;
  }
  return 0;
}

int16_t OPENNEWSREAD(NewsTable& news, void (*show)(const char* message), NewsFatal fatal) {
  news.ndx = -1;
  // Readers too see no half-done change of a program that died.
  TFSRECOVER(".");
  std::string why;
  news.dbf = openChecked(why);
  if (news.dbf == -1) {
    // A table that is there and does not open is no "no news", nor is
    // one of another layout or with numbers other tools stored.
    if (why.empty() && NEWSTEXTEXISTS()) why = MSG_NEWS_OPEN;
    if (!why.empty()) {
      if (!fatal) TFFATALIN(NEWS_TABLE, why.c_str());
      NEWSFATAL(fatal, why.c_str());
      return -1;
    }
    if (show != nullptr) show(MSG_NO_NEWS);
    return -1;
  }
  news.ndx = TFIOPEN(NEWS_TABLE);
  return 0;
}

int16_t CLOSENEWSTEXT(NewsTable& news) {
  int16_t result = 0;
  if (TFDCLOSE(news.dbf) == -1) result = -1;
  if (TFICLOSE(news.ndx) == -1) result = -1;
  news.dbf = -1;
  news.ndx = -1;
  return result;
}

void CLOSENEWSQUIETLY(NewsTable& news) {
  if (news.dbf >= 0) TFDCLOSE(news.dbf);
  if (news.ndx >= 0) TFICLOSE(news.ndx);
  news.dbf = news.ndx = -1;
}

int32_t WALKNEWS(NewsTable& news, int32_t conf,
                 const std::function<bool(int32_t recno)>& visit) {
  // TFIFINDKEY and TFINEXT overwrite their buffer with the key they reach,
  // so the conference text lives apart from it.
  char confText[5];
  NUMTEXT4(conf, confText);
  char key[NEWS_KEYLEN + 1];
  std::memcpy(key, confText, 5);

  int32_t visited = 0;
  int32_t recno = TFIFINDKEY(news.ndx, key);
  while (recno > 0) {
    int16_t flag = TFDREADREC(news.dbf, recno, news.rec);
    if (flag == 0) {
      if (std::memcmp(news.rec.ConfNr, confText, 4) != 0) break;
      ++visited;
      if (!visit(recno)) break;
    } else if (std::memcmp(key, confText, 4) != 0) {
      // A stale key (deleted or unreadable record) of another conference.
      break;
    }
    recno = TFINEXT(news.ndx, key);
  }
  return TFIWALK(recno) == TfWalk::Failed ? -1 : visited;
}

int32_t FINDNEWS(NewsTable& news, const char* confNr, const char* seqNr) {
  char want[NEWS_KEYLEN + 1];
  NEWSKEY(confNr, seqNr, want);
  const size_t len = std::strlen(want);
  char key[16];
  std::memcpy(key, want, len + 1);
  // Keys are not unique: a key may name deleted records, or records that
  // hold other numbers, before the live one.
  int32_t recno = TFIFINDKEY(news.ndx, key);
  while (recno > 0 && std::strncmp(key, want, len) == 0 && key[len] <= ' ') {
    if (TFDREADREC(news.dbf, recno, news.rec) == 0 &&
        std::memcmp(news.rec.ConfNr, confNr, 4) == 0 && std::memcmp(news.rec.SeqNr, seqNr, 4) == 0)
      return recno;
    recno = TFINEXT(news.ndx, key);
  }
  return TFIWALK(recno) == TfWalk::Failed ? -1 : 0;
}

int16_t REMOVENEWS(NewsTable& news, int32_t recno) {
  if (TFDREADREC(news.dbf, recno, news.rec) == -1) return -1;
  char key[NEWS_KEYLEN + 1];
  NEWSKEY(news.rec.ConfNr, news.rec.SeqNr, key);
  if (TFIDELKEY(news.ndx, key, recno) == -1) return -1;
  return TFDDELREC(news.dbf, recno) == -1 ? -1 : 0;
}
