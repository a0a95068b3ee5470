// The news table NEWSTEXT: table NEWSTEXT.dbf, memo file NEWSTEXT.dbt,
// index NEWSTEXT.ndx. Shared by Korvelan and KVINTAKE.
//
// Table record, 99 bytes on disk (flag byte + fields), fields in this order:
//   Conf_Nbr  C  4   conference number, right-justified with blanks ("   7")
//   Seq_Nbr   C  4   sequence number within the conference, right-justified
//   Fmt_Date  C 20   date of the item as text
//   Title     C 50   title
//   Time      C 11   time of the item as text
//   Include   L  1   'T' / 'F': takes part in the next export
//   Text      M  8   memo block number, "%8ld"
//
// In memory, NewsRecT (99 bytes, packed):
//   off size member
//     0    5 ConfNr   4 characters + NUL
//     5    5 SeqNr    4 characters + NUL
//    10   21 FmtDate  20 characters + NUL
//    31   51 Title    50 characters + NUL
//    82   12 Time     11 characters + NUL
//    94    1 Incl     1 true, 0 false
//    95    4 Memo     memo block number, 0 = no text
// Text members read from the table hold the full field width, trailing
// blanks included.
//
// Index: character keys of length 8, expression "Conf_Seq", not unique. The
// key of an item is ConfNr then SeqNr, each without trailing blanks (codes
// <= 32): "   7  12" for conference 7, item 12. Keys sort byte by byte, so a
// conference's items lie together in sequence order.
//
// Memo text: lines each ended by LF (no CR), then one 0x1A (see memo_text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "db/tffatal.h"
#include "db/tfile.h"

inline constexpr const char* NEWS_TABLE = "NEWSTEXT";      // base name of all three files
inline constexpr const char* NEWS_KEYEXPR = "Conf_Seq";
inline constexpr int NEWS_KEYLEN = 8;
inline constexpr int NEWS_NFIELDS = 7;
inline constexpr int NEWS_RECLEN = 99;                     // on disk, with the flag byte

// The field definitions the table is created from, byte for byte.
extern const TvarT TextDef[NEWS_NFIELDS];
static_assert(sizeof(TextDef) == 98);

#pragma pack(push, 1)
struct NewsRecT {
  char ConfNr[5];
  char SeqNr[5];
  char FmtDate[21];
  char Title[51];
  char Time[12];
  uint8_t Incl;
  int32_t Memo;   // unaligned: hand TFDMEMOWRITE a local int32_t and copy it here
};
#pragma pack(pop)

static_assert(sizeof(NewsRecT) == 99);
static_assert(offsetof(NewsRecT, ConfNr) == 0);
static_assert(offsetof(NewsRecT, SeqNr) == 5);
static_assert(offsetof(NewsRecT, FmtDate) == 10);
static_assert(offsetof(NewsRecT, Title) == 31);
static_assert(offsetof(NewsRecT, Time) == 82);
static_assert(offsetof(NewsRecT, Incl) == 94);
static_assert(offsetof(NewsRecT, Memo) == 95);

// The news table as one user has it open: the handles of table and index
// (-1 when not open) and the record its reads and writes go through. Each
// action, import or export holds its own and hands it to what it calls;
// whoever opened it closes it (CLOSENEWSTEXT or CLOSENEWSQUIETLY). A copy
// names the same open files.
struct NewsTable {
  int16_t dbf = -1;
  int16_t ndx = -1;
  NewsRecT rec{};
};

// The program's fatal database error routine (TFFATAL in Korvelan, DIE in
// KVINTAKE): shows or prints the message with TfErr and ends the program.
// Passed in so that the tests can catch it.
using NewsFatal = void (*)(const char* message);

// Calls fatal with message, the failure named as one of the news table's
// (TFFATALTABLE), so that the routine can say which file and what to do.
inline void NEWSFATAL(NewsFatal fatal, const char* message) {
  TFFATALTABLE(NEWS_TABLE);
  fatal(message);
}

// Messages of the fatal failures while creating and opening the table.
inline constexpr const char* MSG_NEWS_CREATE = "Text database create failure";
inline constexpr const char* MSG_NEWS_INDEX_CREATE = "Conference index create failure";
inline constexpr const char* MSG_NEWS_OPEN = "Conference database open failure";
inline constexpr const char* MSG_NEWS_INDEX_OPEN = "Conference index open failure";
// Messages of the fatal failures while storing an item.
inline constexpr const char* MSG_NEWS_MEMO_WRITE = "Error writing News memo";
inline constexpr const char* MSG_NEWS_KEY_ADD = "Adding news index";
inline constexpr const char* MSG_NEWS_KEY_FIND = "Reading news index";
inline constexpr const char* MSG_NEWS_REC_WRITE = "Error writing news file";
inline constexpr const char* MSG_NEWS_REMOVE = "Error removing news item";
// Shown in the error box when Edit or Export find no news table.
inline constexpr const char* MSG_NO_NEWS = "No news text has been created";

