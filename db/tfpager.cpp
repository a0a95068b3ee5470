// The pager: transfers, the held pages and runs of a session, its journal,
// commit and rollback. Rules and write order: db/tfpager.h; journal layout:
// db/tfjournal.h.
#include "db/tfpager.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "db/tferr.h"
#include "db/tferrlog.h"
#include "db/tfile.h"
#include "db/tfjournal.h"
#include "db/tflkind.h"
#include "db/tfsys.h"
#include "os/file.h"

TfPager& tfPager() {
  static TfPager pager;
  return pager;
}

namespace {

constexpr int64_t kPage = 512;
constexpr size_t kSpillBytes = size_t{64} << 20;
constexpr size_t kRunBytes = size_t{64} << 10;

std::string inDir(const std::string& dir, const char* name) {
  return dir.empty() || dir == "." ? std::string(name) : dir + "/" + name;
}

// A directory that could not be opened is not synced.
bool syncDir(const os::Fd& dir) { return !dir || os::syncDir(dir.get()); }

// All of len bytes at `at`, or at the file offset when `at` is -1. A
// transfer cut short counts as failed: the kernel tells a full device or a
// file-size limit by an error on the call after the bytes that fit.
bool writeAll(int fd, const void* buf, size_t len, int64_t at) {
  const ssize_t n = at < 0 ? os::writeAll(fd, buf, len) : os::writeAt(fd, at, buf, len);
  return n == static_cast<ssize_t>(len);
}

bool readAll(int fd, void* buf, size_t len, int64_t at) {
  return os::readAt(fd, at, buf, len) == static_cast<ssize_t>(len);
}

// owner: the user the file belongs to (unchanged when it cannot be told).
bool readFile(const std::string& path, std::string& out, bool& missing, uid_t* owner = nullptr) {
  missing = false;
  const os::Fd fd = os::open(path.c_str(), O_RDONLY | TF_OPEN_NOWAIT);
  if (!fd) {
    missing = errno == ENOENT;
    return missing;
  }
  if (!TFLREGULAR(fd.get(), path.c_str())) return false;
  struct stat st {};
  if (owner && os::stat(fd.get(), st) == 0) *owner = st.st_uid;
  return os::readToEnd(fd.get(), out, out.max_size());
}

os::Fd openDir(const std::string& dir) {
  return os::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
}

}  // namespace

// ---- The failure rule ----------------------------------------------------------
// Every failure of the pager's own writes and syncs in a session goes
// through here as well.
bool TfPager::noteFailure(int16_t err) {
  if (s_.failure == 0) s_.failure = err != 0 ? err : TFE_LWRITE;
  TfErr = err;
  return false;
}

void TfPager::fail(int16_t err) {
  if (open_) noteFailure(err);
}

