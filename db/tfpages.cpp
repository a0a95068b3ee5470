// The pager's page cache: the pages of the files moved a block at a time
// (the indexes), one bounded cache for all of them. Rules: db/tfpager.h.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "db/tfpager.h"

uint64_t TfNodeReads = 0;
uint64_t TfNodeWrites = 0;
int32_t TfIndexCacheBlocks = 65536;

namespace {

constexpr int32_t kBlock = 512;
// Pages read together once a file has been read from kAheadAfter times:
// a walk or many finds over an index opened afresh then take one transfer
// for each few pages (the index phases of bench_index_peer: walks, finds and
// removals a quarter to a third faster), while a find or two, as a Create
// makes, copies no pages it will not use.
constexpr int32_t kAhead = 8;
constexpr int32_t kAheadAfter = 64;

// The C library's copy, called rather than inlined: the compiler turns a
// copy of a constant 512 bytes into `rep movs`, whose start-up costs more
// than the library's vector copy of so few bytes.
void* (*volatile copyBytes)(void*, const void*, size_t) = std::memcpy;

void copyPage(uint8_t* to, const uint8_t* from) { copyBytes(to, from, kBlock); }

}  // namespace

TfPager::CacheFile* TfPager::cacheFileOf(int fd) const {
  return fd >= 0 && static_cast<size_t>(fd) < c_.byFd.size() ? c_.byFd[static_cast<size_t>(fd)]
                                                             : nullptr;
}

int32_t TfPager::entryOf(const CacheFile& f, int32_t page) {
  return static_cast<size_t>(page) < f.where.size() ? f.where[static_cast<size_t>(page)] - 1 : -1;
}

constexpr int32_t kChunkPages = 64;

uint8_t* TfPager::bytesOf(int32_t e) {
  return c_.chunks[static_cast<size_t>(e / kChunkPages)].get() +
         static_cast<size_t>(e % kChunkPages) * kBlock;
}

void TfPager::forget(int32_t e) {
  const auto i = static_cast<size_t>(e);
  CacheFile* f = c_.fileOf[i];
  if (!f) return;
  if (c_.bits[i] & 1) --f->changed;
  f->where[static_cast<size_t>(c_.pageOf[i])] = 0;
  c_.pageOf[i] = 0;
  c_.fileOf[i] = nullptr;
  c_.bits[i] = 0;
  // A pinned entry is out of the file's pages now but stays with the level
  // that works on it until its last unpin.
  if (!c_.pins[i]) c_.unused.push_back(e);
}

TfPager::CacheFile* TfPager::cacheFileFor(uint64_t dev, uint64_t ino) {
  if (ino != 0)
    for (auto& o : c_.files)
      if (o->ino == ino && o->dev == dev) return o.get();
  c_.files.push_back(std::make_unique<CacheFile>());
  CacheFile* f = c_.files.back().get();
  f->dev = dev;
  f->ino = ino;
  return f;
}

// A file neither open nor in the session: its pages go, and with the last
// file the memory too.
void TfPager::dropIfUnused(CacheFile* f) {
  if (!f->fds.empty() || f->inSession) return;
  for (size_t p = 0; p < f->where.size(); ++p)
    if (f->where[p] > 0) forget(f->where[p] - 1);
  c_.files.erase(std::find_if(c_.files.begin(), c_.files.end(),
                              [f](const std::unique_ptr<CacheFile>& o) { return o.get() == f; }));
  if (c_.files.empty() && std::find_if(c_.pins.begin(), c_.pins.end(),
                                       [](uint16_t n) { return n != 0; }) == c_.pins.end())
    c_ = Pages{};
}

// The session's held pages of the file are no longer held: written (spill,
// commit) they stay as the file now holds them where a handle of it is open;
// dropped (rollback) they go, the file never having had them.
void TfPager::unhold(File& f, bool written) {
  for (const uint32_t page : f.held) {
    const int32_t e = entryOf(*f.pages, static_cast<int32_t>(page));
    c_.bits[static_cast<size_t>(e)] &= static_cast<uint8_t>(~4);
    if (!written || f.pages->fds.empty() || !(c_.bits[static_cast<size_t>(e)] & 8)) forget(e);
  }
  f.held.clear();
}

