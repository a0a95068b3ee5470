// Import of one news text file.
#include "kvintake/procfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/tfhandle.h"
#include "db/tfile.h"
#include "kvintake/die.h"
#include "kvintake/news_file.h"
#include "kvintake/read_ahead.h"
#include "news/news_table.h"

int32_t KvSkipped = 0;

void NAMENUMBER(const char* p, const char* end, char out[5]) {
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  while (p < end && *p == '0') ++p;  // the decimal form has no leading zeros
  // Only the first 4 characters of the decimal form are kept.
  char text[6];
  std::size_t n = 0;
  if (negative) text[n++] = '-';
  for (; p < end && *p >= '0' && *p <= '9' && n < 4; ++p) text[n++] = *p;
  if (n == 0 || (negative && n == 1)) {
    n = 0;
    text[n++] = '0';
  }
  text[n] = '\0';
  RIGHTJUST4(text, out);
}

namespace {

void skip(const FindEntry& entry, const char* reason) {
  std::fprintf(stderr, "kvintake: %s skipped: %s\n", entry.name.c_str(), reason);
  ++KvSkipped;
}

// Copies a line into a text member, cut to its field width.
void put(char* member, std::size_t width, const std::string& line) {
  std::size_t n = line.size() < width ? line.size() : width;
  std::memcpy(member, line.data(), n);
  member[n] = '\0';
}

// A record taken by TFDNEWREC but not completed: store it deleted, so the
// table stays whole and the slot is handed out again.
void abandon(int32_t recno) {
  if (recno <= 0) return;
  const int16_t err = TfErr;
  TFDWRITEREC(ntdf, recno, NewsRec);
  TFDDELREC(ntdf, recno);
  TfErr = err;
}

}  // namespace

bool NEWSNAMEOK(const char* name) {
  const char* dash = std::strchr(name, '-');
  const char* dot = std::strchr(name, '.');
  return dash != nullptr && dot != nullptr && dash < dot;
}

void PROCFILE(const FindEntry& entry) {
  const char* name = entry.name.c_str();
  if (!NEWSNAMEOK(name)) {
    skip(entry, "no \"-\" before the \".\" in the name");
    return;
  }
  const char* dash = std::strchr(name, '-');
  const char* dot = std::strchr(name, '.');
  static NewsFile file;  // its buffer serves every file
  ReadAhead::Taken got = ReadAhead::Taken::NotRead;
  if (ReadAhead::current) got = ReadAhead::current->take(entry.index, file);
  if (got == ReadAhead::Taken::NotRead)
    got = file.open(entry.path.empty() ? name : entry.path.c_str()) ? ReadAhead::Taken::Opened
                                                                     : ReadAhead::Taken::CannotOpen;
  if (got == ReadAhead::Taken::CannotOpen) {
    skip(entry, std::strerror(errno));
    return;
  }

  // Every file fills the record anew: a missing line is an empty one.
  std::memset(&NewsRec, 0, sizeof NewsRec);
  static std::string line, text;  // their room serves every file
  if (file.piece(line)) put(NewsRec.Title, sizeof NewsRec.Title - 1, line);
  if (file.piece(line)) put(NewsRec.Time, sizeof NewsRec.Time - 1, line);
  if (file.piece(line)) put(NewsRec.FmtDate, sizeof NewsRec.FmtDate - 1, line);
  NAMENUMBER(name, dash, NewsRec.ConfNr);
  NAMENUMBER(dash + 1, dot, NewsRec.SeqNr);

  text.clear();
  while (text.size() <= NEWS_TEXT_LIMIT && file.piece(line)) {
    text += line;
    text += '\n';
  }
  file.close();
  if (const int32_t n = file.unmapped(); n > 0)
    std::fprintf(stderr, "kvintake: %s: %ld character%s no CP437 form\n", name,
                 static_cast<long>(n), n == 1 ? " has" : "s have");
  if (text.size() > NEWS_TEXT_LIMIT + 1) text.resize(NEWS_TEXT_LIMIT + 1);
  if (!text.empty()) text += '\x1A';

  char key[NEWS_KEYLEN + 1];
  NEWSKEY(NewsRec.ConfNr, NewsRec.SeqNr, key);

  const int32_t recno = TFDNEWREC(ntdf);
  if (!text.empty()) {
    int32_t block = 0;
    if (TFDMEMOWRITE(ntdf, &block, text.c_str()) == -1) {
      abandon(recno);
      DIE(MSG_NEWS_MEMO_WRITE);
    }
    NewsRec.Memo = block;
  }
  if (TFIPUTKEY(ntnf, key, recno) == -1) {
    abandon(recno);
    DIE(MSG_NEWS_KEY_ADD);
  }
  if (TFDWRITEREC(ntdf, recno, NewsRec) == -1) DIE(MSG_NEWS_REC_WRITE);
}
