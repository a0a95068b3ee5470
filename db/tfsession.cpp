// Sessions: the lock, and the open slots kept in step with the pager's
// commit and rollback. What a session holds and the order of its writes:
// db/tfpager.h.
#include "db/tfsession.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfjournal.h"
#include "db/tflock.h"
#include "db/tfpager.h"
#include "db/tfslotsync.h"
#include "os/file.h"

int TfLockWaitMs = 5000;

namespace {

int lockFd = -1;  // the lock of the open session

void releaseLock() {
  tfLockRelease(lockFd);
  lockFd = -1;
}

// After a rollback: the slots forget what they had not stored.
void rolledBack(int16_t err) {
  releaseLock();
  tfReloadAllSlots();
  TfErr = err;
}

}  // namespace

int16_t TFSBEGIN(const char* dir) {
  if (tfPager().session()) {
    TfErr = TFE_SESSION_STATE;
    return -1;
  }
  const std::string d = dir && *dir ? dir : ".";
  const int lock = tfLockTake(d, TfLockWaitMs);
  if (lock < 0) return -1;
  if (TfPager::recover(d, true) != 0) {
    tfLockRelease(lock);
    return -1;
  }
  // Read outside the session: nothing is held yet.
  tfReloadChangedSlots();
  if (!tfPager().begin(d)) {
    tfLockRelease(lock);
    return -1;
  }
  lockFd = lock;
  return 0;
}

int16_t TFSCOMMIT(const std::function<void()>& whileLocked) {
  if (!tfPager().session()) {
    TfErr = TFE_SESSION_STATE;
    return -1;
  }
  // The headers of the open files go into the session before it ends.
  const bool stored = tfStoreSlots() == 0;
  switch (tfPager().commit(stored)) {
    case TfPager::Commit::Committed:
      if (whileLocked) whileLocked();
      releaseLock();
      tfNoteSlotsSeen();
      return 0;
    case TfPager::Commit::RolledBack: rolledBack(TfErr); return -1;
    case TfPager::Commit::Failed: releaseLock(); return -1;
  }
  return -1;
}

void TFSROLLBACK() {
  if (!tfPager().session()) return;
  const int16_t err = TfErr;
  tfPager().rollback();
  rolledBack(err);
}

bool TFSACTIVE() { return tfPager().session() != 0; }

bool TFSUNDOREPLACE(const TfReplace& r) { return tfUndoReplace(r); }

int16_t TFSREPLACES(const TfReplace* set, size_t count) {
  if (!tfPager().session()) {
    TfErr = TFE_SESSION_STATE;
    return -1;
  }
  return tfPager().replaces(set, count) ? 0 : -1;
}

bool TFSFAILED() { return tfPager().failed(); }

int16_t TFSRECOVER(const char* dir) {
  if (tfPager().session()) return 0;
  const std::string d = dir && *dir ? dir : ".";
  struct stat st {};
  const std::string journal = d == "." ? std::string(TF_JOURNAL_NAME) : d + "/" + TF_JOURNAL_NAME;
  if (os::statAt(AT_FDCWD, journal.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    return 0;
  // A journal whose lock is held belongs to a session still running.
  const int lock = tfLockTake(d, 0);
  if (lock < 0) return TfErr == TFE_SESSION_BUSY ? 0 : -1;
  const int16_t rc = TfPager::recover(d, true);
  tfLockRelease(lock);
  return rc;
}