void TfPager::attach(int fd, uint64_t dev, uint64_t ino) {
  if (fd < 0) return;
  CacheFile* f = cacheFileFor(dev, ino);
  f->fds.push_back(fd);
  if (static_cast<size_t>(fd) >= c_.byFd.size()) c_.byFd.resize(static_cast<size_t>(fd) + 16);
  c_.byFd[static_cast<size_t>(fd)] = f;
}

void TfPager::detach(int fd) {
  CacheFile* f = cacheFileOf(fd);
  if (!f) return;
  c_.byFd[static_cast<size_t>(fd)] = nullptr;
  f->fds.erase(std::find(f->fds.begin(), f->fds.end(), fd));
  if (!f->fds.empty()) return;
  if (f->inSession) {
    // No handle is left to write changed pages through: they go, as they
    // would with the handle's own buffers. What the session holds stays.
    for (size_t p = 0; p < f->where.size(); ++p) {
      const int32_t e = f->where[p] - 1;
      if (e >= 0 && !(c_.bits[static_cast<size_t>(e)] & 4)) forget(e);
    }
    return;
  }
  dropIfUnused(f);
}

// Writes the changed pages of f from `first` on that follow each other, in
// one transfer.
bool TfPager::writeRun(CacheFile& f, int32_t first) {
  int32_t last = first;
  while (true) {
    const int32_t e = entryOf(f, last + 1);
    if (e < 0 || !(c_.bits[static_cast<size_t>(e)] & 1)) break;
    ++last;
  }
  const int count = last - first + 1;
  uint8_t stack[8 * kBlock];
  std::unique_ptr<uint8_t[]> heap;
  uint8_t* out = stack;
  if (count > 8) {
    heap.reset(new (std::nothrow) uint8_t[static_cast<size_t>(count) * kBlock]);
    if (!heap) return false;
    out = heap.get();
  }
  for (int32_t b = first; b <= last; ++b)
    std::memcpy(out + static_cast<size_t>(b - first) * kBlock, bytesOf(entryOf(f, b)), kBlock);
  ++TfNodeWrites;
  const int32_t want = kBlock * count;
  int64_t reached = -1;
  if (write(f.fds.front(), static_cast<int64_t>(first) * kBlock, out, want, reached) != want)
    return false;
  for (int32_t b = first; b <= last; ++b) {
    c_.bits[static_cast<size_t>(entryOf(f, b))] &= static_cast<uint8_t>(~1);
    --f.changed;
  }
  return true;
}

int32_t TfPager::grow() {
  const auto e = static_cast<int32_t>(c_.pageOf.size());
  c_.pageOf.push_back(0);
  c_.fileOf.push_back(nullptr);
  c_.bits.push_back(0);
  c_.heldLen.push_back(0);
  c_.pins.push_back(0);
  if (e % kChunkPages == 0)
    c_.chunks.push_back(std::make_unique<uint8_t[]>(kChunkPages * kBlock));
  return e;
}

