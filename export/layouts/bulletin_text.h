// One item's worth of bulletin output, held in memory until the item is
// complete, so that an item reaches its file whole or not at all.
//
// Bulletins are DOS text files: every newline is stored as the two bytes
// 13, 10 (CR LF); every other byte, including the box characters above 127
// and a lone carriage return inside an item's text, is stored unchanged.
#pragma once

#include <string>
#include <string_view>

class BulletinText {
 public:
  // Appends text; each '\n' becomes CR LF.
  void put(std::string_view text);
  void put(char c);
  // Appends bytes that hold no newline (colour codes), as they are.
  void append(std::string_view bytes) { buf_.append(bytes); }
  // Appends a newline (CR LF).
  void nl() { buf_ += "\r\n"; }

  const std::string& bytes() const { return buf_; }
  void clear() { buf_.clear(); }
  // Exchanges the gathered bytes with `other`.
  void swap(std::string& other) { buf_.swap(other); }

 private:
  std::string buf_;
};
