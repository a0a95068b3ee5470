// The News Path check of the conference screen, on POSIX directories.
#pragma once

#include <string>

#include "os/file.h"

// The directory that was current when a screen opened; the path check
// always returns to it.
class HomeDir {
 public:
  HomeDir();   // remembers the current directory
  HomeDir(const HomeDir&) = delete;
  HomeDir& operator=(const HomeDir&) = delete;

  // Makes the remembered directory current again; false when it cannot.
  bool restore() const;

 private:
  os::Fd fd_;          // held open so a renamed path still finds its way back
  std::string path_;
};

// Strips trailing blanks and then one trailing "/" from path (in place;
// the path "/" itself stays), then tries to make it the current directory.
// Returns true when that worked. Always returns to home afterwards.
bool NEWSPATHEXISTS(char* path, const HomeDir& home);

// Creates the directory path and those above it that are missing (taken
// from the current directory when relative). "" when it worked, else the
// system's reason.
std::string CREATENEWSPATH(const std::string& path);
