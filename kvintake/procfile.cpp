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
bool KvReplace = false;
std::vector<std::string> KvDone;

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

// A number text without its leading blanks, for a message.
std::string trimmed(const char* number) {
  std::string s(number, strnlen(number, 4));
  const size_t from = s.find_first_not_of(' ');
  return from == std::string::npos ? s : s.substr(from);
}

// --replace: the stored item at recno takes the file's title and text; its
// date, time and Include flag stay. The old text's blocks stay unreferenced,
// as after an edit.
void replaceItem(int32_t recno, const NewsRecT& fromFile, const std::string& text) {
  std::memcpy(NewsRec.Title, fromFile.Title, sizeof NewsRec.Title);
  int32_t block = 0;
  if (!text.empty() && TFDMEMOWRITE(ntdf, &block, text.c_str()) == -1) DIE(MSG_NEWS_MEMO_WRITE);
  NewsRec.Memo = block;
  if (TFDWRITEREC(ntdf, recno, NewsRec) == -1) DIE(MSG_NEWS_REC_WRITE);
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

  const std::string& path = entry.path.empty() ? entry.name : entry.path;
  // The numbers name the item: a file met again (a second run, a run
  // killed before it moved its files, two names of one number) is stored
  // once.
  const NewsRecT fromFile = NewsRec;
  const int32_t stored = FINDNEWS(fromFile.ConfNr, fromFile.SeqNr);
  if (stored < 0) DIE(MSG_NEWS_KEY_FIND);
  if (stored > 0) {
    if (KvReplace) {
      replaceItem(stored, fromFile, text);
    } else {
      NewsRec = fromFile;
      std::fprintf(stderr, "kvintake: %s already stored (conference %s, item %s): passed over\n",
                   name, trimmed(fromFile.ConfNr).c_str(), trimmed(fromFile.SeqNr).c_str());
    }
    KvDone.push_back(path);
    return;
  }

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
  KvDone.push_back(path);
}
