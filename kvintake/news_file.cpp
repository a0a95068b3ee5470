// Text-mode piece reader of news text files.
#include "kvintake/news_file.h"

#include "kvintake/news_charset.h"

NewsFile::~NewsFile() { close(); }

bool NewsFile::open(const char* name) {
  close();
  file_ = std::fopen(name, "rb");
  ended_ = false;
  pending_ = EOF;
  first_ = true;
  unmapped_ = 0;
  utf8_ = false;
  if (file_ == nullptr) return false;
  utf8_ = scanUtf8();
  std::rewind(file_);
  return true;
}

void NewsFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// One pass over what the import reads (up to the end or a 0x1A): UTF-8
// when every character is whole and valid and one byte is above 127.
bool NewsFile::scanUtf8() {
  Utf8Reader reader;
  bool high = false;
  for (;;) {
    const int c = getc_unlocked(file_);
    if (c == EOF || c == 0x1A) return high && !reader.inside();
    if (reader.feed(static_cast<uint8_t>(c)) == Utf8Reader::Broken) return false;
    if (c >= 0x80) high = true;
  }
}

int NewsFile::next() {
  if (ended_ || file_ == nullptr) return EOF;
  Utf8Reader reader;
  for (;;) {
    const int c = getc_unlocked(file_);
    if (c == EOF || c == 0x1A) {
      ended_ = true;
      // A character cut by the end (the file changed since it was
      // scanned) is one without a CP437 form.
      if (!reader.inside()) return EOF;
      ++unmapped_;
      return '?';
    }
    if (!utf8_) return c;
    switch (reader.feed(static_cast<uint8_t>(c))) {
      case Utf8Reader::More:
        continue;
      case Utf8Reader::Broken:
        ++unmapped_;
        return '?';
      case Utf8Reader::Char:
        break;
    }
    const bool atStart = first_;
    first_ = false;
    if (atStart && reader.ch() == NEWS_BOM) continue;
    const int b = NEWSCP437(reader.ch());
    if (b >= 0) return b;
    ++unmapped_;
    return '?';
  }
}

int NewsFile::get() {
  int c = pending_;
  pending_ = EOF;
  if (c == EOF) {
    c = next();
    if (c == EOF) return EOF;
  }
  // A CR read ahead may itself start a CR LF.
  if (c == '\r') {
    const int after = next();
    if (after == '\n') return '\n';
    pending_ = after;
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
