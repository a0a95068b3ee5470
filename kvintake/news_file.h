// Reading a news text file the way KVINTAKE takes it: text mode (CR LF and
// LF end a line, a 0x1A byte ends the file), in pieces of at most 78
// characters. A longer line gives several pieces; a line of exactly 78
// characters is followed by an empty piece.
//
// The file is taken whole at open, in one read where it fits the buffer
// (kept from file to file), and closed at once; what follows a 0x1A is not
// read when the buffer ends after it. The bytes may also be read elsewhere
// first (NEWSREADFILE, on a read-ahead thread) and handed over.
//
// The pieces are CP437 text. A UTF-8 file (see news_charset.h) is converted
// as it is read, so pieces count CP437 characters; a character without a
// CP437 form becomes "?" and is counted.
//
// A TAB becomes the spaces up to the next column that is a multiple of 8
// (columns counted from 0 in the piece, so a bulletin's frame stays
// straight whatever shows it), cut where the piece is full. A NUL byte
// becomes one space: a NUL would end the stored text or field there. Both
// are counted, so that the importer can say so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

inline constexpr int NEWS_PIECE = 78;

// A news file is read no further than this: an item keeps at most 30,000
// characters of text and three lines before it, at most four bytes each
// (UTF-8), so what lies beyond can never reach the table, whatever the
// file's size. The rest is room for header lines longer than their fields.
inline constexpr std::size_t NEWS_READ_LIMIT = 192 * 1024;

// NewsBytes::error of a name that is not a regular file (a fifo, a device,
// a directory), or a link when links are not followed (ELOOP).
inline constexpr int NEWS_NOT_REGULAR = -1;

// The bytes of one news file, up to and without its first 0x1A. The buffer
// is kept and grown from file to file.
struct NewsBytes {
  std::unique_ptr<unsigned char[]> buf;
  std::size_t cap = 0;
  std::size_t len = 0;
  int error = 0;  // errno of a failed open or read, 0 when the file was read
  bool readFailed = false;  // opened, but a read failed (or no memory for it)
  bool cut = false;  // the file goes on past NEWS_READ_LIMIT: a character may be cut at the end
};

// Reads the file at path into bytes: one read where it fits, more until a
// read comes back short, the bytes hold a 0x1A or NEWS_READ_LIMIT bytes are
// read. Opened without waiting (a fifo never hangs it) and, unless
// followLinks, without following a link; a name that is not then a regular
// file is not read (error NEWS_NOT_REGULAR, or ELOOP for a link). False with bytes.error set
// when the file cannot be opened, or (readFailed too) when a read of it
// failed or there is no memory for it: half a file is never taken for the
// whole. Safe on any thread.
bool NEWSREADFILE(const char* path, NewsBytes& bytes, bool followLinks = false);

// The reason to name for a file NEWSREADFILE could not take.
std::string NEWSOPENWHY(int error);

class NewsFile {
 public:
  NewsFile() = default;
  ~NewsFile() = default;
  NewsFile(const NewsFile&) = delete;
  NewsFile& operator=(const NewsFile&) = delete;

  // Reads the file and tells its character set; false with errno set when
  // it cannot be opened. A read that fails ends the file there.
  bool open(const char* name, bool followLinks = false);
  // The same for bytes read by NEWSREADFILE; the buffers are exchanged, so
  // bytes takes back the one this file held.
  bool open(NewsBytes& bytes);
  // Forgets the file's bytes (the buffer stays for the next one); what was
  // counted stays readable.
  void close();

  // The next piece, without its line feed; false at the end of the file.
  bool piece(std::string& out);

  // True when the file is read as UTF-8.
  bool utf8() const { return utf8_; }
  // After a failed open: the file was opened but could not be read whole.
  bool readFailed() const { return bytes_.readFailed; }
  // Characters read so far that had no CP437 form and became "?".
  int32_t unmapped() const { return unmapped_; }
  // TABs expanded and NUL bytes made spaces so far.
  int32_t tabs() const { return tabs_; }
  int32_t nuls() const { return nuls_; }

 private:
  int get();   // next character after CR LF folding, EOF at the end
  int next();  // next CP437 character, EOF at the end (or at a 0x1A)
  bool scanUtf8();
  void start();

  bool bytePiece(std::string& out);
  // Appends what a TAB or NUL at column count stands for; returns the
  // new column.
  std::size_t putSpecial(int c, std::size_t count, std::string& out);

  NewsBytes bytes_;
  const unsigned char* buf_ = nullptr;  // bytes_.buf
  std::size_t len_ = 0;  // bytes read, up to and without the first 0x1A
  std::size_t at_ = 0;   // next byte to take
  bool ended_ = false;
  bool utf8_ = false;
  bool first_ = true;  // nothing read yet: a byte order mark may come
  int32_t unmapped_ = 0;
  int32_t tabs_ = 0;
  int32_t nuls_ = 0;
  int pending_ = EOF;  // a character read ahead after a lone CR
};
