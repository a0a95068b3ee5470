// The any-case name rule of TFLFINDNAME (db/tfile.h), for a caller that
// reads the directory itself: kvintake reads the news directory once for
// its news files and the table's name alike.
//
// A directory entry is the name when the two are equal without regard to
// letter case (files brought over from DOS carry upper-case names); of
// several such entries the first in byte order is taken, so that every
// program picks the same one.
#pragma once

#include <string>
#include <string_view>

class TfNameMatch {
 public:
  // base: the file name sought, without its directory.
  explicit TfNameMatch(std::string_view base) : base_(base) {}

  // One entry of the directory, in any order.
  void see(const char* entry);
  // The entry taken so far; empty when none matched.
  const std::string& found() const { return found_; }

 private:
  std::string base_;
  std::string found_;
};
