// Text-mode piece reader of news text files.
#include "kvintake/news_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "kvintake/news_charset.h"
#include "os/file.h"

namespace {

constexpr std::size_t kFirstBuffer = 64 * 1024;
constexpr unsigned char kEnd = 0x1A;

}  // namespace

std::string NEWSOPENWHY(int error) {
  if (error == NEWS_NOT_REGULAR) return "not a regular file (a fifo, a device or a directory)";
  if (error == ELOOP) return "a symbolic link (--follow-links takes links to regular files)";
  return std::strerror(error);
}

bool NEWSREADFILE(const char* path, NewsBytes& bytes, bool followLinks) {
  bytes.len = 0;
  bytes.error = 0;
  bytes.readFailed = false;
  bytes.cut = false;
  const os::Fd fd = os::open(path, O_RDONLY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
  if (!fd) {
    bytes.error = errno;
    return false;
  }
  // Looked at on the file opened, so that nothing swapped in after the
  // directory was read is taken.
  struct stat st {};
  if (os::stat(fd.get(), st) != 0 || !S_ISREG(st.st_mode)) {
    bytes.error = NEWS_NOT_REGULAR;
    return false;
  }
  for (;;) {
    if (bytes.len == NEWS_READ_LIMIT) {
      bytes.cut = true;  // perhaps more; never kept
      break;
    }
    if (bytes.len == bytes.cap) {
      const std::size_t cap = bytes.cap == 0 ? kFirstBuffer : bytes.cap * 2;
      std::unique_ptr<unsigned char[]> bigger(new (std::nothrow) unsigned char[cap]);
      if (!bigger) {
        bytes.len = 0;
        bytes.error = ENOMEM;
        break;
      }
      if (bytes.len > 0) std::memcpy(bigger.get(), bytes.buf.get(), bytes.len);
      bytes.buf = std::move(bigger);
      bytes.cap = cap;
    }
    const std::size_t want = std::min(bytes.cap, NEWS_READ_LIMIT) - bytes.len;
    // A short read is the end of a regular file: no second call to see it.
    const ssize_t n = os::readSome(fd.get(), bytes.buf.get() + bytes.len, want);
    if (n < 0) {
      bytes.len = 0;
      bytes.error = errno;
      break;
    }
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    if (const void* end = std::memchr(bytes.buf.get() + bytes.len, kEnd, got)) {
      bytes.len = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - bytes.buf.get());
      break;
    }
    bytes.len += got;
    if (got < want) break;
  }
  bytes.readFailed = bytes.error != 0;
  return !bytes.readFailed;
}

bool NewsFile::open(const char* name, bool followLinks) {
  close();
  const bool opened = NEWSREADFILE(name, bytes_, followLinks);
  start();
  if (!opened) errno = bytes_.error;
  return opened;
}

bool NewsFile::open(NewsBytes& bytes) {
  close();
  std::swap(bytes_, bytes);
  start();
  if (bytes_.error != 0) errno = bytes_.error;
  return bytes_.error == 0;
}

void NewsFile::start() {
  pending_ = EOF;
  first_ = true;
  unmapped_ = 0;
  tabs_ = 0;
  nuls_ = 0;
  buf_ = bytes_.buf.get();
  len_ = bytes_.error == 0 ? bytes_.len : 0;
  at_ = 0;
  ended_ = bytes_.error != 0;
  utf8_ = bytes_.error == 0 && scanUtf8();
}

void NewsFile::close() {
  len_ = at_ = 0;
  ended_ = true;
  pending_ = EOF;
}

// One pass over what the import reads (up to the end or a 0x1A): UTF-8
// when every character is whole and valid and one byte is above 127.
bool NewsFile::scanUtf8() {
  // Without a byte above 127 it is not UTF-8, whatever else it holds.
  unsigned char any = 0;
  for (std::size_t i = 0; i < len_; ++i) any |= buf_[i];
  if (any < 0x80) return false;
  Utf8Reader reader;
  bool high = false;
  for (std::size_t i = 0; i < len_; ++i) {
    const uint8_t c = buf_[i];
    if (reader.feed(c) == Utf8Reader::Broken) return false;
    if (c >= 0x80) high = true;
  }
  // A character cut where the reading stopped is the reading's, not the file's.
  return high && (!reader.inside() || bytes_.cut);
}

int NewsFile::next() {
  if (ended_) return EOF;
  Utf8Reader reader;
  for (;;) {
    if (at_ == len_) {
      ended_ = true;
      // A character cut by the end is one without a CP437 form.
      if (!reader.inside() || bytes_.cut) return EOF;
      ++unmapped_;
      return '?';
    }
    const int c = buf_[at_++];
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

// piece() for a file read as its bytes, straight from the buffer: the same
// pieces as get() gives, a run of plain characters appended at once.
bool NewsFile::bytePiece(std::string& out) {
  std::size_t i = at_;
  std::size_t count = 0;
  bool any = false;
  while (count < NEWS_PIECE) {
    if (i == len_) {
      ended_ = true;
      break;
    }
    std::size_t j = i;
    const std::size_t stop = std::min(len_, i + (NEWS_PIECE - count));
    while (j < stop && buf_[j] != '\r' && buf_[j] != '\n' && buf_[j] != '\t' && buf_[j] != 0)
      ++j;
    if (j > i) {
      out.append(reinterpret_cast<const char*>(buf_ + i), j - i);
      count += j - i;
      i = j;
      any = true;
      continue;
    }
    any = true;  // buf_[i] is a CR, a line feed, a TAB or a NUL
    if (buf_[i] == '\t' || buf_[i] == 0) {
      count = putSpecial(buf_[i], count, out);
      if (++i == len_) ended_ = true;
      continue;
    }
    ++count;
    // A line feed, or CR LF, ends the piece; a lone CR is a character.
    if (buf_[i] == '\n' || (i + 1 < len_ && buf_[i + 1] == '\n')) {
      i += buf_[i] == '\n' ? 1 : 2;
      at_ = i;
      return true;
    }
    out.push_back('\r');
    ++i;
    if (i == len_) ended_ = true;
  }
  at_ = i;
  return any;
}

std::size_t NewsFile::putSpecial(int c, std::size_t count, std::string& out) {
  if (c == 0) {
    ++nuls_;
    out.push_back(' ');
    return count + 1;
  }
  ++tabs_;
  const std::size_t stop = std::min<std::size_t>(NEWS_PIECE, (count / 8 + 1) * 8);
  out.append(stop - count, ' ');
  return stop;
}

bool NewsFile::piece(std::string& out) {
  out.clear();
  if (!utf8_ && pending_ == EOF) {
    if (ended_) return false;
    return bytePiece(out);
  }
  std::size_t count = 0;
  bool any = false;
  while (count < NEWS_PIECE) {
    int c = get();
    if (c == EOF) return any;
    any = true;
    if (c == '\t' || c == 0) {
      count = putSpecial(c, count, out);
      continue;
    }
    ++count;
    if (c == '\n') return true;
    out.push_back(static_cast<char>(c));
  }
  return true;
}
