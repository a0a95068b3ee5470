// The pager: the one way bytes move between the layer and its data files.
// Internal to db/.
//
// Every transfer of the plain-file layer (TFLREAD, TFLWRITE, TFLSEEK,
// TFLCREATE, TFLCLOSE) is a call on the pager; tables and memo files reach
// it only through that layer, and indexes read and write their blocks as
// pages of its cache (readPage, writePages). Outside a session it moves the
// bytes straight to and from the file. Inside one it owns the rollback
// journal (db/tfjournal.h), the pages of the files held back in memory and
// the appends gathered for them, and decides when each reaches its file.
//
// The page cache is the one store of file pages: up to TfIndexCacheBlocks
// pages of 512 bytes, for every file together, keyed by the file's identity.
// It holds the pages of the files moved a block at a time (the indexes; page
// 0, a header, never), so that every handle of a file sees the same page and
// a page written through one is what the others read: as the file holds it,
// or, when changed in a session, as the file will hold it once written. And
// it holds the session's held pages of every file (the set of changed pages
// the journal covers). The clock evicts pages not used since the hand last
// passed; a changed page is written first. A page an index's level works on
// is pinned: never evicted, its bytes never moved (the cache grows past its
// bound rather than fail when only pinned and held pages are left), and
// when the pager lets go of it (rollback, a dropped file) it stays with the
// level until the last unpin. Pages of a file go when its last handle
// closes and no session holds any of them.
//
// Within a session every file written gets a file record, keyed by its
// inode, so that two handles of one file (TFDREOPEN) share what is held.
// Its bytes are seen in 512-byte pages of the file as it was when the
// session first touched it (origLen):
// - a page below origLen that is written for the first time has its original
//   bytes read and queued for the journal, and is then held in the page
//   cache (below), whatever kind of file it belongs to: a held page is never
//   evicted, and when the cache holds nothing else a spill makes room;
// - a held page takes further writes in memory; reads of the file see it;
// - a page whose original is already in the synced journal and that is no
//   longer held (after a spill) is written to the file at once;
// - bytes at or past origLen need no original in the journal: the file's
//   length record went to it before the first of them. They are gathered in
//   the file's run (write-behind): a write that starts inside the run or at
//   its end is laid into it; any other write past origLen first writes the
//   run to the file and starts a new one, so the file receives the same
//   bytes in the same order as by one write each, only in fewer calls. The
//   run is written before the file is read, sought in or closed, before its
//   originals are read for the journal or it is emptied, when it reaches
//   kRunBytes, and before any sync (spill, commit); a rollback drops it, as
//   the journal cuts the file back to origLen anyway. A write that would
//   reach past the process's file-size limit is made at once, so that its
//   failure is the operation's own; a full device is met when the run is
//   written, and the session then fails and rolls back all the same.
//
// Write order, kept here and nowhere else:
// P1. A file's length record is queued before any byte is appended to it,
//     and a created record before the file is created.
// P2. No original byte of a file is overwritten before its original-bytes
//     record has been synced to the disk (spill and commit sync the journal
//     before any held page reaches its file).
// P3. A file's length record is synced before any byte is appended to it,
//     and a created record before the file is created: after a power cut no
//     byte or file of the session is left that the journal does not undo.
// P4. After each sync a synced record is queued with the journal's length
//     then on the disk; it goes out with the next records.
// P5. The journal's first 512 bytes (the header's sector) are synced before
//     any byte after them is written.
// P6. A replacement is recorded (and the journal synced) before the caller
//     links the old file to its backup name and renames the new one over it.
// P7. At commit every file written is synced, and the names of created files
//     with their directory, before the journal is removed: that removal is
//     the commit point.
// P8. A rollback puts original bytes back before a file is cut to its
//     recorded length, and removes the journal only after every restored
//     file is synced (db/tfjournal.cpp).
// P9. Outside a session a page written to the cache reaches the file at
//     once, in the order written, so the file sees the writes the caller
//     made (an index's children before their parents). Inside one a changed
//     page stays in the cache until writeChanged, the commit or eviction
//     writes it, contiguous pages in one transfer: the journal keeps the
//     file as it was, so the order is free and the bytes it ends with the
//     same. A rollback drops them (dropPages).
// P10. A header (page 0 of a file kept in the cache) is written after every
//     changed page of the file (writeHeader): it never names a page the file
//     does not hold yet.
// The failure rule: whatever a caller does with a failed result, the first
// failed read, write, sync, create or close of a file inside a session is
// remembered, and the commit then rolls back and returns that failure. A
// session never stores a change part of which did not reach the disk.
//
// What sits above the pager keeps its own order of writes: an index hands
// its changed nodes to the cache children before parents (db/tfnode.h), a
// session stores the headers of the open files before the commit
// (db/tfsession.cpp).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "os/file.h"

