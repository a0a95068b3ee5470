// File I/O as the system offers it, with the loops and the bookkeeping every
// caller needs written once: interrupted calls retried, partial transfers
// continued, descriptors owned, calls counted.
//
// The rest of the tree asks the system for file I/O only through here.
// Failures keep the system's reason in errno, for the caller to name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// System calls made through this module since start, and the syncs among
// them; the benchmarks report them per operation. Raised from any thread
// without a race; read them when the threads that call here are done.
extern uint64_t Calls;
extern uint64_t Syncs;
// Makes every sync a no-op that succeeds, for measuring what syncs cost.
// Never set by the programs.
extern bool SyncOff;

// An owned descriptor: closed when it goes out of scope, unless released.
class Fd {
 public:
  Fd() noexcept = default;
  explicit Fd(int fd) noexcept : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() noexcept;
  // Closes now: 0, or -1 with errno (a delayed write error of the file, say).
  int close() noexcept;

 private:
  int fd_ = -1;
};

// open(2)/openat(2) with O_CLOEXEC added, retried while interrupted (a
// fifo's open blocks until a signal, when O_NONBLOCK is not given). An
// empty Fd with errno on failure.
Fd open(const char* path, int flags, mode_t mode = 0);
Fd openAt(int dir, const char* path, int flags, mode_t mode = 0);

// Reads up to count bytes at `at`, or at the file offset with readAll.
// Short only at the end of the file: the bytes read, or -1 with errno.
ssize_t readAt(int fd, int64_t at, void* buf, size_t count);
ssize_t readAll(int fd, void* buf, size_t count);

// One read(2) at the file offset, retried while interrupted: what a pipe
// has now, or what a reader that stops at a short read wants without a
// second call to learn of the end. 0 at the end, -1 with errno.
ssize_t readSome(int fd, void* buf, size_t count);

// Writes count bytes at `at`, or at the file offset with writeAll. The
// bytes written: short only when the device took no more (errno ENOSPC
// then, or the system's reason); -1 with errno when nothing could be.
ssize_t writeAt(int fd, int64_t at, const void* buf, size_t count);
ssize_t writeAll(int fd, const void* buf, size_t count);

// Reads from the file offset to the end of the file into out (replacing its
// contents). False with errno; EFBIG when the file holds more than cap
// bytes (out then holds the first cap).
bool readToEnd(int fd, std::string& out, size_t cap);

// fdatasync, fsync; syncDir is fsync of a directory, which some file
// systems cannot do (EINVAL, EROFS): the entry is then as safe as they make
// it, and that counts as done. False with errno.
bool dataSync(int fd);
bool fullSync(int fd);
bool syncDir(int fd);

// fstat, ftruncate (retried while interrupted), lseek: as the system's, and
// counted. -1 (false for truncate) with errno.
int stat(int fd, struct ::stat& st);
bool truncate(int fd, int64_t length);
int64_t seek(int fd, int64_t offset, int whence);

// fgetxattr, fsetxattr: a named attribute kept beside the file's bytes (in
// the user namespace), which some file systems cannot keep (ENOTSUP).
// getAttr reads at most cap bytes of it into out: false with errno (ENODATA
// when there is none, ERANGE when it is longer). False with errno.
bool getAttr(int fd, const char* name, std::string& out, size_t cap);
bool setAttr(int fd, const char* name, const std::string& value);

// The names of a directory (dir a descriptor, or AT_FDCWD): fstatat,
// renameat, linkat, unlinkat, mkdirat, and rename and unlink of paths, as
// the system's and counted. The system does not interrupt them, so they are
// not retried. statAt: 0, or -1 with errno; the others false with errno.
// rename and unlink make those very calls (not their *at forms), which the
// tests' fault and kill preloads watch by name.
int statAt(int dir, const char* path, struct ::stat& st, int flags = 0);
bool renameAt(int fromDir, const char* from, int toDir, const char* to);
bool rename(const char* from, const char* to);
bool linkAt(int fromDir, const char* from, int toDir, const char* to);
bool unlinkAt(int dir, const char* path, int flags = 0);
bool unlink(const char* path);
bool mkdirAt(int dir, const char* path, mode_t mode);

// close(2) of a descriptor not held in an Fd. Not retried: on Linux the
// descriptor is gone even when close reports EINTR. 0, or -1 with errno.
int close(int fd);

}  // namespace os
