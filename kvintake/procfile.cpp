// Import of one news text file.
#include "kvintake/procfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/tfhandle.h"
#include "db/tfile.h"
#include "kvintake/die.h"
#include "kvintake/news_file.h"
#include "kvintake/news_pick.h"
#include "kvintake/read_ahead.h"
#include "news/news_table.h"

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

void skip(IntakeRun& run, const FindEntry& entry, const std::string& reason) {
  SKIPFILE(run, entry.name, reason);
}

void refuse(IntakeRun& run, const FindEntry& entry, const std::string& reason) {
  std::fprintf(stderr, "kvintake: %s refused: %s\n", entry.name.c_str(), reason.c_str());
  ++run.skipped;
}

// One whole line of the file: its pieces joined, as a line longer than a
// piece must not run on into the next field. False when the file has ended.
bool wholeLine(NewsFile& file, std::string& line, std::string& piece) {
  if (!file.piece(line)) return false;
  // A full piece goes on; a line of exactly a piece's length is followed by
  // an empty one.
  bool full = line.size() == NEWS_PIECE;
  while (full && file.piece(piece)) {
    line += piece;
    full = piece.size() == NEWS_PIECE;
  }
  return true;
}

// Copies a line into a text member, cut to its field width; a cut is noted
// in cuts ("title 60 to 50").
void put(char* member, std::size_t width, const std::string& line, const char* field,
         std::string& cuts) {
  const std::size_t n = line.size() < width ? line.size() : width;
  std::memcpy(member, line.data(), n);
  member[n] = '\0';
  if (n == line.size()) return;
  if (!cuts.empty()) cuts += ", ";
  cuts += std::string(field) + " " + std::to_string(line.size()) + " to " + std::to_string(width);
}

// What is wrong with one number part of a news file name, or "".
std::string numberProblem(const char* p, const char* end, const char* what) {
  const std::string part(p, end);
  if (part.empty()) return std::string("no ") + what + " number before the " +
                           (std::strcmp(what, "conference") == 0 ? "\"-\"" : "\".\"");
  for (char c : part)
    if (c < '0' || c > '9')
      return std::string("the ") + what + " number \"" + part + "\" is not all digits";
  std::size_t first = part.find_first_not_of('0');
  if (first != std::string::npos && part.size() - first > 4)
    return std::string("the ") + what + " number " + part + " does not fit its 4 digits";
  return {};
}

constexpr const char* kNameRemedy =
    "; name it conference-sequence.nws, numbers 0 to 9999 (7-12.nws)";

// A record taken by TFDNEWREC but not completed: store it deleted, so the
// table stays whole and the slot is handed out again.
void abandon(NewsTable& news, int32_t recno) {
  if (recno <= 0) return;
  const int16_t err = TfErr;
  TFDWRITEREC(news.dbf, recno, news.rec, TF_LIVE);
  TFDDELREC(news.dbf, recno);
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
void replaceItem(NewsTable& news, int32_t recno, const NewsRecT& fromFile,
                 const std::string& text) {
  std::memcpy(news.rec.Title, fromFile.Title, sizeof NewsRecT::Title);
  int32_t block = 0;
  if (!text.empty() && TFDMEMOWRITE(news.dbf, &block, text.c_str()) == -1) DIE(MSG_NEWS_MEMO_WRITE);
  news.rec.Memo = block;
  if (TFDWRITEREC(news.dbf, recno, news.rec, TF_LIVE) == -1) DIE(MSG_NEWS_REC_WRITE);
}

}  // namespace

std::string NEWSNAMEPROBLEM(const char* name) {
  const char* dash = std::strchr(name, '-');
  const char* dot = std::strchr(name, '.');
  if (dash == nullptr || dot == nullptr || dash > dot)
    return std::string("no \"-\" before the \".\" in the name") + kNameRemedy;
  std::string why = numberProblem(name, dash, "conference");
  if (why.empty()) why = numberProblem(dash + 1, dot, "sequence");
  return why.empty() ? why : why + kNameRemedy;
}

void SKIPFILE(IntakeRun& run, const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "kvintake: %s skipped: %s\n", name.c_str(), reason.c_str());
  ++run.skipped;
}

bool NEWSNAMEOK(const char* name) { return NEWSNAMEPROBLEM(name).empty(); }

