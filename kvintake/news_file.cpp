// Text-mode piece reader of news text files.
#include "kvintake/news_file.h"

NewsFile::~NewsFile() { close(); }

bool NewsFile::open(const char* name) {
  close();
  file_ = std::fopen(name, "rb");
  ended_ = false;
  pending_ = EOF;
  return file_ != nullptr;
}

void NewsFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

int NewsFile::get() {
  int c = pending_;
  pending_ = EOF;
  if (c == EOF) {
    if (ended_ || file_ == nullptr) return EOF;
    c = getc_unlocked(file_);
    if (c == EOF || c == 0x1A) {
      ended_ = true;
      return EOF;
    }
  }
  // A CR read ahead may itself start a CR LF.
  if (c == '\r' && !ended_ && file_ != nullptr) {
    int next = getc_unlocked(file_);
    if (next == '\n') return '\n';
    if (next == EOF || next == 0x1A) {
      ended_ = true;
    } else {
      pending_ = next;
    }
  }
  return c;
}

bool NewsFile::piece(std::string& out) {
  out.clear();
  int count = 0;
  while (count < NEWS_PIECE) {
    int c = get();
    if (c == EOF) return count > 0;
    ++count;
    if (c == '\n') return true;
    out.push_back(static_cast<char>(c));
  }
  return true;
}
