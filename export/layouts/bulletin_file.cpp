#include "export/layouts/bulletin_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BulletinIo& BULLETINIO() {
  static BulletinIo io;
  return io;
}

BulletinFile::~BulletinFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ++BULLETINIO().syscalls;
  }
}

bool BulletinFile::open(const std::string& path) {
  if (fd_ >= 0) return false;
  text_.clear();
  BulletinIo& io = BULLETINIO();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  ++io.syscalls;
  if (fd_ < 0) return false;
  return started(io);
}

bool BulletinFile::open(int fd) {
  if (fd_ >= 0 || fd < 0) return false;
  text_.clear();
  BulletinIo& io = BULLETINIO();
  io.syscalls += 2;
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return false;
  // Appending, so that a cut back is followed by writes at the new end.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_APPEND) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return started(io);
}

bool BulletinFile::started(BulletinIo& io) {
  // Appending starts at the end: the length to cut back to on a failure.
  struct stat st;
  ++io.syscalls;
  stored_ = ::fstat(fd_, &st) == 0 ? st.st_size : 0;
  writtenBack_ = stored_;
  return true;
}

bool BulletinFile::flush() {
  const bool ok = store(text_.bytes(), BULLETINIO());
  text_.clear();
  return ok;
}

bool BulletinFile::store(const std::string& bytes, BulletinIo& io) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    ++io.syscalls;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done != bytes.size()) {
    if (done > 0) cutBack(stored_, io);
    return false;
  }
  stored_ += static_cast<off_t>(done);
  io.bytes += done;
  return true;
}

void BulletinFile::startWriteback(off_t atLeast, BulletinIo& io) {
  if (fd_ < 0 || stored_ - writtenBack_ < atLeast) return;
  // Only a hint: a failure is met by the sync that follows.
  ++io.syscalls;
  ::sync_file_range(fd_, writtenBack_, stored_ - writtenBack_, SYNC_FILE_RANGE_WRITE);
  writtenBack_ = stored_;
}

void BulletinFile::cutBack(off_t length) { cutBack(length, BULLETINIO()); }

void BulletinFile::cutBack(off_t length, BulletinIo& io) {
  if (fd_ < 0) return;
  ++io.syscalls;
  if (::ftruncate(fd_, length) == 0) {
    // The bytes dropped were counted in io when they were stored.
    const uint64_t dropped = static_cast<uint64_t>(stored_ > length ? stored_ - length : 0);
    io.bytes -= dropped < io.bytes ? dropped : io.bytes;
    stored_ = length;
    if (writtenBack_ > length) writtenBack_ = length;
  }
}

bool BulletinFile::close() {
  if (fd_ < 0) return false;
  bool ok = flush();
  if (::close(fd_) != 0) ok = false;
  ++BULLETINIO().syscalls;
  fd_ = -1;
  return ok;
}

bool DELETEBULLETIN(const std::string& path) {
  if (path.empty()) return true;  // a blank name names no file
  ++BULLETINIO().syscalls;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
