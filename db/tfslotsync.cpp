// Keeping the open slots and their files in step across sessions.
//
// A session ends with every open table, memo file and index stored as a
// close would store it, so that the commit covers the headers too. When
// another program's session has changed a file since this process last
// left it, the slot's header state is read again at the next begin, so that
// stale counts or roots never overwrite what the other program stored.
#include "db/tfslotsync.h"

#include <sys/stat.h>

#include "db/tferr.h"
#include "db/tfile.h"
#include "db/tfnode.h"
#include "db/tfpager.h"
#include "db/tfslot.h"
#include "db/tftable.h"
#include "os/file.h"

namespace {

bool statOf(int fd, struct stat& st) { return fd >= 0 && os::stat(fd, st) == 0; }

int64_t nanos(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool changedSince(const TfSlotFile& s) {
  struct stat st {};
  if (!statOf(s.fd, st)) return false;
  return st.st_size != s.seenSize || nanos(st.st_mtim) != s.seenMtime ||
         nanos(st.st_ctim) != s.seenCtime;
}

// Nothing held in memory that the file does not have yet.
bool nothingPending(const TfTableState& s) { return !s.changed; }
bool nothingPending(const TfMemoState& s) { return s.nextFree == s.nextFreeOpen; }
bool nothingPending(const TfIndexState& s) {
  if (s.root != s.rootOpen || s.freeBlock != s.freeBlockOpen) return false;
  for (const auto& l : s.level)
    if (l.loaded && l.changed) return false;
  return !tfPager().hasChanged(s.fd);
}

void reload(TfTableState& s) {
  unsigned char h[TF_HEADER];
  if (TFLREAD(s.fd, 0, h, TF_HEADER) != TF_HEADER) return;
  s.recCount = TFIEEE2LNG(h + 4);
  if (s.extended()) {
    s.freeHead = TFIEEE2LNG(h + 18);
    s.extCount = TFIEEE2LNG(h + 22);
    if (s.extCount != s.recCount) {
      s.extCount = s.recCount;
      s.freeHead = 0;
    }
    if (s.freeHead < 0 || s.freeHead > s.extCount || s.recLen < TF_FREELINK) s.freeHead = 0;
  }
  s.changed = false;
}

void reload(TfMemoState& s) {
  unsigned char next[4];
  if (TFLREAD(s.fd, 0, next, 4) != 4) return;
  const int32_t n = TFIEEE2LNG(next);
  if (n >= 1) s.nextFree = s.nextFreeOpen = n;
}

void reload(TfIndexState& s) {
  // The cached path may name blocks the other program has rewritten.
  for (auto& l : s.level) tfDropLevel(l);
  tfCacheDrop(s);
  s.curLevel = s.posLevel = s.loadedLevel = 0;
  s.between = false;
  s.level[0].beforeFirst = true;
  uint8_t h[8];
  if (TFLREAD(s.fd, 0, h, 8) != 8) return;
  const int32_t root = TFIEEE2LNG(h);
  const int32_t next = TFIEEE2LNG(h + 4);
  if (root < 1 || next <= root) return;
  s.root = s.rootOpen = root;
  s.freeBlock = s.freeBlockOpen = next;
}

// After a rollback: the numbers changed since the header was read go back
// to it before the header is read again.
void forgetChanges(TfTableState&) {}
void forgetChanges(TfMemoState& s) { s.nextFree = s.nextFreeOpen; }
void forgetChanges(TfIndexState& s) {
  s.root = s.rootOpen;
  s.freeBlock = s.freeBlockOpen;
}

// Calls f with the state of an open slot (table, memo or index).
template <class F> void visitOpen(TfSlot& slot, F&& f) {
  if (TfTableState* t = slot.as<TfTableState>()) f(*t);
  else if (TfMemoState* m = slot.as<TfMemoState>()) f(*m);
  else if (TfIndexState* i = slot.as<TfIndexState>()) f(*i);
}

}  // namespace

void tfNoteSeen(TfSlotFile& s) {
  struct stat st {};
  if (!statOf(s.fd, st)) return;
  s.seenSize = st.st_size;
  s.seenMtime = nanos(st.st_mtim);
  s.seenCtime = nanos(st.st_ctim);
  s.fileDev = static_cast<uint64_t>(st.st_dev);
  s.fileIno = static_cast<uint64_t>(st.st_ino);
}

int16_t tfStoreSlots() {
  // Indexes and tables first; each memo file after the table whose texts it
  // holds, as a close would order them.
  for (int16_t h = 1; h < TF_SLOTS; ++h) {
    int16_t err = 0;
    if (TfIndexState* s = TFINDEX(h)) {
      if (TFIFLUSH(h) != 0) err = TFE_ICLOSE_FLUSH;
      else err = tfStoreIndexHeader(*s);
    } else if (TfTableState* t = TFTABLE(h)) {
      err = tfStoreTableHeader(*t);
    }
    if (err) {
      TfErr = err;
      return -1;
    }
  }
  for (int16_t h = 1; h < TF_SLOTS; ++h) {
    TfMemoState* s = TFMEMO(h);
    if (!s) continue;
    if (int16_t err = tfStoreMemoNext(*s)) {
      TfErr = err;
      return -1;
    }
  }
  return 0;
}

void tfNoteSlotsSeen() {
  for (int16_t h = 1; h < TF_SLOTS; ++h)
    if (TfSlotFile* f = TfFile[h].file()) tfNoteSeen(*f);
}

void tfReloadChangedSlots() {
  for (int16_t h = 1; h < TF_SLOTS; ++h) {
    visitOpen(TfFile[h], [](auto& s) {
      if (!changedSince(s) || !nothingPending(s)) return;
      reload(s);
      tfNoteSeen(s);
    });
  }
}

void tfReloadAllSlots() {
  for (int16_t h = 1; h < TF_SLOTS; ++h) {
    visitOpen(TfFile[h], [](auto& s) {
      forgetChanges(s);
      reload(s);
      tfNoteSeen(s);
    });
  }
}
