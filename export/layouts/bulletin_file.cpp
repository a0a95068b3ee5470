#include "export/layouts/bulletin_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/file.h"

BulletinIo& BULLETINIO() {
  static BulletinIo io;
  return io;
}

BulletinFile::~BulletinFile() {
  if (fd_) {
    fd_.close();
    ++BULLETINIO().syscalls;
  }
}

bool BulletinFile::open(const std::string& path) {
  if (fd_) return false;
  text_.clear();
  BulletinIo& io = BULLETINIO();
  fd_ = os::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK, 0666);
  ++io.syscalls;
  if (!fd_) return false;
  return started(io);
}

bool BulletinFile::open(int fd) {
  if (fd_ || fd < 0) return false;
  text_.clear();
  BulletinIo& io = BULLETINIO();
  io.syscalls += 2;
  fd_ = os::Fd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!fd_) return false;
  // Appending, so that a cut back is followed by writes at the new end.
  const int flags = ::fcntl(fd_.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd_.get(), F_SETFL, flags | O_APPEND) != 0) {
    fd_.close();
    return false;
  }
  return started(io);
}

bool BulletinFile::started(BulletinIo& io) {
  // Appending starts at the end: the length to cut back to on a failure.
  struct stat st;
  ++io.syscalls;
  stored_ = os::stat(fd_.get(), st) == 0 ? st.st_size : 0;
  writtenBack_ = stored_;
  return true;
}

bool BulletinFile::flush() {
  const bool ok = store(text_.bytes(), BULLETINIO());
  text_.clear();
  return ok;
}

bool BulletinFile::store(const std::string& bytes, BulletinIo& io) {
  if (!fd_) return false;
  if (bytes.empty()) return true;
  const ssize_t n = os::writeAll(fd_.get(), bytes.data(), bytes.size());
  ++io.syscalls;  // a file takes the whole write at once but on a full device
  const size_t done = n > 0 ? static_cast<size_t>(n) : 0;
  if (done != bytes.size()) {
    if (done > 0) cutBack(stored_, io);
    return false;
  }
  stored_ += static_cast<off_t>(done);
  io.bytes += done;
  return true;
}

void BulletinFile::startWriteback(off_t atLeast, BulletinIo& io) {
  if (!fd_ || stored_ - writtenBack_ < atLeast) return;
  // Only a hint: a failure is met by the sync that follows.
  ++io.syscalls;
  ::sync_file_range(fd_.get(), writtenBack_, stored_ - writtenBack_, SYNC_FILE_RANGE_WRITE);
  writtenBack_ = stored_;
}

void BulletinFile::cutBack(off_t length) { cutBack(length, BULLETINIO()); }

void BulletinFile::cutBack(off_t length, BulletinIo& io) {
  if (!fd_) return;
  ++io.syscalls;
  if (os::truncate(fd_.get(), length)) {
    // The bytes dropped were counted in io when they were stored.
    const uint64_t dropped = static_cast<uint64_t>(stored_ > length ? stored_ - length : 0);
    io.bytes -= dropped < io.bytes ? dropped : io.bytes;
    stored_ = length;
    if (writtenBack_ > length) writtenBack_ = length;
  }
}

bool BulletinFile::close() {
  if (!fd_) return false;
  bool ok = flush();
  if (fd_.close() != 0) ok = false;
  ++BULLETINIO().syscalls;
  return ok;
}

bool DELETEBULLETIN(const std::string& path) {
  if (path.empty()) return true;  // a blank name names no file
  ++BULLETINIO().syscalls;
  return os::unlink(path.c_str()) || errno == ENOENT;
}
