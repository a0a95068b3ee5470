/*
 * Gathers text in memory and appends it to a file, keeping count of the bytes and system calls.
 * stored_ is the file length up to the last complete flush, and a write that fails part way is cut
 * back to it. A caller with two files can also use cutBack to undo a finished flush.
 */
#include "export/bulletin_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BulletinIo& BULLETINIO() {
  static BulletinIo io;
  return io;
}

BulletinFile::~BulletinFile() {
  // Text still gathered is dropped here; only flush() and close() store it.
  if (fd_ >= 0) {
    ::close(fd_);
    ++BULLETINIO().syscalls;
  }
}

bool BulletinFile::open(const std::string& path) {
  if (fd_ >= 0) return false;
  text_.clear();
  BulletinIo& io = BULLETINIO();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  ++io.syscalls;
  if (fd_ < 0) return false;
  // Appending starts at the end: the length to cut back to on a failure.
  struct stat st;
  ++io.syscalls;
  stored_ = ::fstat(fd_, &st) == 0 ? st.st_size : 0;
  return true;
}

bool BulletinFile::flush() {
  if (fd_ < 0) return false;
  BulletinIo& io = BULLETINIO();
  const std::string& bytes = text_.bytes();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    ++io.syscalls;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == bytes.size();
  // Cleared on failure too, so a later close() does not write the refused text after all.
  text_.clear();
  if (!ok) {
    if (done > 0) cutBack(stored_);
    return false;
  }
  stored_ += static_cast<off_t>(done);
  io.bytes += done;
  return true;
}

void BulletinFile::cutBack(off_t length) {
  if (fd_ < 0) return;
  BulletinIo& io = BULLETINIO();
  ++io.syscalls;
  if (::ftruncate(fd_, length) == 0) {
    // Only bytes already counted are taken off. Cutting 1500 stored bytes back to 1000 drops 500;
    // after a failed flush length equals stored_, and nothing is dropped.
    const uint64_t dropped = static_cast<uint64_t>(stored_ > length ? stored_ - length : 0);
    io.bytes -= dropped < io.bytes ? dropped : io.bytes;
    stored_ = length;
  }
}

bool BulletinFile::close() {
  if (fd_ < 0) return false;
  bool ok = flush();
  if (::close(fd_) != 0) ok = false;
  ++BULLETINIO().syscalls;
  // Reset even when closing failed, so the destructor does not close the number again.
  fd_ = -1;
  return ok;
}

bool DELETEBULLETIN(const std::string& path) {
  if (path.empty()) return true;  // a blank name names no file
  ++BULLETINIO().syscalls;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
