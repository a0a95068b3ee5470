// The bulletin files of one export, open from its first item to its end.
//
// The items are written in file order (newest first), so both files stay
// open and the items gather in memory, going out in large writes. The two
// files move together: when either cannot store a write, both are cut back
// to the last whole items they held, and the export stops.
//
//   Codes "A"      colour-code file ColourName + plain file PlainName
//   P W R S        PlainName only, carrying the codes
//
// When both names lead to one file, each item goes out as soon as it is
// done, plain copy first, as it would item by item.
//
// The writes are made on the export's own thread: a second thread writing
// one flush behind made the export slower, not faster, on two processors.
// Every half MiB stored, the disk is set to work on it.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "export/layouts/bulletin_file.h"
#include "export/layouts/export_job.h"

// Where an item ends in the colour-code file: the web export cuts the
// bulletin's picture there.
struct ItemMark {
  int32_t recNo;  // the item's news record
  off_t end;      // colour-code file length after it; -1 when not known
};

class BulletinOutput {
 public:
  // Gathered items go out once this many bytes wait, in large writes.
  static constexpr size_t kFlushAt = 512 * 1024;
  // The disk is set to work on a file's stored bytes once this many wait.
  static constexpr off_t kWritebackAt = 512 * 1024;

  // Opens the files the board's Codes name, unless they are open already.
  // False (job.FailedFile names the file) when one cannot be opened; none
  // is open then.
  bool open(EXPORTJOB& job);
  bool isOpen() const { return colour_.isOpen(); }

  BulletinText& colour() { return colour_.text(); }
  // Null with a one-file dialect.
  BulletinText* plain() { return two_ ? &plain_.text() : nullptr; }

  // Ends an item: writes what waits when there is enough of it. False when
  // a write failed (job.FailedFile).
  bool itemDone(EXPORTJOB& job);
  // Writes what waits and closes the files. False when that failed.
  bool close(EXPORTJOB& job);

  // One mark per item ended, in file order. When both names lead to one
  // file the plain copy lies between the colour-code items, and no end is
  // known.
  const std::vector<ItemMark>& marks() const { return marks_; }

 private:
  // Writes what waits. False when that failed (job.FailedFile).
  bool flush(EXPORTJOB& job);
  // Stores plain then colour-code bytes; when either fails both files are
  // cut back to what they held before. 0, or 1 / 2 for the file that failed.
  int storePair(const std::string& plain, const std::string& colour, BulletinIo& io);
  void dropGathered();

  BulletinFile colour_, plain_;
  std::string colourName_;
  bool two_ = false;
  bool oneFile_ = false;  // both names lead to the same file
  std::vector<ItemMark> marks_;
  off_t colourEnd_ = 0;  // the colour-code file's length with every byte written
};
