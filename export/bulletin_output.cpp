/*
 * Keeps an export's one or two bulletin files open and writes their items in batches. Items gather
 * in both texts until itemDone finds enough waiting, and close writes the rest. With one file,
 * colour_ carries the plain name's file and plain_ stays closed.
 */
#include "export/bulletin_output.h"

#include <sys/stat.h>

#include "settings/options.h"

namespace {

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  ++BULLETINIO().syscalls;
  ++BULLETINIO().syscalls;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

bool BulletinOutput::open(EXPORTJOB& job) {
  if (isOpen()) return true;
  two_ = BoardOptions.Codes == 'A';
  colourName_ = two_ ? job.ColourName : job.PlainName;
  if (!colour_.open(colourName_)) {
    job.FailedFile = colourName_;
    return false;
  }
  if (two_) {
    if (!plain_.open(job.PlainName)) {
      job.FailedFile = job.PlainName;
      colour_.close();  // nothing gathered yet: leaves the file as it was
      return false;
    }
    // Compared only now, as both files must exist for stat to find them.
    oneFile_ = sameFile(colourName_, job.PlainName);
  }
  return true;
}

bool BulletinOutput::flush(EXPORTJOB& job) {
  if (two_) {
    // The plain file goes first and its old length is kept. If it fails, the colour text has not
    // been written and is just cleared; if the colour file fails, the plain one is cut back.
    const off_t plainBefore = plain_.stored();
    if (!plain_.flush()) {
      job.FailedFile = job.PlainName;
      colour_.text().clear();
      return false;
    }
    if (!colour_.flush()) {
      job.FailedFile = colourName_;
      plain_.cutBack(plainBefore);
      return false;
    }
    return true;
  }
  if (!colour_.flush()) {
    job.FailedFile = colourName_;
    return false;
  }
  return true;
}

bool BulletinOutput::itemDone(EXPORTJOB& job) {
  // With 1000 bytes stored and 200 waiting, the item ends at 1200, wherever the next flush falls.
  marks_.push_back({job.Item.RecNo, oneFile_ ? off_t{-1}
                                             : colour_.stored() +
                                                   static_cast<off_t>(colour_.text().bytes().size())});
  size_t waiting = colour_.text().bytes().size();
  if (two_) waiting += plain_.text().bytes().size();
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
  // close() stands before ok so that it runs even after a failure; ok then keeps the first failed
  // file's name.
  if (!colour_.close() && ok) {
    job.FailedFile = colourName_;
    ok = false;
  }
  return ok;
}