void PROCFILE(IntakeRun& run, const FindEntry& entry) {
  NewsTable& news = run.news;
  const char* name = entry.name.c_str();
  if (const std::string why = NEWSNAMEPROBLEM(name); !why.empty()) {
    refuse(run, entry, why);
    return;
  }
  const char* dash = std::strchr(name, '-');
  const char* dot = std::strchr(name, '.');
  NewsFile& file = run.file;
  ReadAhead::Taken got = ReadAhead::Taken::NotRead;
  if (run.ahead) got = run.ahead->take(entry.index, file);
  if (got == ReadAhead::Taken::NotRead)
    got = file.open(entry.path.empty() ? name : entry.path.c_str(), run.options.followLinks)
              ? ReadAhead::Taken::Opened
              : ReadAhead::Taken::CannotOpen;
  // A file that opened but could not be read is a failing device, not a
  // file to pass over: the run stops and stores none of its items.
  if (got == ReadAhead::Taken::CannotOpen && file.readFailed())
    DIEREADING(entry.path.empty() ? name : entry.path.c_str(), errno);
  if (got == ReadAhead::Taken::CannotOpen) {
    skip(run, entry, NEWSOPENWHY(errno));
    return;
  }

  // Every file fills the record anew. Title, time and date are one line
  // each, cut to their fields; a file that ends before its date line is no
  // news item.
  std::memset(&news.rec, 0, sizeof news.rec);
  std::string& line = run.line;
  std::string& piece = run.piece;
  std::string& text = run.text;
  std::string cuts;
  int lines = 0;
  if (wholeLine(file, line, piece)) {
    ++lines;
    put(news.rec.Title, sizeof NewsRecT::Title - 1, line, "title", cuts);
  }
  if (lines == 1 && wholeLine(file, line, piece)) {
    ++lines;
    put(news.rec.Time, sizeof NewsRecT::Time - 1, line, "time", cuts);
  }
  if (lines == 2 && wholeLine(file, line, piece)) {
    ++lines;
    put(news.rec.FmtDate, sizeof NewsRecT::FmtDate - 1, line, "date", cuts);
  }
  if (lines < 3) {
    file.close();
    const char* last = lines == 0 ? "no line" : lines == 1 ? "line 1" : "line 2";
    refuse(run, entry, std::string("it ends after ") + last +
                      ", before its date line; a news file holds a title, a time and a date "
                      "line, then the text");
    return;
  }
  NAMENUMBER(name, dash, news.rec.ConfNr);
  NAMENUMBER(dash + 1, dot, news.rec.SeqNr);

  text.clear();
  while (text.size() <= NEWS_TEXT_LIMIT && file.piece(line)) {
    text += line;
    text += '\n';
  }
  file.close();
  if (const int32_t n = file.unmapped(); n > 0)
    std::fprintf(stderr, "kvintake: %s: %ld character%s no CP437 form\n", name,
                 static_cast<long>(n), n == 1 ? " has" : "s have");
  if (!cuts.empty())
    std::fprintf(stderr, "kvintake: %s: line longer than its field, cut: %s characters\n", name,
                 cuts.c_str());
  if (file.tabs() > 0 || file.nuls() > 0) {
    std::string what;
    if (const int32_t n = file.tabs(); n > 0)
      what = std::to_string(n) + (n == 1 ? " TAB" : " TABs") +
             " expanded to spaces (stops every 8 columns)";
    if (const int32_t n = file.nuls(); n > 0)
      what += (what.empty() ? "" : ", ") + std::to_string(n) +
              (n == 1 ? " NUL byte stored as a space" : " NUL bytes stored as spaces");
    std::fprintf(stderr, "kvintake: %s: %s\n", name, what.c_str());
  }
  if (text.size() > NEWS_TEXT_LIMIT + 1) text.resize(NEWS_TEXT_LIMIT + 1);
  if (!text.empty()) text += '\x1A';

  const std::string& path = entry.path.empty() ? entry.name : entry.path;
  // The numbers name the item: a file met again (a second run, a run
  // killed before it moved its files, two names of one number) is stored
  // once.
  const NewsRecT fromFile = news.rec;
  const int32_t stored = FINDNEWS(news, fromFile.ConfNr, fromFile.SeqNr);
  if (stored < 0) DIE(MSG_NEWS_KEY_FIND);
  if (stored > 0) {
    if (run.options.replace) {
      replaceItem(news, stored, fromFile, text);
    } else {
      news.rec = fromFile;
      std::fprintf(stderr, "kvintake: %s already stored (conference %s, item %s): passed over\n",
                   name, trimmed(fromFile.ConfNr).c_str(), trimmed(fromFile.SeqNr).c_str());
    }
    run.done.push_back(path);
    return;
  }

  char key[NEWS_KEYLEN + 1];
  NEWSKEY(news.rec.ConfNr, news.rec.SeqNr, key);

  const int32_t recno = TFDNEWREC(news.dbf);
  if (!text.empty()) {
    int32_t block = 0;
    if (TFDMEMOWRITE(news.dbf, &block, text.c_str()) == -1) {
      abandon(news, recno);
      DIE(MSG_NEWS_MEMO_WRITE);
    }
    news.rec.Memo = block;
  }
  if (TFIPUTKEY(news.ndx, key, recno) == -1) {
    abandon(news, recno);
    DIE(MSG_NEWS_KEY_ADD);
  }
  if (TFDWRITEREC(news.dbf, recno, news.rec, TF_LIVE) == -1) DIE(MSG_NEWS_REC_WRITE);
  if (run.summaryKnown) {
    // A slot handed out again lies before the records appended.
    std::vector<int32_t>& left = run.summary.excluded;
    if (!news.rec.Incl) left.insert(std::upper_bound(left.begin(), left.end(), recno), recno);
    run.summary.countLive(news.rec.ConfNr);
  }
  run.done.push_back(path);
}