// An entry for the page, taking the clock's pick when the cache is full; -1
// when that pick is changed and cannot be written.
int32_t TfPager::place(CacheFile& f, int32_t page) {
  int32_t e = entryOf(f, page);
  if (e >= 0) return e;
  const auto cap = std::max(TfIndexCacheBlocks, 1);
  const auto entries = static_cast<int32_t>(c_.pageOf.size());
  if (!c_.unused.empty() && entries <= cap) {
    e = c_.unused.back();
    c_.unused.pop_back();
  } else if (entries < cap) {
    e = grow();
  } else {
    bool spilled = false;
    for (int32_t looked = 0;; ++looked) {
      // Pages the session holds wait for the journal's sync: when they are
      // all there is, they are written first (P2), as a spill writes them.
      // When what is left is pinned, the cache grows past its bound.
      if (looked > 2 * entries) {
        if (spilled) {
          e = grow();
          break;
        }
        if (!spill()) return -1;
        spilled = true;
        looked = 0;
      }
      if (c_.hand >= entries) c_.hand = 0;
      e = c_.hand++;
      const auto i = static_cast<size_t>(e);
      if (c_.pins[i]) continue;
      if (!c_.fileOf[i]) break;
      if (c_.bits[i] & 4) continue;
      if (c_.bits[i] & 2) {
        c_.bits[i] &= static_cast<uint8_t>(~2);
        continue;
      }
      if ((c_.bits[i] & 1) && !writeRun(*c_.fileOf[i], c_.pageOf[i])) return -1;
      if (c_.bits[i] & 4) continue;  // the session holds it now
      forget(e);
      break;
    }
    // Taken straight from the clock, not from the unused ones.
    const auto u = std::find(c_.unused.begin(), c_.unused.end(), e);
    if (u != c_.unused.end()) c_.unused.erase(u);
  }
  if (static_cast<size_t>(page) >= f.where.size())
    f.where.resize(static_cast<size_t>(page) + 1 + f.where.size() / 2, 0);
  f.where[static_cast<size_t>(page)] = e + 1;
  c_.pageOf[static_cast<size_t>(e)] = page;
  c_.fileOf[static_cast<size_t>(e)] = &f;
  c_.bits[static_cast<size_t>(e)] = 2;
  return e;
}

// A pinned page is written from its own bytes.
void TfPager::copyInto(int32_t e, const uint8_t* from) {
  uint8_t* to = bytesOf(e);
  if (to != from) copyPage(to, from);
}

bool TfPager::readPage(int fd, int32_t page, uint8_t* buf) {
  CacheFile* f = page > 0 ? cacheFileOf(fd) : nullptr;
  int32_t e = f ? entryOf(*f, page) : -1;
  if (e >= 0 && (c_.bits[static_cast<size_t>(e)] & 8)) {
    c_.bits[static_cast<size_t>(e)] |= 2;
    copyPage(buf, bytesOf(e));
    return true;
  }
  ++TfNodeReads;
  // The neighbours come only into room the cache has: none is evicted, and
  // no changed page written, to make it.
  const auto cap = static_cast<size_t>(std::max(TfIndexCacheBlocks, 1));
  const bool room = f && (c_.unused.size() >= static_cast<size_t>(kAhead) ||
                          c_.pageOf.size() + static_cast<size_t>(kAhead) <= cap);
  if (f && room && ++f->reads > kAheadAfter) {
    const int32_t from = std::max(1, page - page % kAhead);
    uint8_t run[kAhead * kBlock];
    const int32_t got = read(fd, static_cast<int64_t>(from) * kBlock, run, kAhead * kBlock);
    if (got < (page - from + 1) * kBlock) return false;
    for (int32_t p = from; p < from + got / kBlock; ++p) {
      const uint8_t* bytes = run + static_cast<size_t>(p - from) * kBlock;
      if (p == page) {
        copyPage(buf, bytes);
      } else if (entryOf(*f, p) >= 0) {
        continue;  // held, changed or read before: the cache's copy stands
      }
      if ((e = place(*f, p)) < 0) continue;
      if (p != page && (c_.bits[static_cast<size_t>(e)] & 8)) continue;
      copyPage(bytesOf(e), bytes);
      c_.bits[static_cast<size_t>(e)] |= 8;
      if (p != page) c_.bits[static_cast<size_t>(e)] &= static_cast<uint8_t>(~2);
    }
    return true;
  }
  if (read(fd, static_cast<int64_t>(page) * kBlock, buf, kBlock) != kBlock) return false;
  // A cache too full of pages it cannot write keeps them and reads on.
  if (f && (e = place(*f, page)) >= 0) {
    copyPage(bytesOf(e), buf);
    c_.bits[static_cast<size_t>(e)] |= 8;
  }
  return true;
}

