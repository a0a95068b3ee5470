// The system's file calls behind os/file.h.
#include "os/file.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <type_traits>

namespace os {

// A plain global that tally() raises through atomic_ref, so reads elsewhere need no atomic type,
// only that the calling threads have finished.
uint64_t Calls = 0;
uint64_t Syncs = 0;
bool SyncOff = false;

namespace {

// The import's readers and the export's text thread call here while the
// main thread does: the counters are raised as atomics, and are read once
// the work is done.
void tally(uint64_t& counter) {
  // Relaxed order is enough because the counter guards no other data: concurrent raises are not
  // lost, but a raise says nothing about what else a thread has done.
  std::atomic_ref<uint64_t>(counter).fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before the other one is taken over. The self-check
    // matters: without it, moving an Fd onto itself would close the descriptor it is meant to
    // keep.
    close();
    fd_ = other.release();
  }
  return *this;
}

Fd::~Fd() { close(); }

int Fd::release() noexcept {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int Fd::close() noexcept {
  if (fd_ < 0) return 0;
  // release() empties the Fd before the system call, so the number is given up even when close
  // fails and the destructor cannot close it again. The os:: prefix is needed because the member
  // of the same name hides the counted function.
  return os::close(release());
}

Fd open(const char* path, int flags, mode_t mode) { return openAt(AT_FDCWD, path, flags, mode); }

Fd openAt(int dir, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    // Counted inside the loop, so Calls holds attempts: an open interrupted once adds two.
    tally(Calls);
    fd = ::openat(dir, path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return Fd(fd);
}

namespace {

// One transfer may not exceed what ssize_t holds; the kernel moves at most
// about 2 GiB a call anyway and the loops continue from there.
constexpr size_t kMaxCall = static_cast<size_t>(SSIZE_MAX);

// The loop of every transfer: continued after a partial one, retried while
// interrupted. A read ends short at the end of the file; a write that the
// device stops keeps what it wrote and says how far it got.
template <bool kWrite, typename Buf, typename Call>
ssize_t transfer(Buf* buf, size_t count, Call call) {
  auto* p = static_cast<std::conditional_t<kWrite, const char, char>*>(buf);
  size_t done = 0;
  while (done < count) {
    tally(Calls);
    // The callback also gets done, from which the positional calls work out their offset. With
    // count 10000 at offset 4096, a first call that moves 6000 bytes is followed by one for 4000
    // bytes at 10096. A count of 0 makes no call and returns 0.
    const ssize_t n = call(p + done, std::min(count - done, kMaxCall), done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A write that fails after some progress returns the bytes written and leaves the reason in
      // errno, so callers must compare the result with count. A read that fails gives -1 even when
      // earlier bytes are already in the buffer.
      return kWrite && done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    if (n == 0) {
      // A write that returns 0 sets no errno of its own, so a reason is supplied for the short
      // result.
      if (kWrite) errno = ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t readAt(int fd, int64_t at, void* buf, size_t count) {
  return transfer<false>(buf, count, [&](char* p, size_t n, size_t done) {
    // pread takes its own offset and leaves the file's alone, unlike readAll, which moves it.
    return ::pread(fd, p, n, static_cast<off_t>(at + static_cast<int64_t>(done)));
  });
}

ssize_t readAll(int fd, void* buf, size_t count) {
  return transfer<false>(buf, count, [&](char* p, size_t n, size_t) { return ::read(fd, p, n); });
}

ssize_t readSome(int fd, void* buf, size_t count) {
  ssize_t n;
  do {
    tally(Calls);
    n = ::read(fd, buf, std::min(count, kMaxCall));
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t writeAt(int fd, int64_t at, const void* buf, size_t count) {
  return transfer<true>(buf, count, [&](const char* p, size_t n, size_t done) {
    return ::pwrite(fd, p, n, static_cast<off_t>(at + static_cast<int64_t>(done)));
  });
}

ssize_t writeAll(int fd, const void* buf, size_t count) {
  return transfer<true>(buf, count,
                        [&](const char* p, size_t n, size_t) { return ::write(fd, p, n); });
}

bool readToEnd(int fd, std::string& out, size_t cap) {
  out.clear();
  char chunk[65536];
  for (;;) {
    const size_t room = cap - out.size();
    // Near the cap one byte more than fits is asked for, to tell a full file from one that is too
    // long. With cap 10, a file of 10 bytes gives 10, then a 1-byte read that returns 0 and
    // succeeds; one of 11 gives 11 at once and fails with EFBIG.
    const size_t want = room < sizeof chunk ? room + 1 : sizeof chunk;
    ssize_t n;
    do {
      tally(Calls);
      n = ::read(fd, chunk, want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    if (n == 0) return true;
    if (static_cast<size_t>(n) > room) {
      out.append(chunk, room);
      errno = EFBIG;
      return false;
    }
    out.append(chunk, static_cast<size_t>(n));
  }
}

namespace {

bool syncWith(int fd, int (*call)(int)) {
  // A sync is counted once, before SyncOff is looked at, so Syncs is the same with syncs switched
  // off while Calls is not raised.
  tally(Syncs);
  if (SyncOff) return true;
  int rc;
  do {
    tally(Calls);
    rc = call(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace

bool dataSync(int fd) { return syncWith(fd, ::fdatasync); }
bool fullSync(int fd) { return syncWith(fd, ::fsync); }

bool syncDir(int fd) {
  if (syncWith(fd, ::fsync)) return true;
  return errno == EINVAL || errno == EROFS;
}

bool getAttr(int fd, const char* name, std::string& out, size_t cap) {
  // The string is sized to cap first so the attribute is read straight into it, then cut to the
  // length the system returned; on failure it is left empty.
  out.resize(cap);
  tally(Calls);
  const ssize_t got = ::fgetxattr(fd, name, out.data(), cap);
  if (got < 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<size_t>(got));
  return true;
}

bool setAttr(int fd, const char* name, const std::string& value) {
  tally(Calls);
  // Flags of 0 create the attribute or replace one that is there.
  return ::fsetxattr(fd, name, value.data(), value.size(), 0) == 0;
}

int stat(int fd, struct ::stat& st) {
  tally(Calls);
  return ::fstat(fd, &st);
}

bool truncate(int fd, int64_t length) {
  int rc;
  do {
    tally(Calls);
    rc = ::ftruncate(fd, static_cast<off_t>(length));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

int64_t seek(int fd, int64_t offset, int whence) {
  tally(Calls);
  return ::lseek(fd, static_cast<off_t>(offset), whence);
}

int statAt(int dir, const char* path, struct ::stat& st, int flags) {
  tally(Calls);
  return ::fstatat(dir, path, &st, flags);
}

bool renameAt(int fromDir, const char* from, int toDir, const char* to) {
  tally(Calls);
  return ::renameat(fromDir, from, toDir, to) == 0;
}

bool rename(const char* from, const char* to) {
  tally(Calls);
  return ::rename(from, to) == 0;
}

bool linkAt(int fromDir, const char* from, int toDir, const char* to) {
  tally(Calls);
  return ::linkat(fromDir, from, toDir, to, 0) == 0;
}

bool unlinkAt(int dir, const char* path, int flags) {
  tally(Calls);
  return ::unlinkat(dir, path, flags) == 0;
}

bool unlink(const char* path) {
  tally(Calls);
  return ::unlink(path) == 0;
}

bool mkdirAt(int dir, const char* path, mode_t mode) {
  tally(Calls);
  return ::mkdirat(dir, path, mode) == 0;
}

int close(int fd) {
  tally(Calls);
  return ::close(fd);
}

}  // namespace os