// The plain name of a file of the data directory, or "" for a file elsewhere.
std::string TfPager::nameInDir(const char* path) const {
  std::string p = path ? path : "";
  const size_t slash = p.rfind('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string dir = slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
  struct stat st {};
  if (base.empty() || os::statAt(AT_FDCWD, dir.c_str(), st) != 0) return "";
  if (st.st_dev != s_.dirDev || st.st_ino != s_.dirIno) return "";
  return base;
}

// ---- The journal -----------------------------------------------------------------

bool TfPager::writePending() {
  if (!s_.journal) {
    const std::string path = inDir(s_.dir, TF_JOURNAL_NAME);
    s_.journal = os::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (!s_.journal) return noteFailure(TFE_JOURNAL_WRITE);
    s_.pending.insert(0, tfJournalHeader(s_.salt));
  }
  if (s_.pending.empty()) return true;
  // P5: the journal's first sector, which holds the header, reaches the disk
  // before any sector after it can: a power cut may write sectors back in
  // any order, and records without their header could not be told from
  // damage.
  size_t from = 0;
  if (!s_.headerSynced && s_.journalLen + s_.pending.size() > static_cast<uint64_t>(kPage)) {
    const size_t first = s_.journalLen < static_cast<uint64_t>(kPage)
                             ? static_cast<size_t>(static_cast<uint64_t>(kPage) - s_.journalLen)
                             : 0;
    if (first > 0 && !writeAll(s_.journal.get(), s_.pending.data(), first, -1))
      return noteFailure(TFE_JOURNAL_WRITE);
    s_.journalLen += first;
    from = first;
    if (!os::dataSync(s_.journal.get())) return noteFailure(TFE_JOURNAL_SYNC);
    s_.headerSynced = true;
  }
  if (!writeAll(s_.journal.get(), s_.pending.data() + from, s_.pending.size() - from, -1))
    return noteFailure(TFE_JOURNAL_WRITE);
  s_.journalLen += s_.pending.size() - from;
  s_.pending.clear();
  return true;
}

bool TfPager::syncJournal() {
  if (!writePending()) return false;
  if (!s_.unsynced) {
    for (auto& f : s_.files) f->lengthSynced = true;
    return true;
  }
  if (!os::dataSync(s_.journal.get())) return noteFailure(TFE_JOURNAL_SYNC);
  // The first time, the journal's name too must be on the disk before any
  // original byte is overwritten.
  if (!s_.journalSynced && !syncDir(s_.dirFd)) return noteFailure(TFE_JOURNAL_SYNC);
  s_.journalSynced = true;
  s_.headerSynced = true;
  s_.unsynced = false;
  for (auto& f : s_.files) f->lengthSynced = true;
  // P4: what is on the disk now, for a rollback to tell damage there from a
  // tail a power cut tore (db/tfjournal.h).
  tfJournalAppend(s_.pending, s_.salt, TF_JSYNCED, TF_JOURNAL_NAME,
                  static_cast<uint32_t>(std::min<uint64_t>(s_.journalLen, UINT32_MAX)), nullptr,
                  0);
  return true;
}

// P3: before the first byte is appended to a file, its length record on the
// disk, so that a power cut leaves no appended byte the rollback would not
// cut away.
bool TfPager::lengthOnDisk(File& f) { return f.lengthSynced || syncJournal(); }

// ---- Held pages and runs ------------------------------------------------------------

// Writes the file's run, the appends gathered for it.
bool TfPager::flushRun(File& f) {
  if (f.run.empty()) return true;
  if (!lengthOnDisk(f)) return false;
  const bool ok = writeAll(f.fd.get(), f.run.data(), f.run.size(), f.runAt);
  f.run.clear();
  if (!ok) noteFailure(TFE_LWRITE);
  return ok;
}

bool TfPager::flushRuns() {
  for (auto& f : s_.files)
    if (!flushRun(*f)) return false;
  return true;
}

// Takes bytes at `at`, at or past the file's original end, into its run.
bool TfPager::appendToRun(File& f, int64_t at, const uint8_t* p, size_t n) {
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
// pages' originals (P2).
bool TfPager::spill() {
  if (!flushRuns()) return false;
  if (s_.heldBytes == 0) return true;
  if (!syncJournal()) return false;
  for (auto& f : s_.files) {
    for (const uint32_t page : f->held) {
      const int32_t e = entryOf(*f->pages, static_cast<int32_t>(page));
      if (!writeAll(f->fd.get(), bytesOf(e), c_.heldLen[static_cast<size_t>(e)],
                    static_cast<int64_t>(page) * kPage))
        return noteFailure(TFE_LWRITE);
      f->written = true;
    }
    unhold(*f, true);
  }
  s_.heldBytes = 0;
  return true;
}

TfPager::File* TfPager::findFile(const struct stat& st) {
  for (auto& f : s_.files)
    if (f->dev == st.st_dev && f->ino == st.st_ino) return f.get();
  return nullptr;
}

// Takes a file into the session: its own handle, and its length in the
// journal before anything is appended to it (P1).
TfPager::File* TfPager::addFile(int fd, const struct stat& st, const char* path) {
  std::string name = nameInDir(path);
  if (name.empty()) {
    noteFailure(TFE_SESSION_STATE);  // only the data directory's files take part
    return nullptr;
  }
  auto f = std::make_unique<File>();
  f->name = name;
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->origLen = st.st_size;
  f->fd = os::Fd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!f->fd) {
    noteFailure(TFE_JOURNAL_WRITE);
    return nullptr;
  }
  if (f->origLen > UINT32_MAX) f->origLen = UINT32_MAX;
  tfJournalAppend(s_.pending, s_.salt, TF_JLENGTH, f->name, static_cast<uint32_t>(f->origLen),
                  nullptr, 0);
  s_.unsynced = true;
  if (!writePending()) return nullptr;
  f->pages = cacheFileFor(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
  f->pages->inSession = true;
  s_.files.push_back(std::move(f));
  ++s_.gen;  // handles cached as outside the session may now be inside
  return s_.files.back().get();
}

TfPager::File* TfPager::fileFor(int fd, bool forWrite) {
  if (fd < 0) return nullptr;
  const auto at = static_cast<size_t>(fd);
  if (at < s_.byFd.size() && s_.byFd[at].gen == s_.gen) {
    if (s_.byFd[at].file || !forWrite) return s_.byFd[at].file;
  }
  struct stat st {};
  if (os::stat(fd, st) != 0) {
    if (forWrite) noteFailure(TFE_LWRITE);
    return nullptr;
  }
  File* f = findFile(st);
  if (!f && forWrite) f = addFile(fd, st, TFLNAMEGET(fd));
  if (!f && forWrite) return nullptr;
  if (at >= s_.byFd.size()) s_.byFd.resize(at + 16);
  s_.byFd[at] = {s_.gen, f};
  return f;
}

// Queues a page's original bytes for the journal and holds it in the cache:
// the entry, or -1.
int32_t TfPager::holdPage(File& f, uint32_t page) {
  if (!flushRun(f)) return -1;
  const int64_t start = static_cast<int64_t>(page) * kPage;
  const auto len = static_cast<size_t>(std::min(kPage, f.origLen - start));
  uint8_t original[kPage];
  if (!readAll(f.fd.get(), original, len, start)) {
    noteFailure(TFE_SESSION_ORIGINAL);
    return -1;
  }
  // A page the cache holds already (an index's block) is the file's page as
  // it is or is about to be: it stays as it is and is held from now on.
  const int32_t had = entryOf(*f.pages, static_cast<int32_t>(page));
  const bool cached = had >= 0 && (c_.bits[static_cast<size_t>(had)] & 8);
  const int32_t e = place(*f.pages, static_cast<int32_t>(page));
  if (e < 0) return -1;
  if (!cached) std::copy_n(original, len, bytesOf(e));
  tfJournalAppend(s_.pending, s_.salt, TF_JBYTES, f.name, static_cast<uint32_t>(start), original,
                  static_cast<uint32_t>(len));
  s_.unsynced = true;
  f.journaled.insert(page);
  f.held.insert(page);
  c_.bits[static_cast<size_t>(e)] |= 4;
  c_.heldLen[static_cast<size_t>(e)] = static_cast<uint16_t>(len);
  s_.heldBytes += len;
  return e;
}

// ---- Transfers -------------------------------------------------------------------

int32_t TfPager::read(int fd, int64_t at, void* buf, int32_t count) {
  // The run reaches the file first, so that the kernel sees the file whole.
  if (open_ && !flush(fd)) return -1;
  const auto done = static_cast<int32_t>(os::readAt(fd, at, buf, static_cast<size_t>(count)));
  if (done < 0) {
    fail(TFE_LREAD);
    TfErr = TFE_LREAD;
    return -1;
  }
  if (open_ && done > 0) overlay(fd, at, buf, done);
  return done;
}

// Lays the pages held for the file over what was read from it.
void TfPager::overlay(int fd, int64_t at, void* buf, int32_t got) {
  File* f = fileFor(fd, false);
  if (!f || f->held.empty()) return;
  auto* out = static_cast<uint8_t*>(buf);
  const int64_t end = at + got;
  for (auto it = f->held.lower_bound(static_cast<uint32_t>(at / kPage)); it != f->held.end();
       ++it) {
    const int64_t pageStart = static_cast<int64_t>(*it) * kPage;
    if (pageStart >= end) break;
    const int32_t e = entryOf(*f->pages, static_cast<int32_t>(*it));
    const uint8_t* bytes = bytesOf(e);
    const int64_t from = std::max(at, pageStart);
    const int64_t to = std::min(end, pageStart + c_.heldLen[static_cast<size_t>(e)]);
    if (from < to)
      std::copy(bytes + (from - pageStart), bytes + (to - pageStart), out + (from - at));
  }
}

int32_t TfPager::write(int fd, int64_t at, const void* buf, int32_t count, int64_t& reached) {
  reached = -1;
  if (open_) {
    if (!writeInSession(fd, at, buf, count)) {
      fail(TfErr);
      return -1;
    }
    return count;
  }
  const ssize_t done = os::writeAt(fd, at, buf, static_cast<size_t>(count));
  if (done < count) {  // cut short: see writeAll
    TfErr = TFE_LWRITE;
    reached = at + std::max<ssize_t>(done, 0);
    return -1;
  }
  return count;
}

// Held where the bytes would overwrite original ones; past the original
// end, gathered with the appends they continue.
bool TfPager::writeInSession(int fd, int64_t at, const void* buf, int32_t count) {
  File* f = fileFor(fd, true);
  if (!f) return false;
  const auto* p = static_cast<const uint8_t*>(buf);
  const int64_t end = at + count;
  const int64_t low = std::min(end, f->origLen);
  for (int64_t pos = at; pos < low;) {
    const auto page = static_cast<uint32_t>(pos / kPage);
    const int64_t pageStart = static_cast<int64_t>(page) * kPage;
    const int64_t n = std::min(low, std::min(pageStart + kPage, f->origLen)) - pos;
    int32_t e = entryOf(*f->pages, static_cast<int32_t>(page));
    if (e >= 0 && (c_.bits[static_cast<size_t>(e)] & 4)) {
      std::copy_n(p + (pos - at), n, bytesOf(e) + (pos - pageStart));
    } else if (f->journaled.count(page)) {
      if (!writeAll(f->fd.get(), p + (pos - at), static_cast<size_t>(n), pos))
        return noteFailure(TFE_LWRITE);
      f->written = true;
    } else {
      if ((e = holdPage(*f, page)) < 0) return false;
      std::copy_n(p + (pos - at), n, bytesOf(e) + (pos - pageStart));
    }
    pos += n;
  }
  const int64_t appendFrom = std::max(at, f->origLen);
  if (end > appendFrom) {
    const uint8_t* q = p + (appendFrom - at);
    const auto n = static_cast<size_t>(end - appendFrom);
    if (end <= s_.sizeLimit) {
      if (!appendToRun(*f, appendFrom, q, n)) return false;
    } else {
      // Past the process's file-size limit the write fails: it is made now,
      // so that the operation making it is the one that fails.
      if (!flushRun(*f) || !lengthOnDisk(*f)) return false;
      f->written = true;
      if (!writeAll(f->fd.get(), q, n, appendFrom)) return noteFailure(TFE_LWRITE);
    }
  }
  return s_.heldBytes <= kSpillBytes || spill();
}

bool TfPager::flush(int fd) {
  if (!open_) return true;
  File* f = fileFor(fd, false);
  return !f || flushRun(*f);
}

bool TfPager::release(int fd) {
  detach(fd);
  if (!open_) return true;
  const bool flushed = flush(fd);
  if (fd >= 0 && static_cast<size_t>(fd) < s_.byFd.size()) s_.byFd[static_cast<size_t>(fd)] = {};
  return flushed;
}

bool TfPager::beforeCreate(const char* name) {
  if (!open_) return true;
  struct stat st {};
  if (os::statAt(AT_FDCWD, name, st) != 0) {
    if (errno != ENOENT) return true;  // the create itself will fail and say so
    const std::string base = nameInDir(name);
    if (base.empty()) return noteFailure(TFE_SESSION_STATE);
    tfJournalAppend(s_.pending, s_.salt, TF_JCREATED, base, 0, nullptr, 0);
    // P3: on the disk before the file is, so that a power cut leaves no file
    // the rollback would not remove.
    s_.unsynced = true;
    s_.created = true;
    return syncJournal();
  }
  if (!S_ISREG(st.st_mode)) {
    TFLREFUSE(name, st.st_mode);  // never taken into the journal
    return false;
  }
  // An existing file is about to be emptied: all of its bytes go to the
  // synced journal first.
  File* f = findFile(st);
  if (f && !flushRun(*f)) return false;
  if (!f) {
    const os::Fd fd = os::open(name, O_RDWR);  // the session writes through its copy
    if (!fd) return true;
    f = addFile(fd.get(), st, name);
    if (!f) return false;
  }
  for (int64_t start = 0; start < f->origLen; start += kPage) {
    const auto page = static_cast<uint32_t>(start / kPage);
    if (!f->journaled.count(page) && holdPage(*f, page) < 0) return false;
  }
  if (!spill()) return false;
  return syncJournal();
}

// ---- Sessions ---------------------------------------------------------------------

bool TfPager::begin(const std::string& dir) {
  s_ = State{};
  ++count_;
  s_.dir = dir;
  s_.dirFd = openDir(dir);
  struct stat st {};
  if (!s_.dirFd || os::stat(s_.dirFd.get(), st) != 0) {
    finish();
    TfErr = TFE_SESSION_LOCKFILE;
    return false;
  }
  s_.dirDev = st.st_dev;
  s_.dirIno = st.st_ino;
  rlimit lim{};
  if (::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
      lim.rlim_cur < static_cast<rlim_t>(INT64_MAX))
    s_.sizeLimit = static_cast<int64_t>(lim.rlim_cur);
  s_.salt = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            static_cast<uint32_t>(::getpid()) * 2654435761u;
  open_ = true;
  return true;
}

void TfPager::finish() {
  for (auto& f : s_.files) {
    unhold(*f, false);
    f->pages->inSession = false;
    dropIfUnused(f->pages);
  }
  s_.files.clear();
  s_.byFd.clear();
  ++s_.gen;
  s_.heldBytes = 0;
  s_.pending.clear();
  s_.journal.close();
  s_.dirFd.close();
  open_ = false;
}

void TfPager::rollback() {
  if (!open_) return;
  const int16_t err = TfErr;
  // Queued records describe pages that never reached their files.
  s_.pending.clear();
  for (auto& f : s_.files) {
    unhold(*f, false);
    f->run.clear();
  }
  if (s_.journal) {
    s_.journal.close();
    recover(s_.dir, false);
  }
  finish();
  TfErr = err;
}

TfPager::Commit TfPager::commit(bool headersStored) {
  // Held-back bytes go out first: their failures count too.
  if (!headersStored || !spill() || s_.failure != 0) {
    if (s_.failure != 0) TfErr = s_.failure;
    rollback();
    return Commit::RolledBack;
  }
  if (s_.journal) {
    for (auto& f : s_.files) {
      if (f->written && !os::dataSync(f->fd.get())) {
        noteFailure(TFE_SESSION_SYNC);
        rollback();
        return Commit::RolledBack;
      }
    }
    // Names of files the session created reach the disk before the
    // journal's removal can.
    if (s_.created && !syncDir(s_.dirFd)) {
      noteFailure(TFE_SESSION_SYNC);
      rollback();
      return Commit::RolledBack;
    }
    // The commit point: with the journal gone the change stands.
    s_.journal.close();
    if (!os::unlink(inDir(s_.dir, TF_JOURNAL_NAME).c_str()) && errno != ENOENT) {
      TfErr = TFE_JOURNAL_WRITE;
      finish();
      return Commit::Failed;
    }
    // The change stands for every program now; only a power cut before the
    // directory reaches the disk could still bring the journal back and
    // the change be rolled back. Said in database.err, not undone.
    if (!syncDir(s_.dirFd))
      TFLOGERROR("KORVELAN.JNL removed, the directory not synced: a power cut may undo the change",
                 TFE_SESSION_SYNC);
  }
  finish();
  return Commit::Committed;
}

bool TfPager::replaces(const TfReplace* set, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const std::vector<uint8_t> data = tfReplaceData(set[i]);
    tfJournalAppend(s_.pending, s_.salt, TF_JREPLACED, tfReplaceName(set[i]),
                    set[i].hadOld ? 1 : 0, data.data(), static_cast<uint32_t>(data.size()));
  }
  s_.unsynced = true;
  // Records left unsynced by a failure name files never moved: an undo
  // passes them over.
  return syncJournal();
}

int16_t TfPager::recover(const std::string& dir, bool logIt) {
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
  if (!os::unlink(path.c_str()) && errno != ENOENT) {
    TfErr = TFE_JOURNAL_UNDO;
    return -1;
  }
  syncDir(openDir(dir));
  if (logIt) TFLOGERROR("Unfinished change rolled back from KORVELAN.JNL", TFE_JOURNAL_ROLLEDBACK);
  return 0;
}
