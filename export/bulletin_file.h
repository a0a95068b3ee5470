// A bulletin file opened for appending while one item is written.
//
// The item is gathered in a BulletinText and goes to the file in a single
// write when the file is closed, so a failure never leaves half an item.
// BULLETINIO counts the bytes and system calls of all bulletin files, for
// the export's own figures.
#pragma once

#include <cstdint>
#include <string>

#include "export/bulletin_text.h"

struct BulletinIo {
  uint64_t bytes = 0;     // bytes stored in bulletin files
  uint64_t syscalls = 0;  // open, write, close and unlink calls made
};
BulletinIo& BULLETINIO();

class BulletinFile {
 public:
  BulletinFile() = default;
  ~BulletinFile();
  BulletinFile(const BulletinFile&) = delete;
  BulletinFile& operator=(const BulletinFile&) = delete;

  // Opens (creating when missing) `path` for appending. False when the
  // file cannot be opened or created.
  bool open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }

  BulletinText& text() { return text_; }

  // Appends what was gathered and closes. False when the file was not open
  // or not every byte could be stored.
  bool close();

 private:
  int fd_ = -1;
  BulletinText text_;
};

// Removes a bulletin file. A file that does not exist is no error; false
// when an existing file could not be removed.
bool DELETEBULLETIN(const std::string& path);
