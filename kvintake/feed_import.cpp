/*
 * Stores the entries of one feed as news items in a single database session. The feed is read and
 * its entries are picked and ordered before the session begins, so a feed that cannot be used
 * leaves the tables alone. Then each entry the ledger does not know gets the next sequence number,
 * is converted to CP437, written as memo, index key and record, and entered in the ledger. Tables
 * and ledger are closed before the commit, and a failure after the session has begun goes to DIE,
 * so that items and ledger lines are kept together or not at all.
 */
#include "kvintake/feed_import.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tfexit.h"
#include "db/tffatal.h"
#include "db/tfhandle.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "db/tfwhy.h"
#include "kvintake/board_formats.h"
#include "kvintake/die.h"
#include "kvintake/feed_ledger.h"
#include "kvintake/feed_text.h"
#include "kvintake/feed_xml.h"
#include "kvintake/intake.h"
#include "kvintake/news_charset.h"
#include "kvintake/procfile.h"
#include "os/file.h"
#include "news/date_time_text.h"
#include "news/news_table.h"

namespace {

constexpr int32_t kMaxSeq = 9999;  // four digits in the record

// UTF-8 text as CP437 bytes; `unmapped` counts what has no CP437 form.
std::string toCp437(const std::string& utf8, int32_t& unmapped) {
  std::string out;
  Utf8Reader reader;
  for (char c : utf8) {
    switch (reader.feed(static_cast<uint8_t>(c))) {
      case Utf8Reader::More: continue;
      case Utf8Reader::Broken:
        ++unmapped;
        out += '?';
        continue;
      case Utf8Reader::Char: break;
    }
    if (reader.ch() == NEWS_BOM) continue;
    const int b = NEWSCP437(reader.ch());
    if (b < 0) {
      ++unmapped;
      out += '?';
    } else {
      out += static_cast<char>(b);
    }
  }
  // Text that ends in the middle of a character counts as one more unmapped character.
  if (reader.inside()) {
    ++unmapped;
    out += '?';
  }
  return out;
}

// member must have room for width + 1 bytes, hence the sizeof - 1 at the callers. The cut may fall
// anywhere, since CP437 has one byte a character.
void put(char* member, size_t width, const std::string& text) {
  const size_t n = std::min(text.size(), width);
  std::memcpy(member, text.data(), n);
  member[n] = '\0';
}

NewsMoment momentOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

// The entries to store, oldest first.
std::vector<const FeedEntry*> chosen(const std::vector<FeedEntry>& entries, int32_t newest) {
  // The pointers lead into entries, which must outlive the result and stay unchanged.
  std::vector<const FeedEntry*> order;
  for (const FeedEntry& e : entries) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), [](const FeedEntry* a, const FeedEntry* b) {
    // Sorted newest first for the cut, with undated entries last; of two equal dates the one
    // higher in the feed counts as newer.
    if (a->when.has_value() != b->when.has_value()) return a->when.has_value();
    if (a->when && *a->when != *b->when) return *a->when > *b->when;
    return a->order < b->order;  // feeds list their newest first
  });
  // With dates 10 and 20, an undated entry and newest = 2, the order 20, 10, undated is cut to 20,
  // 10 and turned into 10, 20. Without the cut the undated entry would be stored first.
  if (newest > 0 && order.size() > static_cast<size_t>(newest)) order.resize(static_cast<size_t>(newest));
  std::reverse(order.begin(), order.end());
  return order;
}

std::string keyOf(const FeedEntry& e) {
  // The fallback key goes into the ledger, so a change in what FEEDTITLE returns would make
  // entries stored earlier look new.
  if (!e.key.empty()) return e.key;
  return "title:" + FEEDTITLE(e.title, e.titleMarkup) + " date:" +
         (e.when ? std::to_string(static_cast<long long>(*e.when)) : std::string("none"));
}

// The highest sequence number conference conf holds (0 for none).
int32_t highestSeq(NewsTable& news, int32_t conf) {
  int32_t highest = 0;
  const int32_t n = WALKNEWS(news, conf, [&](int32_t) {
    const int32_t seq = std::atoi(std::string(news.rec.SeqNr, 4).c_str());
    highest = std::max(highest, seq);
    return true;
  });
  if (n < 0) DIE(MSG_NEWS_KEY_FIND);
  return highest;
}

// Stores the table's record with its text as a new item, as a news file's is.
void storeItem(NewsTable& news, const std::string& text) {
  char key[NEWS_KEYLEN + 1];
  NEWSKEY(news.rec.ConfNr, news.rec.SeqNr, key);
  const int32_t recno = TFDNEWREC(news.dbf);
  if (recno <= 0) DIE(MSG_NEWS_REC_WRITE);
  // The memo is written before the record, because the record carries the block number that the
  // write hands back. Without text, rec.Memo keeps the 0 that KVFEED cleared it to.
  if (!text.empty()) {
    int32_t block = 0;
    if (TFDMEMOWRITE(news.dbf, &block, text.c_str()) == -1) DIE(MSG_NEWS_MEMO_WRITE);
    news.rec.Memo = block;
  }
  if (TFIPUTKEY(news.ndx, key, recno) == -1) DIE(MSG_NEWS_KEY_ADD);
  if (TFDWRITEREC(news.dbf, recno, news.rec, TF_LIVE) == -1) DIE(MSG_NEWS_REC_WRITE);
}

}  // namespace

