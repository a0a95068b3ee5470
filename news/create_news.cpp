#include "news/create_news.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/tffatal.h"
#include "db/tfhandle.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "look/scheme.h"
#include "news/date_time_text.h"
#include "news/memo_text.h"
#include "news/stored_word.h"
#include "news/text_editor.h"
#include "os/file.h"
#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/core/status.h"
#include "screen/core/window.h"
#include "screen/widgets/errorbox.h"
#include "screen/widgets/prompt.h"
#include "settings/conf_table.h"
#include "settings/data_session.h"
#include "settings/options.h"

namespace {

constexpr int kLastSequence = 9999;

void dbFatal(const char* message) { TFFATAL(message); }

// fatal for a failure of the conference table, named as such.
void confFatal(NewsFatal fatal, const char* message) {
  TFFATALTABLE(CONF_TABLE);
  fatal(message);
}

// Reads the conference of key into rec. Returns its record number, or 0
// after fatal has been called (the files are closed again). Fatal comes
// before any close, so that it sees TfErr of the failure.
int32_t readConference(ConfFiles& files, const char* key, ConfRec& rec, NewsFatal fatal) {
  if (!OPENCONF(files)) {
    confFatal(fatal, MSG_CONF_OPEN);
    return 0;
  }
  int32_t recno = FINDCONF(files, key, rec);
  if (recno <= 0) {
    confFatal(fatal, MSG_CONF_FIND);
    CLOSECONF(files);
    return 0;
  }
  return recno;
}

// 0 when the conference can hand out another number, 1 when it cannot (the
// box has been shown), -1 after fatal.
int checkSequenceRoom(const char* key, NewsFatal fatal) {
  ConfFiles files;
  ConfRec rec{};
  if (readConference(files, key, rec, fatal) == 0) return -1;
  CLOSECONF(files);
  if (SEQNCVALUE(rec.Seqnc) < kLastSequence) return 0;
  scr::checked(scr::showError(MSG_NO_SEQUENCE));
  return 1;
}

// Takes the conference's Seqnc into seq, passed over the numbers the
// conference holds already (kvintake stores whatever number a file names),
// and writes back the number after it. The news table is open; its record
// is kept. 1 after fatal, 2 when no number is left (nothing written), else 0.
int advanceSequence(NewsTable& news, const char* key, char seq[5], NewsFatal fatal) {
  ConfFiles files;
  ConfRec rec{};
  int32_t recno = readConference(files, key, rec, fatal);
  if (recno == 0) return 1;
  std::memcpy(seq, rec.Seqnc, 5);
  seq[4] = '\0';
  const NewsRecT item = news.rec;
  int n = SEQNCVALUE(seq);
  for (;;) {
    const int32_t held = FINDNEWS(news, key, seq);
    if (held < 0) {
      news.rec = item;
      NEWSFATAL(fatal, MSG_NEWS_KEY_FIND);
      CLOSECONF(files);
      return 1;
    }
    if (held == 0) break;
    if (++n >= kLastSequence) {
      news.rec = item;
      CLOSECONF(files);
      return 2;
    }
    NUMTEXT4(n, seq);
  }
  news.rec = item;
  NUMTEXT4(n + 1, rec.Seqnc);
  if (TFDWRITEREC(files.dbf, recno, rec, TF_LIVE) != 0) {
    confFatal(fatal, MSG_CONF_WRITE);
    CLOSECONF(files);
    return 1;
  }
  CLOSECONF(files);
  return 0;
}

}  // namespace

int ASKTITLE(char* title, scr::PromptStart start) {
  scr::WindowLayout layout;
  layout.rect = {4, 5, 6, 75};
  layout.box = scheme::formBox;
  layout.border = scheme::formBorder;
  layout.attr = scheme::formWindow;
  scr::checked(scr::openWindow(layout));
  int rc = scr::checked(
      scr::runPromptAt(0, 0, TITLE_PICTURE, title, sizeof NewsRecT::Title, start));
  scr::checked(scr::closeWindow());
  return rc;
}

