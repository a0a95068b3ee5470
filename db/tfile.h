// TFile: the database layer shared by Korvelan and KVINTAKE.
//
// Free functions over small integer handles. Every operation returns -1 on
// failure (the 32-bit -1 for record numbers) and leaves the reason in TfErr;
// none of them shows anything. Handles are slots 1..14 of TfFile, shared by
// tables, memo files and indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "db/tfkeycmp.h"

// ---- Globals -------------------------------------------------------------

extern int16_t TfErr;        // reason of the last failure (see tferr.h)

// A field definition from which a table is created: 14 bytes.
struct TvarT {
  char fnam[11];  // name, NUL-terminated, at most 10 characters
  char ftyp;      // C, D, L, M or N
  uint8_t flen;   // width in the record
  uint8_t fdec;   // decimals (N fields)
};
static_assert(sizeof(TvarT) == 14);

// ---- Tables (TFD) ----------------------------------------------------------

int16_t TFDCREATE(const char* name, int16_t nfields, const TvarT* fields);
int16_t TFDOPEN(const char* name);
int16_t TFDCLOSE(int16_t hdl);
// A record's deletion flag: what TFDREAD returns and TFDWRITE stores. The
// table keeps none of its own, so that a write never takes the flag of
// whatever record was read last.
enum TfRecFlag : int16_t { TF_LIVE = 0, TF_DELETED = 1 };
int16_t TFDREAD(int16_t hdl, int32_t recno, void* rec);  // TF_LIVE, TF_DELETED, or -1
// Stores rec (or, when null, the record read last as it was read) with `flag`.
int16_t TFDWRITE(int16_t hdl, int32_t recno, const void* rec, TfRecFlag flag);
int32_t TFDNEWREC(int16_t hdl);
int16_t TFDDELREC(int16_t hdl, int32_t recno);
// True when the open table has exactly these fields in this order (names
// without regard to case, types, widths, decimals): the layout a record structure
// read with TFDREAD was made for.
bool TFDHASLAYOUT(int16_t hdl, int16_t nfields, const TvarT* fields);
// The first difference between the table's layout and that one ("field 4 is
// Title C(30) where Title C(50) is wanted"), empty when there is none.
std::string TFDLAYOUTDIFF(int16_t hdl, int16_t nfields, const TvarT* fields);
int32_t TFDRECCOUNT(int16_t hdl);
int16_t TFDREOPEN(int16_t hdl);
int16_t TFDREC2FORM(int16_t hdl, char* form, const void* rec, int size);
int16_t TFDFORM2REC(int16_t hdl, void* rec, const char* form);
int16_t TFDMEMOREAD(int16_t hdl, int32_t block, char* text);
int16_t TFDMEMOWRITE(int16_t hdl, int32_t* block, const char* text);
int16_t TFDMEMOLEN(int16_t hdl, int32_t block, int16_t* len);

// TFDREAD of each of `count` records: recs[i] (structures of `size` bytes)
// and results[i] (0 live, 1 deleted, -1 failed) as TFDREAD gives them;
// records lying close together are read in one transfer. -1 when any
// failed (TfErr: the last reason).
int16_t TFDREADMANY(int16_t hdl, const int32_t* recnos, int32_t count, void* recs, size_t size,
                    int16_t* results);
// Every record, in record order, as stored: `raw` is the flag byte and then
// the fields at their widths. Returns the records passed, or -1.
int32_t TFDSCAN(int16_t hdl, const std::function<void(int32_t recno, const char* raw)>& visit);
// A record as TFDSCAN passed it into `rec`, returning what TFDREAD would.
int16_t TFDRAW2REC(int16_t hdl, const char* raw, void* rec);
// The text TFDMEMOLEN and TFDMEMOREAD give together, read in one call; an
// empty text for block 0. -1 with an empty text on a failure.
int16_t TFDMEMOTEXT(int16_t hdl, int32_t block, std::string& text);
// TFDMEMOTEXT of each of `count` blocks into texts[i], results[i]; -1 when
// any failed (TfErr: the last reason).
int16_t TFDMEMOTEXTS(int16_t hdl, const int32_t* blocks, int32_t count, std::string* texts,
                     int16_t* results);

// ---- Memo files (TFM) ----------------------------------------------------

int16_t TFMCREATE(const char* name);
int16_t TFMOPEN(const char* name);
int16_t TFMCLOSE(int16_t hdl);
int16_t TFMREAD(int16_t hdl, int32_t block, char* text);
int16_t TFMWRITE(int16_t hdl, int32_t* block, const char* text);
int16_t TFMLEN(int16_t hdl, int32_t block, int16_t* len);

