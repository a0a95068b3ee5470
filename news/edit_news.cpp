#include "news/edit_news.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfhandle.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "look/scheme.h"
#include "news/create_news.h"
#include "news/memo_text.h"
#include "news/stored_word.h"
#include "news/text_editor.h"
#include "screen/core/fatal.h"
#include "screen/core/status.h"
#include "screen/widgets/errorbox.h"
#include "screen/widgets/picklist.h"
#include "screen/widgets/yesno.h"
#include "settings/data_session.h"

namespace {

void dbFatal(const char* message) { TFFATAL(message); }

void showMessage(const char* message) { scr::checked(scr::showError(message)); }

// The list's window: 76 inner columns, an entry at most 74 of them.
constexpr scr::Rect kListRect{5, 1, 13, 78};
constexpr size_t kEntryWidth = 74;

struct Listed {
  std::string title, seq, date;
};

std::string trimmedSlot(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t from = 0;
  while (from < s.size() && s[from] == ' ') ++from;
  return s.substr(from);
}

// "Title   #12  December 3, 1988": the titles padded to the longest so that
// numbers and dates stand in columns; a title cut only where the line would
// not fit. Each entry still starts with its title, for the letter keys.
std::vector<std::string> entriesOf(const std::vector<Listed>& items) {
  size_t title = 0, seq = 0, date = 0;
  for (const Listed& i : items) {
    title = std::max(title, i.title.size());
    seq = std::max(seq, i.seq.size());
    date = std::max(date, i.date.size());
  }
  const size_t tail = 3 + seq + 2 + date;
  title = std::min(title, kEntryWidth > tail ? kEntryWidth - tail : 0);
  std::vector<std::string> out;
  for (const Listed& i : items) {
    std::string e = i.title.substr(0, title);
    e.resize(title, ' ');
    e += "  #";
    e += std::string(seq - i.seq.size(), ' ') + i.seq;
    e += "  ";
    e += i.date;
    e.resize(kEntryWidth, ' ');  // one entry a row
    out.push_back(e);
  }
  return out;
}

// The picked item's record number, 0 on Esc.
int32_t pickItem(const std::vector<std::string>& titles, const std::vector<int32_t>& recnos) {
  scr::PickListLayout layout;
  layout.rect = kListRect;
  layout.box = scheme::menuBox;
  layout.border = scheme::menuBorder;
  layout.entry = scheme::menuWindow;
  layout.bar = scheme::menuBar;
  int chosen = -1;
  if (scr::checked(scr::runPickList(layout, titles, &chosen)) != 0) return 0;
  if (chosen < 0 || static_cast<size_t>(chosen) >= recnos.size()) return 0;
  return recnos[static_cast<size_t>(chosen)];
}

// The item's text as stored; false after fatal.
bool readText(const NewsTable& news, std::string& text, NewsFatal fatal) {
  int32_t block;
  std::memcpy(&block, &news.rec.Memo, sizeof block);
  int16_t len = 0;
  if (TFDMEMOLEN(news.dbf, block, &len) != 0 || len < 0) {
    NEWSFATAL(fatal, MSG_NEWS_MEMO_READ);
    return false;
  }
  std::unique_ptr<char[]> buf(new char[static_cast<size_t>(len) + 1]);
  buf[0] = '\0';
  if (TFDMEMOREAD(news.dbf, block, buf.get()) != 0) {
    NEWSFATAL(fatal, MSG_NEWS_MEMO_READ);
    return false;
  }
  buf[len] = '\0';
  text = buf.get();
  return true;
}

// The same item as read, as far as Edit is concerned: the export's Include
// flag is the export's own.
bool unchanged(const NewsRecT& now, const NewsRecT& read) {
  NewsRecT a = now, b = read;
  a.Incl = b.Incl = 0;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What the store's session found at the item's record.
enum class Found { Same, Changed, Gone };

Found lookAt(const NewsTable& news, int32_t recno, const NewsRecT& base, NewsRecT& now) {
  if (TFDREADREC(news.dbf, recno, now) != 0) return Found::Gone;
  if (unchanged(now, base)) return Found::Same;
  const bool sameItem = std::memcmp(now.ConfNr, base.ConfNr, sizeof now.ConfNr) == 0 &&
                        std::memcmp(now.SeqNr, base.SeqNr, sizeof now.SeqNr) == 0;
  return sameItem ? Found::Changed : Found::Gone;
}

}  // namespace

void EDITNEWS(int16_t conf) { EDITNEWS(conf, dbFatal); }

void EDITNEWS(int16_t conf, NewsFatal fatal) {
  NewsTable news;
  if (OPENNEWSREAD(news, showMessage, fatal) != 0) return;

  // Every item is listed, however many the conference holds, with its
  // number and date: two items of one title are told apart.
  std::vector<Listed> listed;
  std::vector<int32_t> recnos;
  const int32_t walked = WALKNEWS(news, conf, [&](int32_t recno) {
    listed.push_back({trimmedSlot(news.rec.Title), trimmedSlot(news.rec.SeqNr),
                      trimmedSlot(news.rec.FmtDate)});
    recnos.push_back(recno);
    return true;
  });
  std::vector<std::string> titles = entriesOf(listed);
  listed.clear();
  if (walked < 0) {
    NEWSFATAL(fatal, MSG_NEWS_INDEX_OPEN);
    CLOSENEWSQUIETLY(news);
    return;
  }
  if (titles.empty()) {
    CLOSENEWSTEXT(news);
    showMessage(MSG_NO_NEWS_TO_EDIT);
    return;
  }

  int32_t recno = pickItem(titles, recnos);
  titles.clear();
  recnos.clear();
  if (recno == 0) {
    CLOSENEWSTEXT(news);
    return;
  }
  if (TFDREADREC(news.dbf, recno, news.rec) != 0) {
    NEWSFATAL(fatal, MSG_NEWS_REC_READ);
    CLOSENEWSQUIETLY(news);
    return;
  }
  const NewsRecT read = news.rec;

  // The field shows the title without its padding, so that End reaches the
  // end of the words; it is padded again when the record is written.
  for (int i = static_cast<int>(std::strlen(news.rec.Title)) - 1;
       i >= 0 && news.rec.Title[i] == ' '; --i)
    news.rec.Title[i] = '\0';
  if (ASKTITLE(news.rec.Title, scr::PromptStart::Present) != 0) {
    CLOSENEWSTEXT(news);
    return;
  }

  std::string stored;
  if (!readText(news, stored, fatal)) {
    CLOSENEWSQUIETLY(news);
    return;
  }
  // Nothing is held while the operator types.
  if (CLOSENEWSTEXT(news) != 0) {
    NEWSFATAL(fatal, MSG_NEWS_REC_READ);
    return;
  }
  EDITOPEN(kEditTop, kEditLeft, kEditBottom, kEditRight);
  for (const std::string& line : MEMOLINESOF(stored.c_str())) EDITLOAD(line.c_str());
  stored.clear();

  // The record the operator's text goes over: as read, or as another
  // program left it once the operator chose to store over that.
  NewsRecT base = read;
  bool storeAgain = false;  // the operator chose to store over a change: no editor between
  while (std::exchange(storeAgain, false) || EDITRUN() == 1) {
    // Only the store is a session; while another program holds the files the
    // operator is back in the editor, the text as typed. No question is
    // asked while the session holds the lock.
    if (!BEGINSTORE()) continue;
    if (OPENNEWSREAD(news, nullptr, fatal) != 0) {
      TFSROLLBACK();
      showMessage(MSG_ITEM_GONE);
      continue;
    }
    NewsRecT now;
    const Found found = lookAt(news, recno, base, now);
    if (found != Found::Same) {
      TFSROLLBACK();
      CLOSENEWSQUIETLY(news);
      if (found == Found::Gone) {
        showMessage(MSG_ITEM_GONE);
        continue;
      }
      showMessage(MSG_ITEM_CHANGED);
      bool yes = false;
      scr::checked(scr::askYesNo(ASK_STORE_OVER, false, &yes));
      if (yes) {
        base = now;
        storeAgain = true;
      }
      continue;
    }
    news.rec.Incl = now.Incl;  // as the export left it meanwhile
    std::string text = MEMOTEXTOF(EDITORLINES());
    int32_t block = 0;
    if (TFDMEMOWRITE(news.dbf, &block, text.c_str()) != 0) {
      NEWSFATAL(fatal, MSG_NEWS_MEMO_WRITE);
      TFSROLLBACK();
      CLOSENEWSQUIETLY(news);
      EDITCLOSE();
      return;
    }
    std::memcpy(&news.rec.Memo, &block, sizeof block);
    if (TFDWRITEREC(news.dbf, recno, news.rec, TF_LIVE) != 0) {
      NEWSFATAL(fatal, MSG_NEWS_REC_WRITE);
      TFSROLLBACK();
      CLOSENEWSQUIETLY(news);
      EDITCLOSE();
      return;
    }
    CLOSENEWSTEXT(news);
    ENDSTORE();
    scr::tellStatus(ITEMSTOREDTEXT(news.rec.SeqNr, news.rec.ConfNr));
    EDITCLOSE();
    return;
  }
  EDITCLOSE();
}