namespace {

// The news table is open; stores its record with text and key. False after
// fatal.
bool storeItem(NewsTable& news, const std::string& text, const char* key, NewsFatal fatal) {
  int32_t recno = TFDNEWREC(news.dbf);
  if (recno <= 0) {
    NEWSFATAL(fatal, MSG_NEWS_REC_WRITE);
    return false;
  }
  int32_t block = 0;
  if (TFDMEMOWRITE(news.dbf, &block, text.c_str()) != 0) {
    NEWSFATAL(fatal, MSG_NEWS_MEMO_WRITE);
    return false;
  }
  std::memcpy(&news.rec.Memo, &block, sizeof block);
  if (TFIPUTKEY(news.ndx, key, recno) != 0) {
    NEWSFATAL(fatal, MSG_NEWS_KEY_ADD);
    return false;
  }
  if (TFDWRITEREC(news.dbf, recno, news.rec, TF_LIVE) != 0) {
    NEWSFATAL(fatal, MSG_NEWS_REC_WRITE);
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> EDITORLINES() {
  std::vector<std::string> lines;
  const EditState* state = EDITSTATE();
  if (!state || !state->window) return lines;
  std::string buffer(static_cast<size_t>(state->window->width) + 10, '\0');
  int more = 1;
  while (more) {
    more = EDITNEXT(buffer.data());
    lines.emplace_back(buffer.c_str());
  }
  return lines;
}

int SEQNCVALUE(const char* seqnc) {
  int i = 0;
  while (i < 4 && seqnc[i] == ' ') ++i;
  int value = 0;
  for (; i < 4 && seqnc[i] >= '0' && seqnc[i] <= '9'; ++i) value = value * 10 + (seqnc[i] - '0');
  return value;
}

std::string KEEPTYPEDTEXT(const NewsRecT& item, const std::string& name) {
  const std::vector<std::string> lines = EDITORLINES();
  std::string bytes =
      std::string(item.Title) + "\n" + item.Time + "\n" + item.FmtDate + "\n";
  for (const std::string& line : lines) bytes += line + "\n";
  std::vector<std::string> dirs = {"."};
  if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(home);
  dirs.push_back("/tmp");
  for (const std::string& dir : dirs) {
    const std::string path = dir == "." ? name : dir + "/" + name;
    os::Fd fd = os::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!fd) continue;
    bool ok = os::writeAll(fd.get(), bytes.data(), bytes.size()) ==
              static_cast<ssize_t>(bytes.size());
    ok = os::fullSync(fd.get()) && ok;
    ok = fd.close() == 0 && ok;
    if (ok) return path;
    os::unlink(path.c_str());
  }
  return {};
}

namespace {

// While the editor holds the operator's text, a failure that ends the
// program first keeps the text in a file and shows its name: what was typed
// is never lost with the store.
NewsFatal outerFatal = nullptr;
const NewsRecT* keptItem = nullptr;  // title, time and date of the text kept
std::string keepName;  // the file's name to use; empty: nothing to keep
bool kept = false;

void keepBeforeTheEnd() {
  if (keepName.empty() || kept) return;
  kept = true;
  const int16_t err = TfErr;
  const std::string path = KEEPTYPEDTEXT(*keptItem, keepName);
  const std::string note = path.empty() ? std::string("Your text could not be kept in a file")
                                        : "Your text is kept in " + path;
  TFFATALNOTE(note.c_str());
  if (scr::showError(note) == scr::kTooLong && !path.empty())
    scr::showError("Your text is kept in " + keepName);
  TfErr = err;
}

void keepingFatal(const char* message) {
  keepBeforeTheEnd();
  outerFatal(message);
}

// The news table, when it is there, opens with its index before the
// operator types a word: damage is said now, not after the text is written.
bool newsTableOpens(NewsFatal fatal) {
  if (!NEWSTEXTEXISTS()) return true;  // made at the first store
  const int16_t dbf = TFDOPEN(NEWS_TABLE);
  if (dbf == -1) {
    NEWSFATAL(fatal, MSG_NEWS_OPEN);
    return false;
  }
  const int16_t ndx = TFIOPEN(NEWS_TABLE);
  if (ndx == -1) {
    NEWSFATAL(fatal, MSG_NEWS_INDEX_OPEN);
    TFDCLOSE(dbf);
    return false;
  }
  TFICLOSE(ndx);
  TFDCLOSE(dbf);
  return true;
}

// Keeping the text is wanted from the editor's start to its end.
struct KeptWhileEditing {
  KeptWhileEditing(NewsFatal fatal, const NewsRecT& item, const char* confKey) {
    outerFatal = fatal;
    keptItem = &item;
    kept = false;
    keepName = "unstored-" + std::to_string(SEQNCVALUE(confKey)) + "-" +
               std::to_string(static_cast<long>(::getpid())) + ".txt";
    TFFATALBEFORE(keepBeforeTheEnd);
  }
  ~KeptWhileEditing() {
    TFFATALBEFORE(nullptr);
    TFFATALNOTE(nullptr);
    keepName.clear();
    keptItem = nullptr;
  }
};

}  // namespace

void CREATENEWS(int16_t conf) { CREATENEWS(conf, dbFatal); }

void CREATENEWS(int16_t conf, NewsFatal outer) {
  NewsFatal fatal = outer;
  char confKey[CONF_KEYLEN + 1];
  CONFKEY(conf, confKey);

  // Asked before the title, so that no typed text is lost to a full
  // conference or a damaged news table.
  if (checkSequenceRoom(confKey, fatal) != 0) return;
  if (!newsTableOpens(fatal)) return;

  NewsTable news;
  if (ASKTITLE(news.rec.Title, scr::PromptStart::Empty) != 0) return;

  EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
  const KeptWhileEditing keeping(outer, news.rec, confKey);
  fatal = keepingFatal;
  while (EDITRUN() == 1) {
    // The store is one session over both tables (Seqnc and the item). While
    // another program holds them the operator is back in the editor, the
    // text as typed.
    if (!BEGINSTORE()) continue;
    if (OPENNEWSTEXT(news, fatal) != 0) {
      CLOSENEWSQUIETLY(news);
      TFSROLLBACK();
      EDITCLOSE();
      return;
    }
    std::memcpy(news.rec.ConfNr, confKey, 5);
    // The moment of saving, not of starting.
    std::strncpy(news.rec.FmtDate, DATETEXT(BoardOptions.Date_Fmt).c_str(), 20);
    news.rec.FmtDate[20] = '\0';
    std::strncpy(news.rec.Time, TIMETEXT(BoardOptions.Time_Fmt).c_str(), 11);
    news.rec.Time[11] = '\0';
    news.rec.Incl = 1;

    char seq[5];
    const int taken = advanceSequence(news, confKey, seq, fatal);
    if (taken == 2) {
      // Every number left is held: nothing stored, the text stays typed.
      CLOSENEWSQUIETLY(news);
      TFSROLLBACK();
      scr::checked(scr::showError(MSG_NO_SEQUENCE));
      continue;
    }
    bool ok = taken == 0;
    if (ok) {
      std::memcpy(news.rec.SeqNr, seq, 5);
      std::string text = MEMOTEXTOF(EDITORLINES());
      char key[9];
      NEWSKEY(confKey, seq, key);
      ok = storeItem(news, text, key, fatal);
    }
    if (ok) {
      CLOSENEWSTEXT(news);
      ENDSTORE();
      scr::tellStatus(ITEMSTOREDTEXT(news.rec.SeqNr, confKey));
    } else {
      TFSROLLBACK();
      CLOSENEWSQUIETLY(news);
    }
    break;
  }
  EDITCLOSE();
}
