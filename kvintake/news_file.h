// Reading a news text file the way KVINTAKE takes it: text mode (CR LF and
// LF end a line, a 0x1A byte ends the file), in pieces of at most 78
// characters. A longer line gives several pieces; a line of exactly 78
// characters is followed by an empty piece.
#pragma once

#include <cstdio>
#include <string>

inline constexpr int NEWS_PIECE = 78;

class NewsFile {
 public:
  NewsFile() = default;
  ~NewsFile();
  NewsFile(const NewsFile&) = delete;
  NewsFile& operator=(const NewsFile&) = delete;

  // Opens the file for reading; false with errno set when it cannot.
  bool open(const char* name);
  void close();

  // The next piece, without its line feed; false at the end of the file.
  bool piece(std::string& out);

 private:
  int get();  // next character after CR LF folding, EOF at the end

  std::FILE* file_ = nullptr;
  bool ended_ = false;
  int pending_ = EOF;  // a character read ahead after a lone CR
};