bool TfPager::writePages(int fd, int32_t page, const uint8_t* buf, int count) {
  CacheFile* f = cacheFileOf(fd);
  if (f && open_) {
    // The journal keeps the file as it was until the commit, so the pages
    // may reach it in any order: they wait here (P9).
    for (int i = 0; i < count; ++i) {
      const int32_t e = place(*f, page + i);
      if (e < 0) return false;
      copyInto(e, buf + static_cast<size_t>(i) * kBlock);
      if (!(c_.bits[static_cast<size_t>(e)] & 1)) ++f->changed;
      c_.bits[static_cast<size_t>(e)] |= 1 | 2 | 8;
    }
    return true;
  }
  const int32_t want = kBlock * count;
  ++TfNodeWrites;
  int64_t reached = -1;
  const bool ok = write(fd, static_cast<int64_t>(page) * kBlock, buf, want, reached) == want;
  for (int i = 0; f && i < count; ++i) {
    const int32_t e = ok ? place(*f, page + i) : entryOf(*f, page + i);
    if (e < 0) continue;
    if (!ok) {
      forget(e);  // what the file holds there is not known
      continue;
    }
    copyInto(e, buf + static_cast<size_t>(i) * kBlock);
    c_.bits[static_cast<size_t>(e)] |= 8;
  }
  return ok;
}

bool TfPager::writeChanged(int fd) {
  CacheFile* f = cacheFileOf(fd);
  if (!f) return true;
  // In page order, contiguous pages in one transfer.
  for (size_t p = 1; f->changed > 0 && p < f->where.size(); ++p) {
    const int32_t e = f->where[p] - 1;
    if (e >= 0 && (c_.bits[static_cast<size_t>(e)] & 1) &&
        !writeRun(*f, static_cast<int32_t>(p)))
      return false;
  }
  return true;
}

bool TfPager::writeHeader(int fd, const uint8_t* buf, int32_t count) {
  if (!writeChanged(fd)) return false;
  int64_t reached = -1;
  return write(fd, 0, buf, count, reached) == count;
}

void TfPager::dropPages(int fd) {
  CacheFile* f = cacheFileOf(fd);
  if (!f) return;
  // What the session holds is the session's to drop.
  for (size_t p = 0; p < f->where.size(); ++p) {
    const int32_t e = f->where[p] - 1;
    if (e >= 0 && !(c_.bits[static_cast<size_t>(e)] & 4)) forget(e);
  }
}

bool TfPager::hasChanged(int fd) const {
  const CacheFile* f = cacheFileOf(fd);
  return f && f->changed > 0;
}

int32_t TfPager::pin(int fd, int32_t page) {
  CacheFile* f = page > 0 ? cacheFileOf(fd) : nullptr;
  if (!f) return -1;
  int32_t e = entryOf(*f, page);
  if (e < 0 || !(c_.bits[static_cast<size_t>(e)] & 8)) {
    // Read as any page is (with its neighbours where that pays); placed
    // here when the cache kept it not.
    uint8_t buf[kBlock];
    if (!readPage(fd, page, buf)) return -1;
    e = entryOf(*f, page);
    if (e < 0 || !(c_.bits[static_cast<size_t>(e)] & 8)) {
      if ((e = place(*f, page)) < 0) return -1;
      copyPage(bytesOf(e), buf);
    }
  }
  const auto i = static_cast<size_t>(e);
  c_.bits[i] |= 2 | 8;
  ++c_.pins[i];
  return e;
}

void TfPager::unpin(int32_t e, bool drop) {
  const auto i = static_cast<size_t>(e);
  if (e < 0 || i >= c_.pins.size() || c_.pins[i] == 0) return;
  --c_.pins[i];
  if (!c_.fileOf[i]) {
    if (!c_.pins[i]) c_.unused.push_back(e);  // forgotten while pinned
    return;
  }
  if (drop && !(c_.bits[i] & (1 | 4))) forget(e);
}

bool TfPager::undoNeeded(int32_t e) const {
  const auto i = static_cast<size_t>(e);
  return c_.fileOf[i] && (c_.bits[i] & (1 | 4));
}

void TfPager::restore(int32_t e, const uint8_t* bytes) {
  const auto i = static_cast<size_t>(e);
  copyPage(bytesOf(e), bytes);
  // Written meanwhile (a spill, a flush) with the change: written again.
  if (open_ && c_.fileOf[i] && !(c_.bits[i] & (1 | 4))) {
    c_.bits[i] |= 1;
    ++c_.fileOf[i]->changed;
  }
}