int KVFEED(const FeedOptions& options) {
  const char* file = options.file.c_str();
  // Opened without waiting: a fifo nobody writes to then reads as empty
  // instead of holding the run. A pipe (curl ... | kvintake --feed
  // /dev/stdin) is read as it comes; a device or directory is refused.
  os::Fd fd = os::open(file, O_RDONLY | O_NONBLOCK);
  if (!fd) {
    std::fprintf(stderr,
                 "kvintake: cannot read feed %s: %s (nothing stored; check the name and that "
                 "the fetch before it succeeded)\n",
                 file, std::strerror(errno));
    return kExitPartial;
  }
  struct stat st;
  // O_NONBLOCK is wanted for the open only. Left on, it would make a read from a pipe fail while
  // the writer is still busy, instead of waiting.
  if (os::stat(fd.get(), st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) ||
      ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
    std::fprintf(stderr,
                 "kvintake: feed %s is not a file or a pipe: nothing stored (name another: "
                 "the file the fetch wrote)\n",
                 file);
    return kExitPartial;
  }
  FeedRead feed = READFEED(fd.get());
  fd.close();
  if (!feed.ok) {
    std::fprintf(stderr, "kvintake: feed %s %s; nothing stored\n", file, feed.error.c_str());
    return kExitPartial;
  }
  const std::vector<const FeedEntry*> entries = chosen(feed.entries, options.newest);
  const BoardFormats formats = BOARDFORMATS();
  // Taken once, so that all undated entries of a run carry the same moment.
  const NewsMoment now = NEWSNOW();

  if (const int code = KVBEGINSESSION(); code >= 0) return code;
  NewsTable news;
  OPENNEWSTEXT(news, DIE);
  FeedLedger ledger;
  if (!ledger.load()) {
    std::fprintf(stderr, "kvintake: cannot read %s: %s (check its permissions)\n", kLedgerName,
                 std::strerror(errno));
    DIE("Error reading the feed entries stored");
  }
  int32_t next = 0;  // found at the first entry to store
  int rc = kExitOk;
  for (const FeedEntry* e : entries) {
    const std::string key = keyOf(*e);
    // add puts a key into the ledger's set at once, so an entry listed twice in one feed is also
    // stored once.
    if (ledger.has(options.conf, key)) continue;
    // highestSeq reads records through news.rec, so it has to run before the record is filled
    // below. Its result is at least 0, so next is at least 1 afterwards and the walk is not
    // repeated.
    if (next == 0) next = highestSeq(news, options.conf) + 1;
    // After item 9999, next is 10000 and the loop ends; the items stored before that are still
    // committed, and the run returns kExitPartial.
    if (next > kMaxSeq) {
      std::fprintf(stderr,
                   "kvintake: conference %ld has no sequence number left above %d: the entries "
                   "from %s on were not stored (remove old items and renumber)\n",
                   static_cast<long>(options.conf), kMaxSeq, key.c_str());
      rc = kExitPartial;
      break;
    }
    int32_t unmapped = 0;
    // Clears the values of the entry before; an item without text would otherwise keep that
    // entry's Memo block.
    std::memset(&news.rec, 0, sizeof news.rec);
    NUMTEXT4(options.conf, news.rec.ConfNr);
    NUMTEXT4(next, news.rec.SeqNr);
    put(news.rec.Title, sizeof NewsRecT::Title - 1,
        toCp437(FEEDTITLE(e->title, e->titleMarkup), unmapped));
    const NewsMoment when = e->when ? momentOf(*e->when) : now;
    put(news.rec.FmtDate, sizeof NewsRecT::FmtDate - 1, DATETEXTOF(formats.date, when));
    put(news.rec.Time, sizeof NewsRecT::Time - 1,
        TIMETEXTOF(formats.time, when, TIMESEPARATOR(), DECIMALSIGN()));
    std::string text = toCp437(FEEDTEXT(e->text, e->textMarkup), unmapped);
    // Cut after the conversion, when one byte is one character. The end mark below is added only
    // to text that is not empty, so that storeItem can still tell an item without text.
    if (text.size() > NEWS_TEXT_LIMIT + 1) text.resize(NEWS_TEXT_LIMIT + 1);
    if (!text.empty()) text += '\x1A';
    storeItem(news, text);
    if (!ledger.add(options.conf, next, key)) DIE("Error writing the feed entries stored");
    if (unmapped > 0)
      std::fprintf(stderr, "kvintake: %s: entry %s: %ld character%s no CP437 form\n", file,
                   key.c_str(), static_cast<long>(unmapped), unmapped == 1 ? " has" : "s have");
    ++next;
  }
  if (!ledger.close()) DIE("Error closing the feed entries stored");
  if (TFDCLOSE(news.dbf) == -1) DIE("Error closing news file");
  news.dbf = -1;
  if (news.ndx != -1 && TFICLOSE(news.ndx) == -1) DIE("Error closing news index");
  news.ndx = -1;
  if (TFSCOMMIT() != 0) DIE("Error storing the import");
  return rc;
}
