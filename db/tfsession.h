// Sessions: one operation's changes to the data files of a directory reach
// the files all or none, whatever moment the process dies.
//
// A session holds an exclusive lock on the directory's data files (a kernel
// lock on KORVELAN.LCK, so a dead holder releases it) and keeps a rollback
// journal beside them (db/tfjournal.h). While it is open, the pager
// (db/tfpager.h) holds back in memory every write of the layer's plain-file
// operations to a file that existed when the session first touched it, its
// original bytes going to the journal; appends are gathered and go to the
// file soon after, the journal holding its original length.
// TFSCOMMIT brings the headers of every open table, memo file and index up to
// date, syncs the journal, writes the held-back bytes, syncs the data files
// and removes the journal: one set of syncs per session.
//
// A journal left by a process that died is rolled back by the next TFSBEGIN
// or TFSRECOVER, with one line in database.err. A journal that cannot be read
// or is damaged in its synced part stops both before any data file is touched.
//
// Writes made outside a session go to the files directly, as the layer
// always did; the programs make every change inside one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "os/file.h"

// How long TFSBEGIN waits for another program's session to end, in ms.
extern int TfLockWaitMs;

// Begins a session on the data files of dir ("." for the current directory):
// takes the lock, waiting up to TfLockWaitMs, rolls back a journal left
// behind, and brings the state of the tables, memo files and indexes already
// open up to date when another program has changed their files since.
// 0, or -1 with TfErr: TFE_SESSION_BUSY when the lock stayed taken, or the
// code of the lock file or journal that failed (nothing touched then).
int16_t TFSBEGIN(const char* dir);

// Ends the session, storing its changes. 0, or -1 with TfErr; after a
// failure the session's changes are rolled back as far as the disk allows
// (the journal stays when even that failed, for the next begin to finish).
// whileLocked runs once the changes stand and before the lock goes, so that
// what it records of the files (a summary of a table) is of them as stored
// here and not as another program changed them since.
int16_t TFSCOMMIT(const std::function<void()>& whileLocked = {});

// Ends the session, dropping its changes: the files are put back as they
// were at TFSBEGIN, and the open tables, memo files and indexes forget what
// they had not stored (their headers are not written at close). Their
// in-memory state may be behind the files afterwards: close them.
void TFSROLLBACK();

// True between TFSBEGIN and TFSCOMMIT/TFSROLLBACK.
bool TFSACTIVE();

// Files outside the data directory that this session puts in place as one
// set with its changes (db/tfjournal.h, TfReplace): recorded in the journal,
// which is synced before this returns, so that the caller may then link the
// old files to their backup names and rename the new ones into place. Killed
// before the commit, the next TFSBEGIN or TFSRECOVER puts the old files back
// with the rest; after it, the backups are the caller's to remove. 0, or -1
// with TfErr (the caller then renames nothing).
// One file of a set put in place together with a session's changes (the
// bulletins of an export): `temp` renamed over `name` in `dir`, the file
// there before first linked to `backup`. A name only removed has no temp.
struct TfReplace {
  std::string dir;     // absolute
  std::string name, temp, backup;
  bool hadOld = false;
  uint64_t newDev = 0, newIno = 0, oldDev = 0, oldIno = 0;
};
int16_t TFSREPLACES(const TfReplace* set, size_t count);

// Puts one replacement back at once, as a rollback would: the backup under
// the name again, or the new file removed from a name that held none. Only
// names that still hold the recorded inodes are touched; done twice, it does
// nothing more. False when a rename or removal failed.
bool TFSUNDOREPLACE(const TfReplace& r);

// True when a read, write, sync, create or close of a file failed inside the
// open session: TFSCOMMIT will roll it back and fail with that error, so
// nothing derived from the session's reads should be published meanwhile.
bool TFSFAILED();

// Outside a session: rolls back a journal left in dir by a process that died
// (taking the lock for the time it takes; a journal whose lock is held
// belongs to a live session and is left alone). 0 when there was none, it
// was rolled back or it is live; -1 with TfErr when it cannot be read, is
// damaged, or a file could not be put back. Inside a session: 0.
int16_t TFSRECOVER(const char* dir);

// Syncs made by sessions since start (journal, data files, directory): the
// benchmarks report them. Setting TfSyncOff makes the syncs no-ops, for
// measuring what they cost; never set by the programs.
inline uint64_t& TfSyncs = os::Syncs;
inline bool& TfSyncOff = os::SyncOff;
