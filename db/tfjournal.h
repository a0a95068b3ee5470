// The rollback journal of a data directory, KORVELAN.JNL. Internal to db/.
//
// While a session changes the files of a directory, the journal holds what
// is needed to put every file back as it was when the session began. Other
// readers of the tables (dBASE tools, dbfread, GDAL) never look at it.
//
// Byte layout, all numbers little-endian:
//
//   Header, 16 bytes:
//     0  8  magic "KVJNL01\n"
//     8  4  salt: a number drawn for this journal
//    12  4  CRC-32 of bytes 0-11
//
//   Record, 16 + name + data + 4 bytes:
//     0  1  kind: 1 length, 2 original bytes, 3 created, 4 synced,
//           5 replaced (a file outside the data directory renamed into place)
//     1  1  zero
//     2  2  length of the file name (kind 4: the journal's own)
//     4  4  kind 1: the file's length when the session first touched it;
//           kind 2: byte offset of the original bytes; kind 3: zero;
//           kind 4: how many bytes of the journal a sync had put on the
//           disk when the record was made; kind 5: 1 when the name held a
//           file before, else zero
//     8  4  number of data bytes (kind 2; kind 5: 32; else zero)
//    12  4  zero
//    16  .. the file name, relative to the data directory, no NUL; kind 5:
//           the directory (absolute), the name, the temporary name and the
//           backup name, each ended by a line feed
//           (the names without "/")
//     .  .. the data bytes; kind 5: device and inode of the new file, then
//           of the old one (8 bytes each; zeros for none)
//     .  4  CRC-32 of the salt (4 bytes) and the record up to here
//
// The order in which the records and the files' bytes reach the disk is
// kept by the pager (db/tfpager.h, P1-P8).
// So after any crash the records that pass their checksum undo the session.
// A record that fails it ends the part that counts: what follows was never
// synced (P2: its ranges were never overwritten; a power cut may
// keep later unsynced writes and lose earlier ones) and is passed over,
// unless a sound synced record after it says the failing bytes had been
// synced: then the synced part itself is damaged, and nothing is touched.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/tfsession.h"

inline constexpr const char* TF_JOURNAL_NAME = "KORVELAN.JNL";
inline constexpr int TF_JOURNAL_HEADER = 16;
inline constexpr int TF_JOURNAL_RECORD = 16;  // fixed part before the name

enum TfJournalKind : uint8_t {
  TF_JLENGTH = 1,
  TF_JBYTES = 2,
  TF_JCREATED = 3,
  TF_JSYNCED = 4,
  TF_JREPLACED = 5,
};


struct TfJournalRecord {
  TfJournalKind kind = TF_JLENGTH;
  std::string name;
  uint32_t value = 0;          // length (kind 1) or offset (kind 2)
  std::vector<uint8_t> data;   // kind 2
};

// Kind 5 records and what they say.
std::string tfReplaceName(const TfReplace& r);
std::vector<uint8_t> tfReplaceData(const TfReplace& r);
// False when the record is no sound replacement.
bool tfReplaceOf(const TfJournalRecord& rec, TfReplace& r);
// Puts one replacement back (TFSUNDOREPLACE).
bool tfUndoReplace(const TfReplace& r);

// CRC-32 (the IEEE polynomial, as zip and PNG use it), continued from crc.
uint32_t TFCRC32(const void* data, size_t len, uint32_t crc = 0);

// The header of a new journal with the given salt.
std::string tfJournalHeader(uint32_t salt);
// Appends one record to out.
void tfJournalAppend(std::string& out, uint32_t salt, TfJournalKind kind, const std::string& name,
                     uint32_t value, const uint8_t* data, uint32_t len);

enum class TfJournalRead {
  Sound,     // records holds every record (a torn tail left out)
  Empty,     // shorter than a header: nothing was ever synced
  Damaged,   // a bad header, or a bad record before sound ones
};

// Reads a journal's bytes into records.
TfJournalRead tfJournalParse(const std::string& bytes, std::vector<TfJournalRecord>& records);

// Undoes the records in dir: original bytes back, lengths restored, created
// files removed, every file synced. Returns false (TfErr set) when a file
// could not be put back; the journal must then stay. Records that claim
// bytes or lengths no file had when its session began (past its length
// record, or a length beyond both the file and its original bytes) are
// damage: TFE_JOURNAL_DAMAGED, nothing touched. owner: the user the journal
// belongs to. A journal of another user is undone outside the directory
// only in directories that user owns: what its session renamed there, its
// own program could rename; a journal planted by a user who may write the
// data directory must not make a rollback run as root rename or remove
// files anywhere else (TFE_JOURNAL_FOREIGN, nothing touched).
bool tfJournalUndo(const std::string& dir, const std::vector<TfJournalRecord>& records,
                   uid_t owner);