// ---- Plain files (TFL) ---------------------------------------------------
// OS handles are POSIX file descriptors. A position of -1 means "here": the
// layer keeps each handle's position itself and moves data with pread and
// pwrite, one system call per transfer, so use a handle from TFLCREATE or
// TFLOPEN only through these functions. TFLOPEN falls back to a name of the
// same directory that differs only in letter case.

int TFLCREATE(const char* name);
int TFLOPEN(const char* name);
int16_t TFLCLOSE(int fd);
int32_t TFLREAD(int fd, int32_t pos, void* buf, int32_t count);
int32_t TFLWRITE(int fd, int32_t pos, const void* buf, int32_t count);
int32_t TFLSEEK(int fd, int32_t offset, int origin);  // origin: SEEK_SET/CUR/END
int16_t TFLERASE(const char* name);
// base up to its first '.', then '.' and ext; at most 63 characters.
std::string TFLFIXF(const char* base, const char* ext);
// The name under which `name` exists: itself when it does, else the entry
// of its directory that matches it without regard to letter case (files
// brought over from DOS carry upper-case names), the first in byte order
// when several do. Empty when none exists. TFLOPEN opens what this names.
std::string TFLFINDNAME(const char* name);
inline std::string TFLFINDNAME(const std::string& name) { return TFLFINDNAME(name.c_str()); }

// ---- Dates and stored numbers (tfdate, tfnumber, tfslots) ------------------

int16_t TFGETDATE(uint8_t* month, uint8_t* day, uint8_t* year);  // UTC; year from 1900
std::string TFDATE2CHR(int32_t value);   // "mm/dd/yyyy", or "  /  /     " for 0
int32_t TFCHR2DATE(const char* text);    // Julian day number, 0 for no date
void TFLNG2IEEE(int32_t value, unsigned char* place);
int32_t TFIEEE2LNG(const unsigned char* place);
// Number texts in character fields (item and conference numbers) are stored
// right-justified in blanks, "   7", as dBASE readers compare them; other
// tools (python3-dbf, LibreOffice) write "7   ". True for a field of digits
// with blanks after them; TFNUMRIGHT rewrites such a field right-justified
// in place.
bool TFNUMLEFT(const char* field, int width);
void TFNUMRIGHT(char* field, int width);

// ---- Indexes (TFI) -------------------------------------------------------

int16_t TFICREATE(const char* name, int keylen, char keytype, int unique, const char* expr);
int16_t TFIOPEN(const char* name);
int16_t TFICLOSE(int16_t hdl);
int16_t TFIFLUSH(int16_t hdl);
int16_t TFIPUTKEY(int16_t hdl, const char* key, int32_t recno);
int16_t TFIDELKEY(int16_t hdl, const char* key, int32_t recno);
int32_t TFIFINDKEY(int16_t hdl, char* key);
int32_t TFIFIRST(int16_t hdl, char* key);
int32_t TFINEXT(int16_t hdl, char* key);
int32_t TFILAST(int16_t hdl, char* key);
int32_t TFIPREV(int16_t hdl, char* key);
int16_t TFGETNODE(int16_t hdl, int32_t block);
int16_t TFPUTNODE(int16_t hdl);
// Walks the whole tree as the handle sees it (changes not yet written
// included) and checks the invariants of db/tfnode.h: 0 when they hold,
// else -1 with TfErr naming the first one broken (TFE_ICHECK_*). Moves no
// walk position.
int16_t TFICHECK(int16_t hdl);
// Key order: TFCCMP, TFDELCCMP, TFNCMP in db/tfkeycmp.h.

// Numeric keys: 8-byte IEEE doubles.
void TFNUM2KEY(const char* text, char* key);
void TFDBL2KEY(double value, char* key);
void TFLNG2KEY(int32_t value, char* key);
void TFDATE2KEY(const char* mdy, char* key);
char* TFKEY2NUM(const char* key, char* text, int width, int decimals);
double TFKEY2DBL(const char* key);
int32_t TFKEY2LNG(const char* key);
char* TFKEY2DATE(const char* key, char* mdy);

// ---- Closing everything ---------------------------------------------------
// Closes every open table, memo file and index, ignoring further failures
// and keeping TfErr as it was; the fatal routines call it so that what was
// stored stays stored.
void TFCLOSEALL();