struct TfReplace;

// Page transfers of the cache, counted for the benchmarks.
extern uint64_t TfNodeReads;
extern uint64_t TfNodeWrites;
// Pages the cache holds at most: by default 32 MiB, the whole index of a
// board of a million items; taken only as pages are read.
extern int32_t TfIndexCacheBlocks;

// One pager a process: sessions are one at a time.
class TfPager {
 public:
  // ---- Transfers (the plain-file layer) ---------------------------------------

  // count bytes at `at` into buf, with what the session holds for the file
  // laid over them: the bytes read, short only at the end of the file, or -1
  // with TfErr set.
  int32_t read(int fd, int64_t at, void* buf, int32_t count);
  // count bytes at `at`: count, or -1 with TfErr (a transfer cut short by a
  // full device or the file-size limit fails too). `reached` is set to how
  // far a failed write got outside a session (the file's position is then
  // there), -1 when it is left where it was.
  int32_t write(int fd, int64_t at, const void* buf, int32_t count, int64_t& reached);
  // Writes the appends gathered for the file of fd, before the file is
  // sought in or its end asked. False with TfErr.
  bool flush(int fd);
  // The handle is being closed: what is gathered for it is written first.
  // False with TfErr when that failed; the pager forgets the handle either
  // way.
  bool release(int fd);
  // Before name is created or emptied: in a session its present bytes go to
  // the synced journal, or its creation is recorded. False with TfErr when
  // that cannot be made safe.
  bool beforeCreate(const char* name);
  // Notes a failed transfer of the file layer for the session's commit (the
  // failure rule); nothing outside a session.
  void fail(int16_t err);

  // ---- The page cache -------------------------------------------------------

  // fd is a handle of the file dev/ino (0, 0: not known, shared with none)
  // whose pages the cache is to hold; TFLCLOSE's release takes it off.
  void attach(int fd, uint64_t dev, uint64_t ino);
  // One page, from the cache when held; once the file has been read from
  // often, with its neighbours that the cache does not hold, in one
  // transfer, while there is room for them. False on failure or a short
  // read, TfErr as the read left it.
  bool readPage(int fd, int32_t page, uint8_t* buf);
  // count pages from `page` on (P9). False when they could not be written
  // or, in a session, no room could be made for them.
  bool writePages(int fd, int32_t page, const uint8_t* buf, int count);
  // Writes the file's changed pages in page order. False when one could not
  // be written.
  bool writeChanged(int fd);
  // count bytes of the file's header at its start, after its changed pages
  // (P10). False when either could not be written.
  bool writeHeader(int fd, const uint8_t* buf, int32_t count);
  // Forgets every page of the file, written or not.
  void dropPages(int fd);
  // True when the file has changed pages not written yet.
  bool hasChanged(int fd) const;

  // ---- Pages an index works on in place (db/tfncache.cpp) ------------------

  // Pins a page of fd's file, read when not held: the entry, or -1 when it
  // cannot be read (TfErr as the read left it). A pinned page is never
  // evicted, and its bytes (pinnedBytes) stay where they are; the cache
  // grows past its bound when nothing else can go.
  int32_t pin(int fd, int32_t page);
  uint8_t* pinnedBytes(int32_t e) { return bytesOf(e); }
  // Takes one pin off. drop: the bytes were changed in place and given up,
  // so the page goes (read again from the file when next needed).
  void unpin(int32_t e, bool drop);
  // True when the page's bytes are not the file's alone (changed or held in
  // the session): a change made to it in place needs an image to undo it.
  bool undoNeeded(int32_t e) const;
  // Puts back the bytes of a page whose change in place was given up.
  void restore(int32_t e, const uint8_t* bytes);

  // ---- Sessions (db/tfsession.cpp) -------------------------------------------

  // The number of the open session (they count from 1 since start), 0 when
  // none is open: what a slot learned within one session holds only while
  // the number stays the same.
  uint64_t session() const { return open_ ? count_ : 0; }
  // True when a transfer failed in the open session.
  bool failed() const { return open_ && s_.failure != 0; }
  // Opens a session on the files of dir, whose lock the caller holds. False
  // with TfErr TFE_SESSION_LOCKFILE when the directory cannot be opened.
  bool begin(const std::string& dir);
  // Writes everything held, syncs and removes the journal (P7). Committed:
  // the change stands. RolledBack: a failure (TfErr) made it roll back.
  // Failed: the journal could not be removed (TfErr); nothing was undone.
  enum class Commit { Committed, RolledBack, Failed };
  Commit commit(bool headersStored);
  // Drops the session's changes and puts the files back (TfErr kept).
  void rollback();
  // Records a set of replacements (P6). False with TfErr.
  bool replaces(const TfReplace* set, size_t count);

