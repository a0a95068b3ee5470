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
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "export/bulletin_file.h"
#include "export/export_job.h"

// Where an item ends in the colour-code file: the web export cuts the
// bulletin's picture there.
struct ItemMark {
  int32_t recNo;  // the item's news record
  off_t end;      // colour-code file length after it; -1 when not known
};

class BulletinOutput {
 public:
  // Gathered items go out once this many bytes wait.
  static constexpr size_t kFlushAt = 64 * 1024;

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
  bool flush(EXPORTJOB& job);

  BulletinFile colour_, plain_;
  std::string colourName_;
  bool two_ = false;
  bool oneFile_ = false;  // both names lead to the same file
  std::vector<ItemMark> marks_;
};
