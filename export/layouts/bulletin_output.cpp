/*
 * Gathers the text of items and stores it in a bulletin's files, two for Codes 'A' and otherwise
 * one. After open, itemDone marks each item's end and flushes once enough is waiting, and close
 * stores the rest. Both flush through storePair, which keeps the two files in step.
 */
#include "export/layouts/bulletin_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "os/file.h"
#include "settings/options.h"

namespace {

// Compares device and inode, so different spellings of one path and hard links match; a failed
// stat counts as different files.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  ++BULLETINIO().syscalls;
  ++BULLETINIO().syscalls;
  return os::statAt(AT_FDCWD, a.c_str(), sa) == 0 && os::statAt(AT_FDCWD, b.c_str(), sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool openFile(BulletinFile& file, const std::string& name, int fd) {
  return fd >= 0 ? file.open(fd) : file.open(name);
}

}  // namespace

bool BulletinOutput::open(EXPORTJOB& job) {
  if (isOpen()) return true;
  two_ = BoardOptions.Codes == 'A';
  colourName_ = two_ ? job.ColourName : job.PlainName;
  if (!openFile(colour_, colourName_, two_ ? job.ColourFd : job.PlainFd)) {
    job.FailedFile = colourName_;
    return false;
  }
  if (two_) {
    if (!openFile(plain_, job.PlainName, job.PlainFd)) {
      job.FailedFile = job.PlainName;
      colour_.close();  // nothing gathered yet: leaves the file as it was
      return false;
    }
    // Done after both opens, when both names should exist even if they were just created.
    oneFile_ = sameFile(colourName_, job.PlainName);
  }
  colourEnd_ = colour_.stored();
  return true;
}

int BulletinOutput::storePair(const std::string& plain, const std::string& colour,
                              BulletinIo& io) {
  if (two_) {
    const off_t plainBefore = plain_.stored();
    if (!plain_.store(plain, io)) return 1;
    if (!colour_.store(colour, io)) {
      // The plain text is already stored here, so it is taken back to keep the files holding the
      // same items.
      plain_.cutBack(plainBefore, io);
      return 2;
    }
    plain_.startWriteback(kWritebackAt, io);
  } else if (!colour_.store(colour, io)) {
    return 2;
  }
  colour_.startWriteback(kWritebackAt, io);
  return 0;
}

void BulletinOutput::dropGathered() {
  colour_.text().clear();
  if (two_) plain_.text().clear();
}

bool BulletinOutput::flush(EXPORTJOB& job) {
  static const std::string none;
  const int failed = storePair(two_ ? plain_.text().bytes() : none, colour_.text().bytes(),
                               BULLETINIO());
  // Dropped after a failure too, so a later flush or close does not store these items.
  dropGathered();
  colourEnd_ = colour_.stored();
  if (failed == 0) return true;
  job.FailedFile = failed == 1 ? job.PlainName : colourName_;
  return false;
}

bool BulletinOutput::itemDone(EXPORTJOB& job) {
  // With 1000 bytes stored and 250 gathered, the item ends at 1250; in a shared file the plain
  // text shifts that offset, hence -1.
  marks_.push_back({job.Item.RecNo,
                    oneFile_ ? off_t{-1}
                             : colourEnd_ + static_cast<off_t>(colour_.text().bytes().size())});
  size_t waiting = colour_.text().bytes().size();
  if (two_) waiting += plain_.text().bytes().size();
  // A shared file is flushed after each item, or the plain texts of several items would precede
  // all their colour texts.
  if (!oneFile_ && waiting < kFlushAt) return true;
  return flush(job);
}

bool BulletinOutput::close(EXPORTJOB& job) {
  if (!isOpen()) return true;
  bool ok = flush(job);
  // Nothing waits any more: closing stores nothing further.
  if (two_ && !plain_.close() && ok) {
    job.FailedFile = job.PlainName;
    ok = false;
  }
  // Closes even after a failure, but FailedFile keeps the first file that failed.
  if (!colour_.close() && ok) {
    job.FailedFile = colourName_;
    ok = false;
  }
  return ok;
}
