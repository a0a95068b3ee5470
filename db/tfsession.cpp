// Sessions: the lock, the held-back writes, the journal, commit and rollback.
// Journal layout and the invariants kept here: db/tfjournal.h.
//
// Within a session every file the layer writes gets a SessFile, keyed by its
// inode, so that two handles of one file (TFDREOPEN) share what is held back.
// Its bytes are seen in 512-byte pages of the file as it was when the session
// first touched it (origLen):
// - a page below origLen that is written for the first time has its original
//   bytes read and queued for the journal, and is then held in memory;
// - a held page takes further writes in memory; reads of the file see it;
// - a page whose original is already in the synced journal and that is no
//   longer held (after a spill) is written to the file at once;
// - bytes at or past origLen need no original in the journal: the file's
//   length record went to it before the first of them. They are gathered in
//   the file's run (write-behind): a write that starts inside the run or at
//   its end is laid into it; any other write past origLen first writes the
//   run to the file and starts a new one, so the file receives the same
//   bytes in the same order as by one write each, only in fewer calls. The
//   run is written before the file is read, sought in or closed (TFL layer),
//   before its originals are read for the journal or it is emptied, when it
//   reaches kRunBytes, and before any sync (spill, commit); a rollback drops
//   it, as the journal cuts the file back to origLen anyway. A write that
//   would reach past the process's file-size limit is made at once, so that
//   its failure is the operation's own; a full device is met when the run
//   is written, and the session then fails and rolls back all the same.
// Spill (when the held pages grow large) and commit sync the journal before
// any held page reaches its file.
#include "db/tfsession.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/tferr.h"
#include "db/tferrlog.h"
#include "db/tfile.h"
#include "db/tfjournal.h"
#include "db/tflkind.h"
#include "db/tflock.h"
#include "db/tfslotsync.h"
#include "db/tfsys.h"

bool TfSessionOpen = false;
uint64_t TfSessionCount = 0;
int TfLockWaitMs = 5000;
uint64_t TfSyncs = 0;
bool TfSyncOff = false;