  // Rolls back the journal a dead process left in dir, the lock held. 0 when
  // there was none or it was undone and removed; -1 with TfErr, nothing
  // touched, when it is unreadable or damaged, or kept when a file could not
  // be put back. logIt: a line in database.err.
  static int16_t recover(const std::string& dir, bool logIt);

 private:
  struct CacheFile;
  struct File {
    std::string name;  // plain name within the data directory
    os::Fd fd;         // the session's own handle, kept to the end
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t origLen = 0;
    std::unordered_set<uint32_t> journaled;  // pages whose originals are journaled
    std::set<uint32_t> held;                 // pages in the cache not yet in the file
    CacheFile* pages = nullptr;              // the file in the cache
    bool written = false;                           // to be synced at commit
    int64_t runAt = 0;                              // where the run starts
    std::vector<uint8_t> run;                       // appends not yet in the file
    bool lengthSynced = false;                      // its length record is on the disk
  };
  struct FdEntry {
    uint64_t gen = 0;
    File* file = nullptr;
  };
  struct State {
    std::string dir;
    os::Fd dirFd;
    dev_t dirDev = 0;
    ino_t dirIno = 0;
    os::Fd journal;
    bool journalSynced = false;
    uint32_t salt = 0;
    std::string pending;        // journal bytes not yet written
    uint64_t journalLen = 0;    // journal bytes written
    bool headerSynced = false;  // the journal's first sector is on the disk
    bool created = false;  // a file was created: its name is synced before the commit point
    bool unsynced = false;  // original-byte records written or queued since the last sync
    std::vector<std::unique_ptr<File>> files;
    std::vector<FdEntry> byFd;
    uint64_t gen = 1;
    size_t heldBytes = 0;
    int64_t sizeLimit = INT64_MAX;  // RLIMIT_FSIZE at begin
    int16_t failure = 0;  // the first failed file operation, 0 while none
  };

  bool noteFailure(int16_t err);
  std::string nameInDir(const char* path) const;
  bool writePending();
  bool syncJournal();
  bool lengthOnDisk(File& f);
  bool flushRun(File& f);
  bool flushRuns();
  bool appendToRun(File& f, int64_t at, const uint8_t* p, size_t n);
  bool spill();
  File* findFile(const struct stat& st);
  File* addFile(int fd, const struct stat& st, const char* path);
  File* fileFor(int fd, bool forWrite);
  int32_t holdPage(File& f, uint32_t page);
  CacheFile* cacheFileFor(uint64_t dev, uint64_t ino);
  void dropIfUnused(CacheFile* f);
  void unhold(File& f, bool written);
  bool writeInSession(int fd, int64_t at, const void* buf, int32_t count);
  void overlay(int fd, int64_t at, void* buf, int32_t got);
  void finish();

  struct CacheFile {
    uint64_t dev = 0, ino = 0;
    std::vector<int> fds;        // its open handles: pages are written through the first
    std::vector<int32_t> where;  // by page: entry + 1, 0 when not held
    int32_t changed = 0;         // pages changed that the pager has not been given yet
    bool inSession = false;      // a file of the open session: kept while it lasts
    int32_t reads = 0;           // pages read from the file since it was opened
  };
  struct Pages {
    std::vector<std::unique_ptr<CacheFile>> files;
    std::vector<CacheFile*> byFd;
    std::vector<int32_t> pageOf;     // by entry: the page it holds
    std::vector<CacheFile*> fileOf;  // by entry: whose, null when unused
    // by entry: 1 changed, 2 used since the hand passed, 4 held by the
    // session (its original journaled, its bytes not in the file yet), 8 a
    // whole page as the file holds it (a held page of a table or memo file
    // is only its bytes below the original end)
    std::vector<uint8_t> bits;
    std::vector<uint16_t> heldLen;   // by entry: bytes of a held page below the original end
    std::vector<uint16_t> pins;      // by entry: levels of indexes working on it
    // by entry, 64 to a chunk: 512 bytes as the file holds them; chunks are
    // never moved, so that a pinned page keeps its address
    std::vector<std::unique_ptr<uint8_t[]>> chunks;
    std::vector<int32_t> unused;     // entries to take before growing
    int32_t hand = 0;                // next entry the clock looks at
  };
  CacheFile* cacheFileOf(int fd) const;
  static int32_t entryOf(const CacheFile& f, int32_t page);
  uint8_t* bytesOf(int32_t e);
  void forget(int32_t e);
  void detach(int fd);
  bool writeRun(CacheFile& f, int32_t first);
  int32_t grow();
  int32_t place(CacheFile& f, int32_t page);
  void copyInto(int32_t e, const uint8_t* from);

  Pages c_;
  bool open_ = false;
  uint64_t count_ = 0;  // sessions begun
  State s_;
};

TfPager& tfPager();
