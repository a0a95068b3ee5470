// A bulletin file opened for appending while items are written into it.
//
// Items are gathered in a BulletinText and reach the file when it is
// flushed or closed. A flush that cannot store every byte cuts the file
// back to what it held before, so a failure never leaves part of an item.
// BULLETINIO counts the bytes and system calls of all bulletin files, for
// the export's own figures.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "export/layouts/bulletin_text.h"
#include "os/file.h"

struct BulletinIo {
  uint64_t bytes = 0;     // bytes stored in bulletin files
  uint64_t syscalls = 0;  // open, stat, write, truncate, close and unlink calls made
};
BulletinIo& BULLETINIO();

class BulletinFile {
 public:
  BulletinFile() = default;
  // Closes without storing what is still gathered.
  ~BulletinFile();
  BulletinFile(const BulletinFile&) = delete;
  BulletinFile& operator=(const BulletinFile&) = delete;

  // Opens (creating when missing) `path` for appending; a link at `path` is
  // not followed. False when the file cannot be opened or created.
  bool open(const std::string& path);
  // Appends to the file of `fd` (a file the export made, whose descriptor it
  // keeps): its name is never looked up again. The descriptor stays the
  // caller's; this file works on a duplicate of it.
  bool open(int fd);
  bool isOpen() const { return static_cast<bool>(fd_); }

  BulletinText& text() { return text_; }

  // Stores what was gathered. False when the file was not open or not every
  // byte could be stored; the file then holds what it held before.
  bool flush();
  // The same for bytes gathered elsewhere (the text gathered here is left
  // alone), counted in `io`: what a thread writing for the export uses.
  bool store(const std::string& bytes, BulletinIo& io);
  // Asks the system to start writing to the disk what was stored since the
  // last time, once that is at least `atLeast` bytes; waits for nothing. The
  // sync that makes the file durable then finds most of it written.
  void startWriteback(off_t atLeast, BulletinIo& io);
  // Length of the file as far as this file has stored it.
  off_t stored() const { return stored_; }
  // Cuts the file back to `length` (a length stored() gave), dropping
  // later flushes.
  void cutBack(off_t length);
  // The same, the bytes dropped taken off `io`, where store() counted them.
  void cutBack(off_t length, BulletinIo& io);

  // Flushes and closes. False when the file was not open or the flush failed.
  bool close();

 private:
  bool started(BulletinIo& io);  // notes the length an opened file starts with

  os::Fd fd_;
  off_t stored_ = 0;
  off_t writtenBack_ = 0;  // bytes before this one are on their way to the disk
  BulletinText text_;
};

// Removes a bulletin file. A file that does not exist, or an empty name, is
// no error; false when an existing file could not be removed.
bool DELETEBULLETIN(const std::string& path);