namespace {

constexpr int64_t kPage = 512;
constexpr size_t kSpillBytes = size_t{64} << 20;
constexpr size_t kRunBytes = size_t{64} << 10;

struct SessFile {
  std::string name;  // plain name within the data directory
  int fd = -1;       // the session's own handle, kept to the end
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t origLen = 0;
  std::unordered_set<uint32_t> journaled;              // pages whose originals are journaled
  std::map<uint32_t, std::vector<uint8_t>> held;       // pages not yet in the file
  bool written = false;                                // to be synced at commit
  int64_t runAt = 0;                                   // where the run starts
  std::vector<uint8_t> run;                            // appends not yet in the file
  bool lengthSynced = false;                           // its length record is on the disk
};

struct FdEntry {
  uint64_t gen = 0;
  SessFile* file = nullptr;
};

struct Session {
  std::string dir;
  int lockFd = -1;
  int dirFd = -1;
  dev_t dirDev = 0;
  ino_t dirIno = 0;
  int journalFd = -1;
  bool journalSynced = false;
  uint32_t salt = 0;
  std::string pending;  // journal bytes not yet written
  uint64_t journalLen = 0;  // journal bytes written
  bool headerSynced = false;  // the journal's first sector is on the disk
  bool created = false;     // a file was created: its name is synced before the commit point
  bool unsynced = false;  // original-byte records written or queued since the last sync
  std::vector<std::unique_ptr<SessFile>> files;
  std::vector<FdEntry> byFd;
  uint64_t gen = 1;
  size_t heldBytes = 0;
  int64_t sizeLimit = INT64_MAX;  // RLIMIT_FSIZE at begin
  int16_t failure = 0;  // the first failed file operation (see below), 0 while none
};

Session S;

// ---- The failure rule --------------------------------------------------------
// Whatever a caller does with a failed result, the session remembers the
// first failed read, write, sync, create or close of a file made inside it;
// its commit then rolls back and returns that failure. A session never
// stores a change part of which did not reach the disk. Every failure of
// this file's own writes and syncs goes through fail() as well.
bool fail(int16_t err) {
  if (S.failure == 0) S.failure = err != 0 ? err : TFE_LWRITE;
  TfErr = err;
  return false;
}

std::string inDir(const std::string& dir, const char* name) {
  return dir.empty() || dir == "." ? std::string(name) : dir + "/" + name;
}

bool syncFd(int fd) {
  ++TfSyncs;
  if (TfSyncOff) return true;
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool syncDir(int fd) {
  ++TfSyncs;
  if (TfSyncOff || fd < 0) return true;
  // Some file systems cannot sync a directory; the entry is then as safe as
  // they make it.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

bool writeAll(int fd, const void* buf, size_t len, int64_t at) {
  const auto* p = static_cast<const char*>(buf);
  while (len > 0) {
    ++TfSysCalls;
    ssize_t n = at < 0 ? ::write(fd, p, len) : ::pwrite(fd, p, len, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
    if (at >= 0) at += n;
  }
  return true;
}

bool readAll(int fd, void* buf, size_t len, int64_t at) {
  auto* p = static_cast<char*>(buf);
  while (len > 0) {
    ++TfSysCalls;
    ssize_t n = ::pread(fd, p, len, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

// The plain name of a file of the data directory, or "" for a file elsewhere.
std::string nameInDir(const char* path) {
  std::string p = path ? path : "";
  const size_t slash = p.rfind('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string dir = slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
  struct stat st {};
  if (base.empty() || ::stat(dir.c_str(), &st) != 0) return "";
  if (st.st_dev != S.dirDev || st.st_ino != S.dirIno) return "";
  return base;
}

bool writePending() {
  if (S.journalFd < 0) {
    const std::string path = inDir(S.dir, TF_JOURNAL_NAME);
    do {
      S.journalFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (S.journalFd < 0 && errno == EINTR);
    if (S.journalFd < 0) {
      fail(TFE_JOURNAL_WRITE);
      return false;
    }
    S.pending.insert(0, tfJournalHeader(S.salt));
  }
  if (S.pending.empty()) return true;
  // The journal's first sector, which holds the header, reaches the disk
  // before any sector after it can: a power cut may write sectors back in
  // any order, and records without their header could not be told from
  // damage.
  size_t from = 0;
  if (!S.headerSynced && S.journalLen + S.pending.size() > static_cast<uint64_t>(kPage)) {
    const size_t first = S.journalLen < static_cast<uint64_t>(kPage)
                             ? static_cast<size_t>(static_cast<uint64_t>(kPage) - S.journalLen)
                             : 0;
    if (first > 0 && !writeAll(S.journalFd, S.pending.data(), first, -1)) {
      fail(TFE_JOURNAL_WRITE);
      return false;
    }
    S.journalLen += first;
    from = first;
    if (!syncFd(S.journalFd)) {
      fail(TFE_JOURNAL_SYNC);
      return false;
    }
    S.headerSynced = true;
  }
  if (!writeAll(S.journalFd, S.pending.data() + from, S.pending.size() - from, -1)) {
    fail(TFE_JOURNAL_WRITE);
    return false;
  }
  S.journalLen += S.pending.size() - from;
  S.pending.clear();
  return true;
}

bool syncJournal() {
  if (!writePending()) return false;
  if (!S.unsynced) {
    for (auto& f : S.files) f->lengthSynced = true;
    return true;
  }
  if (!syncFd(S.journalFd)) {
    fail(TFE_JOURNAL_SYNC);
    return false;
  }
  // The first time, the journal's name too must be on the disk before any
  // original byte is overwritten.
  if (!S.journalSynced && !syncDir(S.dirFd)) {
    fail(TFE_JOURNAL_SYNC);
    return false;
  }
  S.journalSynced = true;
  S.headerSynced = true;
  S.unsynced = false;
  for (auto& f : S.files) f->lengthSynced = true;
  // What is on the disk now, for a rollback to tell damage there from a
  // tail a power cut tore (db/tfjournal.h).
  tfJournalAppend(S.pending, S.salt, TF_JSYNCED, TF_JOURNAL_NAME,
                  static_cast<uint32_t>(std::min<uint64_t>(S.journalLen, UINT32_MAX)), nullptr, 0);
  return true;
}

// Before the first byte is appended to a file: its length record on the
// disk, so that a power cut leaves no appended byte the rollback would not
// cut away.
bool lengthOnDisk(SessFile& f) { return f.lengthSynced || syncJournal(); }

// Writes the file's run, the appends gathered for it.
bool flushRun(SessFile& f) {
  if (f.run.empty()) return true;
  if (!lengthOnDisk(f)) return false;
  const bool ok = writeAll(f.fd, f.run.data(), f.run.size(), f.runAt);
  f.run.clear();
  if (!ok) fail(TFE_LWRITE);
  return ok;
}

bool flushRuns() {
  for (auto& f : S.files)
    if (!flushRun(*f)) return false;
  return true;
}

// Takes bytes at `at`, at or past the file's original end, into its run.
bool appendToRun(SessFile& f, int64_t at, const uint8_t* p, size_t n) {
  const auto runEnd = f.runAt + static_cast<int64_t>(f.run.size());
  if (f.run.empty() || at < f.runAt || at > runEnd) {
    if (!flushRun(f)) return false;
    f.runAt = at;
  }
  const auto off = static_cast<size_t>(at - f.runAt);
  if (off + n > f.run.size()) f.run.resize(off + n);
  std::copy_n(p, n, f.run.data() + off);
  f.written = true;
  return f.run.size() < kRunBytes || flushRun(f);
}

// Writes every run and every held page to its file, after syncing the
// pages' originals.
bool spill() {
  if (!flushRuns()) return false;
  if (S.heldBytes == 0) return true;
  if (!syncJournal()) return false;
  for (auto& f : S.files) {
    for (auto& [page, bytes] : f->held) {
      if (!writeAll(f->fd, bytes.data(), bytes.size(), static_cast<int64_t>(page) * kPage)) {
        fail(TFE_LWRITE);
        return false;
      }
      f->written = true;
    }
    f->held.clear();
  }
  S.heldBytes = 0;
  return true;
}

SessFile* findFile(const struct stat& st) {
  for (auto& f : S.files)
    if (f->dev == st.st_dev && f->ino == st.st_ino) return f.get();
  return nullptr;
}

// Takes a file into the session: its own handle, and its length in the
// journal before anything is appended to it.
SessFile* addFile(int fd, const struct stat& st, const char* path) {
  std::string name = nameInDir(path);
  if (name.empty()) {
    fail(TFE_SESSION_STATE);  // only the data directory's files take part
    return nullptr;
  }
  auto f = std::make_unique<SessFile>();
  f->name = name;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->origLen = st.st_size;
  f->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (f->fd < 0) {
    fail(TFE_JOURNAL_WRITE);
    return nullptr;
  }
  if (f->origLen > UINT32_MAX) f->origLen = UINT32_MAX;
  tfJournalAppend(S.pending, S.salt, TF_JLENGTH, f->name, static_cast<uint32_t>(f->origLen),
                  nullptr, 0);
  S.unsynced = true;
  if (!writePending()) {
    ::close(f->fd);
    return nullptr;
  }
  S.files.push_back(std::move(f));
  ++S.gen;  // handles cached as outside the session may now be inside
  return S.files.back().get();
}

SessFile* fileFor(int fd, bool forWrite) {
  if (fd < 0) return nullptr;
  const auto at = static_cast<size_t>(fd);
  if (at < S.byFd.size() && S.byFd[at].gen == S.gen) {
    if (S.byFd[at].file || !forWrite) return S.byFd[at].file;
  }
  struct stat st {};
  ++TfSysCalls;
  if (::fstat(fd, &st) != 0) {
    if (forWrite) fail(TFE_LWRITE);
    return nullptr;
  }
  SessFile* f = findFile(st);
  if (!f && forWrite) f = addFile(fd, st, TFLNAMEGET(fd));
  if (!f && forWrite) return nullptr;
  if (at >= S.byFd.size()) S.byFd.resize(at + 16);
  S.byFd[at] = {S.gen, f};
  return f;
}

// Queues a page's original bytes for the journal and holds it.
std::vector<uint8_t>* holdPage(SessFile& f, uint32_t page) {
  if (!flushRun(f)) return nullptr;
  const int64_t start = static_cast<int64_t>(page) * kPage;
  const int64_t len = std::min(kPage, f.origLen - start);
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  if (!readAll(f.fd, bytes.data(), bytes.size(), start)) {
    fail(TFE_SESSION_ORIGINAL);
    return nullptr;
  }
  tfJournalAppend(S.pending, S.salt, TF_JBYTES, f.name, static_cast<uint32_t>(start), bytes.data(),
                  static_cast<uint32_t>(bytes.size()));
  S.unsynced = true;
  f.journaled.insert(page);
  S.heldBytes += bytes.size();
  return &(f.held[page] = std::move(bytes));
}

void closeFiles() {
  for (auto& f : S.files)
    if (f->fd >= 0) ::close(f->fd);
  S.files.clear();
  S.byFd.clear();
  ++S.gen;
  S.heldBytes = 0;
  S.pending.clear();
}

void finish() {
  closeFiles();
  if (S.journalFd >= 0) ::close(S.journalFd);
  S.journalFd = -1;
  if (S.dirFd >= 0) ::close(S.dirFd);
  S.dirFd = -1;
  tfLockRelease(S.lockFd);
  S.lockFd = -1;
  TfSessionOpen = false;
}

// owner: the user the file belongs to (unchanged when it cannot be told).
bool readFile(const std::string& path, std::string& out, bool& missing, uid_t* owner = nullptr) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | TF_OPEN_NOWAIT);
  if (fd < 0) {
    missing = errno == ENOENT;
    return missing;
  }
  if (!TFLREGULAR(fd, path.c_str())) {
    ::close(fd);
    return false;
  }
  struct stat st {};
  if (owner && ::fstat(fd, &st) == 0) *owner = st.st_uid;
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

int openDir(const std::string& dir) {
  return ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Undoes the journal of dir, the lock held. 0 when there was none or it was
// undone and removed; -1 with TfErr, nothing touched, when it is unreadable
// or damaged, or the journal kept when a file could not be put back.
int16_t undoJournal(const std::string& dir, bool logIt) {
  const std::string path = inDir(dir, TF_JOURNAL_NAME);
  std::string bytes;
  bool missing = false;
  uid_t owner = ::geteuid();
  if (!readFile(path, bytes, missing, &owner)) {
    if (TfErr != TFE_LKIND) TfErr = TFE_JOURNAL_READ;
    return -1;
  }
  if (missing) return 0;
  std::vector<TfJournalRecord> records;
  switch (tfJournalParse(bytes, records)) {
    case TfJournalRead::Damaged: TfErr = TFE_JOURNAL_DAMAGED; return -1;
    case TfJournalRead::Empty: records.clear(); break;
    case TfJournalRead::Sound: break;
  }
  if (!tfJournalUndo(dir, records, owner)) return -1;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    TfErr = TFE_JOURNAL_UNDO;
    return -1;
  }
  int dfd = openDir(dir);
  syncDir(dfd);
  if (dfd >= 0) ::close(dfd);
  if (logIt) TFLOGERROR("Unfinished change rolled back from KORVELAN.JNL", TFE_JOURNAL_ROLLEDBACK);
  return 0;
}

// Drops the session's changes and ends it.
void rollbackNow() {
  const int16_t err = TfErr;
  // Queued records describe pages that never reached their files.
  S.pending.clear();
  for (auto& f : S.files) {
    f->held.clear();
    f->run.clear();
  }
  if (S.journalFd >= 0) {
    ::close(S.journalFd);
    S.journalFd = -1;
    undoJournal(S.dir, false);
  }
  finish();
  tfReloadAllSlots();
  TfErr = err;
}

}  // namespace

int32_t tfSessionWrite(int fd, int64_t at, const void* buf, int32_t count) {
  SessFile* f = fileFor(fd, true);
  if (!f) return -1;
  const auto* p = static_cast<const uint8_t*>(buf);
  const int64_t end = at + count;
  const int64_t low = std::min(end, f->origLen);
  for (int64_t pos = at; pos < low;) {
    const auto page = static_cast<uint32_t>(pos / kPage);
    const int64_t pageStart = static_cast<int64_t>(page) * kPage;
    const int64_t n = std::min(low, std::min(pageStart + kPage, f->origLen)) - pos;
    auto it = f->held.find(page);
    if (it != f->held.end()) {
      std::copy_n(p + (pos - at), n, it->second.data() + (pos - pageStart));
    } else if (f->journaled.count(page)) {
      if (!writeAll(f->fd, p + (pos - at), static_cast<size_t>(n), pos)) {
        fail(TFE_LWRITE);
        return -1;
      }
      f->written = true;
    } else {
      std::vector<uint8_t>* held = holdPage(*f, page);
      if (!held) return -1;
      std::copy_n(p + (pos - at), n, held->data() + (pos - pageStart));
    }
    pos += n;
  }
  const int64_t appendFrom = std::max(at, f->origLen);
  int32_t done = static_cast<int32_t>(std::max<int64_t>(0, low - at));
  if (end > appendFrom) {
    const uint8_t* q = p + (appendFrom - at);
    if (end <= S.sizeLimit) {
      if (!appendToRun(*f, appendFrom, q, static_cast<size_t>(end - appendFrom))) return -1;
      done += static_cast<int32_t>(end - appendFrom);
    } else {
      // Past the process's file-size limit the write fails: it is made now,
      // so that the operation making it is the one that fails.
      if (!flushRun(*f) || !lengthOnDisk(*f)) return -1;
      int64_t left = end - appendFrom;
      int64_t pos = appendFrom;
      f->written = true;
      while (left > 0) {
        ++TfSysCalls;
        ssize_t n = ::pwrite(f->fd, q, static_cast<size_t>(left), pos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          fail(TFE_LWRITE);
          return -1;
        }
        if (n == 0) break;  // the device is full
        q += n;
        pos += n;
        left -= n;
        done += static_cast<int32_t>(n);
      }
    }
  }
  if (S.heldBytes > kSpillBytes && !spill()) return -1;
  return done;
}

void tfSessionOverlay(int fd, int64_t at, void* buf, int32_t got) {
  SessFile* f = fileFor(fd, false);
  if (!f || f->held.empty()) return;
  auto* out = static_cast<uint8_t*>(buf);
  const int64_t end = at + got;
  for (auto it = f->held.lower_bound(static_cast<uint32_t>(at / kPage)); it != f->held.end(); ++it) {
    const int64_t pageStart = static_cast<int64_t>(it->first) * kPage;
    if (pageStart >= end) break;
    const int64_t from = std::max(at, pageStart);
    const int64_t to = std::min(end, pageStart + static_cast<int64_t>(it->second.size()));
    if (from < to)
      std::copy(it->second.data() + (from - pageStart), it->second.data() + (to - pageStart),
                out + (from - at));
  }
}

bool tfSessionBeforeCreate(const char* name) {
  struct stat st {};
  if (::stat(name, &st) != 0) {
    if (errno != ENOENT) return true;  // the create itself will fail and say so
    const std::string base = nameInDir(name);
    if (base.empty()) {
      fail(TFE_SESSION_STATE);
      return false;
    }
    tfJournalAppend(S.pending, S.salt, TF_JCREATED, base, 0, nullptr, 0);
    // On the disk before the file is: a power cut leaves no file the
    // rollback would not remove.
    S.unsynced = true;
    S.created = true;
    return syncJournal();
  }
  if (!S_ISREG(st.st_mode)) {
    TFLREFUSE(name, st.st_mode);  // never taken into the journal
    return false;
  }
  // An existing file is about to be emptied: all of its bytes go to the
  // synced journal first.
  SessFile* f = findFile(st);
  if (f && !flushRun(*f)) return false;
  if (!f) {
    int fd = ::open(name, O_RDWR | O_CLOEXEC);  // the session writes through its copy
    if (fd < 0) return true;
    f = addFile(fd, st, name);
    ::close(fd);
    if (!f) return false;
  }
  for (int64_t start = 0; start < f->origLen; start += kPage) {
    const auto page = static_cast<uint32_t>(start / kPage);
    if (!f->journaled.count(page) && !holdPage(*f, page)) return false;
  }
  if (!spill()) return false;
  return syncJournal();
}

void tfSessionFail(int16_t err) {
  if (TfSessionOpen) fail(err);
}

bool tfSessionFlush(int fd) {
  SessFile* f = fileFor(fd, false);
  return !f || flushRun(*f);
}

void tfSessionForget(int fd) {
  if (fd >= 0 && static_cast<size_t>(fd) < S.byFd.size()) S.byFd[static_cast<size_t>(fd)] = {};
}

int16_t TFSBEGIN(const char* dir) {
  if (TfSessionOpen) {
    TfErr = TFE_SESSION_STATE;
    return -1;
  }
  const std::string d = dir && *dir ? dir : ".";
  const int lock = tfLockTake(d, TfLockWaitMs);
  if (lock < 0) return -1;
  if (undoJournal(d, true) != 0) {
    tfLockRelease(lock);
    return -1;
  }
  S = Session{};
  ++TfSessionCount;
  S.dir = d;
  S.lockFd = lock;
  S.dirFd = openDir(d);
  struct stat st {};
  if (S.dirFd < 0 || ::fstat(S.dirFd, &st) != 0) {
    finish();
    TfErr = TFE_SESSION_LOCKFILE;
    return -1;
  }
  S.dirDev = st.st_dev;
  S.dirIno = st.st_ino;
  rlimit lim{};
  if (::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
      lim.rlim_cur < static_cast<rlim_t>(INT64_MAX))
    S.sizeLimit = static_cast<int64_t>(lim.rlim_cur);
  S.salt = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint32_t>(::getpid()) * 2654435761u;
  tfReloadChangedSlots();
  TfSessionOpen = true;
  return 0;
}

int16_t TFSCOMMIT() {
  if (!TfSessionOpen) {
    TfErr = TFE_SESSION_STATE;
    return -1;
  }
  // Headers and held-back bytes go out first: their failures count too.
  const bool stored = tfStoreSlots() == 0 && spill();
  if (!stored || S.failure != 0) {
    if (S.failure != 0) TfErr = S.failure;
    rollbackNow();
    return -1;
  }
  if (S.journalFd >= 0) {
    for (auto& f : S.files) {
      if (f->written && !syncFd(f->fd)) {
        fail(TFE_SESSION_SYNC);
        rollbackNow();
        return -1;
      }
    }
    // Names of files the session created reach the disk before the
    // journal's removal can.
    if (S.created && !syncDir(S.dirFd)) {
      fail(TFE_SESSION_SYNC);
      rollbackNow();
      return -1;
    }
    // The commit point: with the journal gone the change stands.
    ::close(S.journalFd);
    S.journalFd = -1;
    if (::unlink(inDir(S.dir, TF_JOURNAL_NAME).c_str()) != 0 && errno != ENOENT) {
      TfErr = TFE_JOURNAL_WRITE;
      finish();
      return -1;
    }
    // The change stands for every program now; only a power cut before the
    // directory reaches the disk could still bring the journal back and
    // the change be rolled back. Said in database.err, not undone.
    if (!syncDir(S.dirFd))
      TFLOGERROR("KORVELAN.JNL removed, the directory not synced: a power cut may undo the change",
                 TFE_SESSION_SYNC);
  }
  finish();
  tfNoteSlotsSeen();
  return 0;
}

void TFSROLLBACK() {
  if (TfSessionOpen) rollbackNow();
}

bool TFSACTIVE() { return TfSessionOpen; }

bool TFSUNDOREPLACE(const TfReplace& r) { return tfUndoReplace(r); }

int16_t TFSREPLACES(const TfReplace* set, size_t count) {
  if (!TfSessionOpen) {
    TfErr = TFE_SESSION_STATE;
    return -1;
  }
  for (size_t i = 0; i < count; ++i) {
    const std::vector<uint8_t> data = tfReplaceData(set[i]);
    tfJournalAppend(S.pending, S.salt, TF_JREPLACED, tfReplaceName(set[i]),
                    set[i].hadOld ? 1 : 0, data.data(), static_cast<uint32_t>(data.size()));
  }
  S.unsynced = true;
  // Records left unsynced by a failure name files never moved: an undo
  // passes them over.
  return syncJournal() ? 0 : -1;
}

bool TFSFAILED() { return TfSessionOpen && S.failure != 0; }

int16_t TFSRECOVER(const char* dir) {
  if (TfSessionOpen) return 0;
  const std::string d = dir && *dir ? dir : ".";
  struct stat st {};
  if (::lstat(inDir(d, TF_JOURNAL_NAME).c_str(), &st) != 0 && errno == ENOENT) return 0;
  // A journal whose lock is held belongs to a session still running.
  const int lock = tfLockTake(d, 0);
  if (lock < 0) return TfErr == TFE_SESSION_BUSY ? 0 : -1;
  const int16_t rc = undoJournal(d, true);
  tfLockRelease(lock);
  return rc;
}