// ---- Number texts and the item key -----------------------------------------

// Right-justifies a decimal text in 4 characters filled with blanks, with a
// NUL: "7" -> "   7". A text of more than 4 characters keeps its first 4.
void RIGHTJUST4(const char* decimal, char out[5]);
// The same for a number: 12 -> "  12", 12345 -> "1234".
void NUMTEXT4(int32_t n, char out[5]);
// Builds the item key: confNr then seqNr, each with its trailing characters
// of code <= 32 removed; at most 4 characters of each are used. key holds 9.
void NEWSKEY(const char* confNr, const char* seqNr, char key[9]);

// ---- Opening, creating, closing --------------------------------------------

// True when NEWSTEXT.dbf exists in the current directory (letter case of the
// name ignored, as the database layer opens it).
bool NEWSTEXTEXISTS();

// Creates NEWSTEXT.dbf, NEWSTEXT.dbt and NEWSTEXT.ndx and opens table and
// index into news. Each failing step calls fatal with its message:
// MSG_NEWS_CREATE, MSG_NEWS_INDEX_CREATE, MSG_NEWS_OPEN, MSG_NEWS_INDEX_OPEN.
// Returns 0, or -1 when fatal returned (it normally does not).
int16_t CREATENEWSTEXT(NewsTable& news, NewsFatal fatal);

// Opens table and index for storing items. When the table file is missing it
// calls CREATENEWSTEXT; an existing table that fails to open is fatal with
// MSG_NEWS_OPEN and is never created anew. The index open is not checked
// (storing a key then fails with its own message). Returns 0, or -1 when
// fatal returned. seenAbsent: the caller has just read the whole directory
// and found no name of the table in any letter case (NEWSTEXTEXISTS is then
// not asked).
int16_t OPENNEWSTEXT(NewsTable& news, NewsFatal fatal, bool seenAbsent = false);

// Opens table and index for reading (Edit, Export). When the table does not
// exist, shows MSG_NO_NEWS through show (when given), creates nothing and
// returns -1; a table that exists and cannot be opened is fatal
// (MSG_NEWS_OPEN through TFFATAL, naming NEWSTEXT). Otherwise opens the
// index and returns 0.
// fatal: the routine for that (TFFATAL when nullptr); -1 when it returns.
int16_t OPENNEWSREAD(NewsTable& news, void (*show)(const char* message),
                     NewsFatal fatal = nullptr);

// Both opens refuse a table whose fields are not the news table's (name,
// type, width, decimals of each): fatal or show is given this message then,
// with TfErr TFE_DOPEN_FIELDS. The message naming the first difference for
// an open table, or empty when its layout is the news table's.
std::string NEWSLAYOUTERROR(int16_t dbf);
// Both refuse as well a table with a live record whose Conf_Nbr or Seq_Nbr
// is a number not right-justified (as other dBASE tools write them): the
// message naming the first such record and "run kvcheck --repair" (TfErr
// TFE_DOPEN_FIELDS), or that the table cannot be read (TfErr the read's),
// or empty.
std::string NEWSNUMBERSERROR(int16_t dbf);
// With no news table: the message naming the news table's memo file or
// index when one is there all the same, or empty when neither is. The table
// is then not created (fatal is given the message, TfErr TFE_DOPEN_FILE).
std::string NEWSORPHANERROR();

// TFDCLOSE(news.dbf) then TFICLOSE(news.ndx); both handles become -1. Returns 0, or
// -1 when either close failed (TfErr tells which).
int16_t CLOSENEWSTEXT(NewsTable& news);

// Closes whatever of the two is open, after a failure: nothing reported.
void CLOSENEWSQUIETLY(NewsTable& news);

// ---- Items -----------------------------------------------------------------

// Visits the items of conference conf in index order (by sequence number),
// with the table and index open. Before each call news.rec holds the item's
// record; visit gets its record number and returns false to stop early.
// The walk ends at the first record of another conference or the end of the
// index. Records the index still points to but that are deleted or cannot be
// read are passed over. visit must not add or delete keys.
// Returns the number of items visited, or -1 when the index could not be
// read (TfErr says why): a damaged index never passes for no items.
int32_t WALKNEWS(NewsTable& news, int32_t conf,
                 const std::function<bool(int32_t recno)>& visit);

// The live item stored under conference confNr and sequence seqNr (number
// texts as in the record, "   7" and "  12"), with the table and index open:
// its record number with news.rec holding it, 0 when the conference holds no
// such item, -1 when the index could not be read (TfErr says why).
int32_t FINDNEWS(NewsTable& news, const char* confNr, const char* seqNr);

// Removes one item for good: reads it into news.rec, deletes its key (with
// this record number) from the index and marks the record deleted, so that
// the next new record may reuse its slot. Its memo text stays unreferenced.
// 0, or -1 with TfErr when a step failed (the steps after it not tried; the
// session's commit then rolls all of them back).
int16_t REMOVENEWS(NewsTable& news, int32_t recno);
