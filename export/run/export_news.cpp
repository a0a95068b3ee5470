#include "export/run/export_news.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfhandle.h"
#include "db/tfile.h"
#include "db/tfsession.h"
#include "db/tfwhy.h"
#include "export/layouts/bulletin_file.h"
#include "export/layouts/bulletin_names.h"
#include "export/layouts/bulletin_output.h"
#include "export/run/ansi_extras.h"
#include "export/layouts/bulletin_swap.h"
#include "export/layouts/colour_codes.h"
#include "export/layouts/export_job.h"
#include "export/run/export_select.h"
#include "export/layouts/header_item.h"
#include "export/layouts/layout_item.h"
#include "export/layouts/layout_rules.h"
#include "export/run/memo_prefetch.h"
#include "export/run/newest_items.h"
#include "export/layouts/paper_item.h"
#include "export/layouts/simple_item.h"
#include "export/web/web_export.h"
#include "news/date_time_text.h"
#include "news/edit_news.h"
#include "news/news_summary.h"
#include "news/news_table.h"
#include "screen/core/fatal.h"
#include "screen/core/status.h"
#include "screen/widgets/errorbox.h"
#include "screen/widgets/yesno.h"
#include "settings/conf_table.h"
#include "settings/data_session.h"
#include "settings/news_limit.h"
#include "settings/options.h"

namespace {

void showExportError(const std::string& message) { scr::checked(scr::showError(message)); }

// Key buffers get the reached key and its NUL from the index layer.
using KeyBuf = char[16];

// The error box can show at most a screen's width of message; a long file
// name keeps its end, where the file's own name is. The system's reason
// follows the name when it can be found ("No such file or directory") and
// leaves room for ten characters of the name.
std::string failureMessage(const char* what, const std::string& file) {
  constexpr size_t kMax = 74;
  const std::string problem = TFWRITEPROBLEM(file);
  const size_t colon = problem.rfind(": ");
  std::string reason = colon == std::string::npos ? "" : ": " + problem.substr(colon + 2);
  if (std::strlen(what) + 3 + 10 + reason.size() > kMax) reason.clear();
  std::string msg = std::string(what) + file + reason;
  if (msg.size() > kMax) {
    const size_t keep = kMax - std::strlen(what) - 3 - reason.size();
    msg = std::string(what) + "..." + file.substr(file.size() - keep) + reason;
  }
  return msg;
}

void closeNews(EXPORTJOB& job) {
  if (job.Dbf >= 0) TFDCLOSE(job.Dbf);
  if (job.Ndx >= 0) TFICLOSE(job.Ndx);
  job.Dbf = job.Ndx = -1;
}

// Closes the job's news table and index on every way out of the export.
struct NewsClosed {
  EXPORTJOB& job;
  ~NewsClosed() { closeNews(job); }
};

constexpr const char* MSG_INDEX_PAST_TABLE =
    "NEWSTEXT.ndx names records past the table's end: run kvcheck --repair";

// A walk or find result; an index that cannot be read must not pass for a
// conference without items.
int32_t walked(int32_t recno) {
  if (TFIWALK(recno) == TfWalk::Failed) TFFATALIN(NEWS_TABLE, MSG_NEWS_INDEX_OPEN);
  return recno;
}

int32_t findFirstItem(int16_t ndx, char* key) { return walked(TFIFINDKEY(ndx, key)); }

bool sameConf(const char* confNr, const char* confKey) {
  return std::memcmp(confNr, confKey, 4) == 0;
}

// The record of `recNo` with Include set true, written back only when it
// was false; read afresh, so that a record seen twice is written once.
void includeRecord(const EXPORTJOB& job, int32_t recNo) {
  NewsRecT rec;
  if (TFDREAD(job.Dbf, recNo, &rec) != 0 || rec.Incl) return;
  rec.Incl = 1;
  if (TFDWRITE(job.Dbf, recNo, &rec, TF_LIVE) != 0) TFFATAL(MSG_NEWS_REC_WRITE);
}

// The record numbers of the index entries whose keys begin with the
// conference's, in index order. `key` is left at the entry after them and
// the result at its record number (0 or less: the index ended).
std::vector<int32_t> confEntries(const EXPORTJOB& job, KeyBuf& key, int32_t& after) {
  std::vector<int32_t> entries;
  std::memcpy(key, job.ConfKey, 5);
  // Record numbers size the tables below: one past the table's end is a
  // damaged index, never memory to allocate.
  const int32_t count = TFDRECCOUNT(job.Dbf);
  int32_t r = findFirstItem(job.Ndx, key);
  for (; r > 0 && sameConf(key, job.ConfKey); r = walked(TFINEXT(job.Ndx, key))) {
    if (r > count) {
      TfErr = TFE_DREAD_RECNO;
      TFFATAL(MSG_INDEX_PAST_TABLE);
    }
    entries.push_back(r);
  }
  after = r;
  return entries;
}

// Where the table's Include and Conf_Nbr bytes lie in a stored record: after
// the flag byte, each field as wide as its member less the NUL.
constexpr size_t kConfAt = 1;
constexpr size_t kInclAt = 1 + (sizeof NewsRecT::ConfNr - 1) + (sizeof NewsRecT::SeqNr - 1) +
                           (sizeof NewsRecT::FmtDate - 1) + (sizeof NewsRecT::Title - 1) +
                           (sizeof NewsRecT::Time - 1);
static_assert(kInclAt == 90);

// The conference's entries and what the whole-index pass would find outside
// them, told by one read of the table: the records of the entries, the live
// records outside whose Include is false (left so by an import or an
// abandoned export), and whether any live record of the conference lies
// outside its keys (then only the whole pass writes the same bulletins).
struct TableRead {
  std::vector<NewsRecT> recs;     // of each entry, as TFDREAD gives them
  std::vector<int16_t> results;
  std::vector<int32_t> excluded;  // in record order
  bool strayItems = false;
  // The live records of each conference, when known (from the whole read or
  // the table's summary), and the records of `excluded` the index does not
  // name, which the export pass leaves as they are (set by it).
  NewsSummary facts;
  bool factsKnown = false;
  std::vector<int32_t> leftOut;
  bool passDone = false;
};

// The same as the whole read finds, from the table's summary: only the
// entries' records are read. A conference with fewer live records under its
// keys than the table holds has items outside them.
TableRead readKnown(const EXPORTJOB& job, const std::vector<int32_t>& entries,
                    NewsSummary&& known) {
  TableRead t;
  const size_t n = entries.size();
  t.recs.resize(n);
  t.results.assign(n, -1);
  if (n > 0)
    TFDREADMANY(job.Dbf, entries.data(), static_cast<int32_t>(n), t.recs.data(), sizeof(NewsRecT),
                t.results.data());
  std::vector<bool> named;
  int32_t reached = 0;
  for (size_t i = 0; i < n; ++i) {
    if (entries[i] < 1) continue;
    const size_t r = static_cast<size_t>(entries[i]);
    if (r >= named.size()) named.resize(r + 1);
    if (named[r]) continue;
    named[r] = true;
    if (t.results[i] == 0 && sameConf(t.recs[i].ConfNr, job.ConfKey)) ++reached;
  }
  for (const int32_t r : known.excluded)
    if (static_cast<size_t>(r) >= named.size() || !named[static_cast<size_t>(r)])
      t.excluded.push_back(r);
  t.strayItems = reached != known.liveOf(job.ConfKey);
  t.facts = std::move(known);
  t.factsKnown = true;
  return t;
}

// With the table's summary when one applies (and `known` allows it), else
// by one read of the whole table.
TableRead readTable(const EXPORTJOB& job, const std::vector<int32_t>& entries, bool known) {
  NewsSummary summary;
  if (known && NEWSSUMMARYFOR(summary)) return readKnown(job, entries, std::move(summary));
  TableRead t;
  t.recs.resize(entries.size());
  t.results.assign(entries.size(), -1);
  std::vector<size_t> entryOf;  // record number -> its first entry + 1
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] < 1) continue;
    const size_t r = static_cast<size_t>(entries[i]);
    if (r >= entryOf.size()) entryOf.resize(r + 1);
    if (entryOf[r] == 0) entryOf[r] = i + 1;
  }
  const int32_t passed = TFDSCAN(job.Dbf, [&](int32_t recNo, const char* raw) {
    if (raw[0] == ' ') t.facts.countLive(raw + kConfAt);
    const size_t r = static_cast<size_t>(recNo);
    if (r < entryOf.size() && entryOf[r] != 0) {
      const size_t i = entryOf[r] - 1;
      t.results[i] = TFDRAW2REC(job.Dbf, raw, &t.recs[i]);
      return;
    }
    if (raw[0] != ' ') return;  // deleted: the pass never reads it
    if (sameConf(raw + kConfAt, job.ConfKey)) t.strayItems = true;
    if (raw[kInclAt] != 'T' && raw[kInclAt] != 'Y') t.excluded.push_back(recNo);
  });
  if (passed < 0) t.strayItems = true;  // unreadable: no way around the whole pass
  t.factsKnown = passed >= 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] < 1) continue;
    const size_t first = entryOf[static_cast<size_t>(entries[i])] - 1;
    if (first == i) continue;
    t.recs[i] = t.recs[first];
    t.results[i] = t.results[first];
  }
  return t;
}

// The conference's index entries and their records, as one export pass
// finds them.
struct ConfView {
  std::vector<int32_t> entries;  // record numbers, in index order
  KeyBuf key = {};               // the key after the entries
  int32_t after = 0;             // its record number (0 or less: none)
  TableRead table;
};

// known: the table's summary may stand for the whole read (not once this
// session has changed the table).
ConfView viewConference(const EXPORTJOB& job, bool known = true) {
  ConfView v;
  v.entries = confEntries(job, v.key, v.after);
  v.table = readTable(job, v.entries, known);
  return v;
}

// Marking pass: every item of the conference is included; returns their
// record numbers in index order, and leaves `view` as the table now is. The
// pass ends at the first record of another conference, which may lie past
// the conference's keys. With write false nothing is written: the items
// the pass would mark, for a read that stores nothing.
std::vector<int32_t> markConference(EXPORTJOB& job, ConfView& view, bool write = true) {
  std::vector<int32_t> items;
  const std::vector<int32_t>& entries = view.entries;
  std::vector<NewsRecT>& recs = view.table.recs;
  std::vector<bool> marked;
  bool done = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (view.table.results[i] != 0) continue;  // unreadable, but its key is the conference's
    if (!sameConf(recs[i].ConfNr, job.ConfKey)) {
      done = true;
      break;
    }
    if (!recs[i].Incl) {
      if (write) includeRecord(job, entries[i]);
      const size_t r = static_cast<size_t>(entries[i]);
      if (r >= marked.size()) marked.resize(r + 1);
      marked[r] = true;
    }
    items.push_back(entries[i]);
  }
  // The same record under a second key of the conference is included too.
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t r = static_cast<size_t>(entries[i]);
    if (r < marked.size() && marked[r]) recs[i].Incl = 1;
  }
  if (done) return items;
  // Past the conference's keys; a record found here lies outside them, and
  // the export pass then walks the whole index.
  NewsRecT rec;
  for (int32_t r = view.after; r > 0; r = walked(TFINEXT(job.Ndx, view.key))) {
    if (TFDREAD(job.Dbf, r, &rec) != 0) {
      // Unreadable: the key still tells whether the walk has left the conference.
      if (!sameConf(view.key, job.ConfKey)) break;
      continue;
    }
    if (!sameConf(rec.ConfNr, job.ConfKey)) break;
    if (write) includeRecord(job, r);
    items.push_back(r);
  }
  return items;
}

// An item as the selection window shows it: its record number and its
// record as read (0 live, else what TFDREAD said).
struct ShownItem {
  int32_t recNo = 0;
  NewsRecT rec{};
  int16_t read = -1;
};

std::vector<ShownItem> readShown(const EXPORTJOB& job, const std::vector<int32_t>& items) {
  std::vector<ShownItem> shown(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    shown[i].recNo = items[i];
    shown[i].read = TFDREAD(job.Dbf, items[i], &shown[i].rec);
    if (shown[i].read != 0) std::memset(&shown[i].rec, 0, sizeof shown[i].rec);
  }
  return shown;
}

// The same item, as far as the operator can tell: the same record with the
// same numbers, title, texts and dates. Include is the export's own.
bool sameItem(const ShownItem& a, const ShownItem& b) {
  if (a.recNo != b.recNo || a.read != b.read) return false;
  NewsRecT x = a.rec, y = b.rec;
  x.Incl = y.Incl = 0;
  return std::memcmp(&x, &y, sizeof x) == 0;
}

bool sameItems(const std::vector<ShownItem>& a, const std::vector<ShownItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!sameItem(a[i], b[i])) return false;
  return true;
}

void fillPage(const std::vector<ShownItem>& shown, const std::vector<char>& actions, size_t from,
              SelectPage& page) {
  page = SelectPage{};
  for (int row = 0; row < kSelectRows && from + row < shown.size(); ++row) {
    SelectRow& r = page.Rows[row];
    const ShownItem& item = shown[from + row];
    r.Action[0] = actions[from + row];
    std::memcpy(r.Title, item.rec.Title, kSelectTitle);
    r.Title[kSelectTitle] = '\0';
    r.RecNo = item.recNo;
  }
}

void setInclude(const EXPORTJOB& job, int32_t recNo, bool include) {
  NewsRecT rec;
  if (TFDREAD(job.Dbf, recNo, &rec) != 0) return;
  rec.Incl = include ? 1 : 0;
  if (TFDWRITE(job.Dbf, recNo, &rec, TF_LIVE) != 0) TFFATAL(MSG_NEWS_REC_WRITE);
}

void applyAction(const EXPORTJOB& job, int32_t recNo, char action) {
  switch (action) {
    case 'A': case 'a': setInclude(job, recNo, true); break;
    case 'I': case 'i': setInclude(job, recNo, false); break;
    case 'D': case 'd': {
      NewsTable news;
      news.dbf = job.Dbf;
      news.ndx = job.Ndx;
      if (REMOVENEWS(news, recNo) != 0) TFFATAL(MSG_NEWS_REMOVE);
      break;
    }
    default: break;
  }
}

int deleteMarks(const SelectPage& page) {
  int n = 0;
  for (const SelectRow& r : page.Rows)
    if (r.RecNo > 0 && (r.Action[0] == 'D' || r.Action[0] == 'd')) ++n;
  return n;
}

// A deletion cannot be taken back: asked before a page's D marks are done.
bool deletesConfirmed(int n) {
  const std::string question =
      n == 1 ? std::string("1 item will be deleted for good. Delete it? (Y/N)")
             : std::to_string(n) + " items will be deleted for good. Delete them? (Y/N)";
  bool yes = false;
  scr::checked(scr::askYesNo(question, false, &yes));
  return yes;
}

// How the operator left the window: the items whose pages were ended by
// another key than Esc have their actions decided (all of them when the
// export is to run).
struct Selection {
  bool exportNow = false;
  size_t decided = 0;
};

// Runs the pages over the items as read, without the data lock: the
// operator's actions are kept in `actions`, one per item, and applied only
// once the lock is taken again. A page whose D marks are not confirmed
// comes back with its marks as they were.
Selection selectItems(const std::vector<ShownItem>& shown, std::vector<char>& actions) {
  SelectWindow window;
  SelectPage page;
  for (size_t from = 0;; from += kSelectRows) {
    fillPage(shown, actions, from, page);
    const bool lastPage = from + kSelectRows >= shown.size();
    PageEnd end;
    do {
      end = window.run(page);
      if (end == PageEnd::Escape) return Selection{false, from};
    } while (deleteMarks(page) > 0 && !deletesConfirmed(deleteMarks(page)));
    for (int row = 0; row < kSelectRows && from + row < shown.size(); ++row)
      actions[from + row] = page.Rows[row].Action[0];
    if (end == PageEnd::Export || lastPage) return Selection{true, shown.size()};
  }
}

LayoutBody layoutOf(char format) {
  switch (format) {
    case '1': return SIMPLEBODY;
    case '2': return PAPERBODY;
    case '3': return HEADERBODY;
    default: return nullptr;
  }
}

void copyTrimmed(std::string& to, const char* slot, size_t size) {
  to.assign(TRIMBLANKS(SLOTTEXT(slot, size)));
}

// The item of `rec` through the layout writer, its text in `text` when
// given; false when it could not be written, after which the pass writes
// nothing more.
void writeItem(EXPORTJOB& job, LayoutBody& body, bool& ok, int32_t recNo, const NewsRecT& rec,
               std::string* text = nullptr) {
  if (!body) return;
  job.Item.RecNo = recNo;
  job.Item.Memo = rec.Memo;
  job.Item.TextRead = text != nullptr;
  if (text) job.ItemText.swap(*text);
  copyTrimmed(job.Item.Title, rec.Title, sizeof rec.Title);
  copyTrimmed(job.Item.Time, rec.Time, sizeof rec.Time);
  copyTrimmed(job.Item.FmtDate, rec.FmtDate, sizeof rec.FmtDate);
  const bool written = WRITEITEM(job, body);
  job.Item.TextRead = false;
  if (!written) {
    ok = false;
    body = nullptr;
  } else {
    ++job.Written;
  }
}

// Export pass over the whole index, last key first: every included item of
// the conference written, every record passed over left included. False
// when a bulletin file could not be written (job.FailedFile); the walk then
// goes on without writing, as it does when `body` is null.
bool walkWholeIndex(EXPORTJOB& job, LayoutBody body) {
  bool ok = true;
  KeyBuf key = {};
  NewsRecT rec;
  NewestItems newest(job.Limit, NEWSNOW(), BoardOptions.Date_Fmt);
  for (int32_t r = walked(TFILAST(job.Ndx, key)); r > 0; r = walked(TFIPREV(job.Ndx, key))) {
    if (TFDREAD(job.Dbf, r, &rec) != 0) continue;
    if (!sameConf(rec.ConfNr, job.ConfKey) || !rec.Incl) {
      if (!rec.Incl) {
        rec.Incl = 1;
        if (TFDWRITE(job.Dbf, r, &rec, TF_LIVE) != 0) TFFATAL(MSG_NEWS_REC_WRITE);
      }
      continue;
    }
    if (newest.keep(rec)) writeItem(job, body, ok, r, rec);
  }
  return ok;
}

// The records of `excluded` the index names, included again: what the
// whole-index pass does to them. One walk over the keys alone, and only
// when there are such records. Returns those the index does not name.
std::vector<int32_t> includeIndexed(const EXPORTJOB& job, const std::vector<int32_t>& excluded) {
  if (excluded.empty()) return {};
  std::vector<bool> wanted(static_cast<size_t>(excluded.back()) + 1);
  for (int32_t r : excluded) wanted[static_cast<size_t>(r)] = true;
  KeyBuf key = {};
  for (int32_t r = walked(TFILAST(job.Ndx, key)); r > 0; r = walked(TFIPREV(job.Ndx, key))) {
    const size_t at = static_cast<size_t>(r);
    if (at >= wanted.size() || !wanted[at]) continue;
    wanted[at] = false;
    includeRecord(job, r);
  }
  std::vector<int32_t> left;
  for (const int32_t r : excluded)
    if (wanted[static_cast<size_t>(r)]) left.push_back(r);
  return left;
}

// Export pass: the conference's keys, last first, then the records outside
// them that the index names and that were left out. The bulletins and the
// table end as the whole-index pass leaves them, which runs instead when
// the conference has items outside its keys. `view` is the table as it is
// now. False when a bulletin file could not be written (job.FailedFile);
// the pass then goes on without writing, so that every record it passes
// still leaves included, as it does when `write` is false.
// Texts read together: enough to keep the reading thread's overhead small,
// few enough that two batches of the longest texts fit in memory.
constexpr size_t kTextBatch = 1024;

bool exportItems(EXPORTJOB& job, bool write, ConfView& view) {
  job.FooterDone = false;
  job.Written = 0;
  LayoutBody body = write ? layoutOf(job.Conf.Format[0]) : nullptr;
  if (view.table.strayItems) return walkWholeIndex(job, body);
  const std::vector<int32_t>& entries = view.entries;
  std::vector<NewsRecT>& recs = view.table.recs;
  // Which entries are written, last key first; the others leave included.
  // Items past the conference's limit stay as they are, only not written.
  NewestItems newest(job.Limit, NEWSNOW(), BoardOptions.Date_Fmt);
  std::vector<size_t> items;
  std::vector<bool> includedNow;  // a record met again under a second key is included
  for (size_t i = entries.size(); i-- > 0;) {
    if (view.table.results[i] != 0) continue;
    NewsRecT& rec = recs[i];
    const size_t at = static_cast<size_t>(entries[i]);
    if (!rec.Incl && at < includedNow.size() && includedNow[at]) rec.Incl = 1;
    if (!sameConf(rec.ConfNr, job.ConfKey) || !rec.Incl) {
      if (!rec.Incl) {
        includeRecord(job, entries[i]);
        if (at >= includedNow.size()) includedNow.resize(at + 1);
        includedNow[at] = true;
      }
      continue;
    }
    if (newest.keep(rec)) items.push_back(i);
  }
  // The texts of a batch of items read together, the next batch read
  // while this one is written.
  bool ok = true;
  if (body) {
    std::vector<int32_t> blocks;
    blocks.reserve(items.size());
    for (const size_t i : items) {
      const int32_t block = recs[i].Memo;  // a copy: the member is unaligned
      blocks.push_back(block);
    }
    MemoPrefetch texts(job.Dbf, std::move(blocks), kTextBatch);
    for (size_t k = 0; k < texts.batches() && body; ++k) {
      MemoPrefetch::Batch& batch = texts.take(k);
      for (size_t j = 0; j < batch.texts.size(); ++j) {
        if (batch.results[j] < 0) batch.texts[j].clear();  // written without text
        const size_t i = items[texts.first(k) + j];
        writeItem(job, body, ok, entries[i], recs[i], &batch.texts[j]);
      }
    }
  }
  view.table.leftOut = includeIndexed(job, view.table.excluded);
  view.table.passDone = true;
  return ok;
}

// The More Code line once at the end of the export, after the last item
// still waiting in the open files, or alone in a file of its own.
bool putMoreAtEnd(EXPORTJOB& job, BulletinOutput& out) {
  const char codes = BoardOptions.Codes;
  if (BoardOptions.Send_More != 'E' || ISBLANK(SLOTTEXT(BoardOptions.More_Code))) return true;
  if (!KNOWNCODES(codes)) return true;
  if (out.isOpen()) {
    PUTMORE(out.colour());
    return true;
  }
  const std::string& name = codes == 'A' ? job.ColourName : job.PlainName;
  const int fd = codes == 'A' ? job.ColourFd : job.PlainFd;
  BulletinFile file;
  if (!(fd >= 0 ? file.open(fd) : file.open(name))) {
    job.FailedFile = name;
    return false;
  }
  PUTMORE(file.text());
  if (!file.close()) {
    job.FailedFile = name;
    return false;
  }
  return true;
}

// Opens the news table and index into the job and, for the export pass,
// reads its conference (the selection's first read needs only its number).
// False, with what the export ends with in refused, when there is no news
// table or it is not one the export can use.
bool openJob(EXPORTJOB& job, int16_t confNumber, ExportOutcome& refused, bool readConf = true) {
  job.Dbf = TFDOPEN(NEWS_TABLE);
  if (job.Dbf < 0) {
    // Only a table that is not there means no news; one that is there and
    // does not open is damaged or cannot be used, never "no items".
    if (NEWSTEXTEXISTS()) TFFATALIN(NEWS_TABLE, MSG_NEWS_OPEN);
    refused.end = ExportEnd::NoNews;
    refused.message = MSG_NO_NEWS;
    return false;
  }
  std::string why = NEWSLAYOUTERROR(job.Dbf);
  if (why.empty()) why = NEWSNUMBERSERROR(job.Dbf);
  if (!why.empty()) {
    TFDCLOSE(job.Dbf);
    job.Dbf = -1;
    refused.end = ExportEnd::Failed;
    refused.failedFile = std::string(NEWS_TABLE) + ".dbf";
    refused.message = why;
    return false;
  }
  job.Ndx = TFIOPEN(NEWS_TABLE);
  if (job.Ndx < 0 && TfErr == TFE_LKIND) TFFATAL(MSG_NEWS_INDEX_OPEN);
  CONFKEY(confNumber, job.ConfKey);
  if (!readConf) return true;
  ConfFiles conf;
  if (OPENCONF(conf)) {
    if (FINDCONF(conf, job.ConfKey, job.Conf) <= 0) job.Conf = ConfRec{};
    CLOSECONF(conf);
  }
  std::string sysop(TRIMBLANKS(SLOTTEXT(job.Conf.Sysop)));
  std::memset(job.Conf.Sysop, 0, sizeof job.Conf.Sysop);
  std::memcpy(job.Conf.Sysop, sysop.data(), sysop.size());
  return true;
}

ExportOutcome ended(ExportEnd end, const char* message = "") {
  ExportOutcome outcome;
  outcome.end = end;
  outcome.message = message;
  return outcome;
}

// The export pass and the bulletins put in place, inside the session, with
// `view` the table as it is now.
ExportOutcome writeConference(EXPORTJOB& job, ConfView& view, char codes) {
  ExportOutcome outcome;
  BulletinNames names = BULLETINNAMES(SLOTTEXT(job.Conf.Path), SLOTTEXT(job.Conf.ANSI_Nm),
                                      SLOTTEXT(job.Conf.ASCII_Nm), BoardOptions.Codes);
  // Every export deletes both names; the dialect writes one or both.
  std::vector<std::string> writes = {names.plain};
  if (codes == 'A') writes.insert(writes.begin(), names.colour);
  std::vector<std::string> replaces = {names.colour, names.plain};
  const WebExport web(job.Conf, names);
  web.addNames(replaces, writes);
  const AnsiExtras extras(job.Conf, names);
  extras.addNames(replaces, writes);
  BulletinSwap swap;
  const bool prepared = swap.prepare(replaces, writes);
  if (!prepared && swap.cannotReplace()) {
    outcome.end = ExportEnd::Failed;
    outcome.failedFile = swap.failedName();
    outcome.why = swap.why();
    outcome.message = swap.sameAs().empty()
                          ? failureMessage("Cannot replace ", outcome.failedFile)
                          : failureMessage("Same file as another bulletin: ", outcome.failedFile);
    return outcome;
  }
  job.ColourName = swap.writeName(names.colour);
  job.PlainName = swap.writeName(names.plain);
  job.ColourFd = swap.writeFd(names.colour);
  job.PlainFd = swap.writeFd(names.plain);

  BulletinOutput out;
  job.Out = &out;
  bool writtenOk = false;
  if (prepared) {
    writtenOk = exportItems(job, true, view) && putMoreAtEnd(job, out);
  } else {
    // Nothing can be written; the walk still leaves every record included.
    exportItems(job, false, view);
    job.FailedFile = swap.failedName();
    outcome.why = swap.why();
  }
  if (!out.close(job)) writtenOk = false;
  if (writtenOk && !web.write(job, swap, out.marks())) writtenOk = false;
  if (writtenOk && !extras.write(job, swap)) writtenOk = false;
  job.Out = nullptr;
  closeNews(job);  // the table's changes stored before the bulletins go in place
  // A read or write of the news files that failed on the way left the
  // bulletins short of what the table holds: none of them goes in place,
  // and the table's changes are rolled back.
  if (TFSFAILED()) {
    swap.discard();
    TFFATAL(MSG_NEWS_REC_READ);
  }
  if (writtenOk && !swap.commit()) {
    writtenOk = false;
    job.FailedFile = swap.failedName();
    outcome.why = swap.why();
  }
  outcome.items = job.Written;
  outcome.files = swap.replaced();
  if (!writtenOk) {
    outcome.end = ExportEnd::Failed;
    outcome.failedFile = swap.finalName(job.FailedFile);
    swap.discard();
    outcome.message = failureMessage(swap.cannotReplace() ? "Cannot replace " : "Cannot write ",
                                     outcome.failedFile);
    return outcome;
  }
  outcome.end = ExportEnd::Written;
  return outcome;
}


// The table's summary as the export pass leaves it, when the pass knew the
// whole table: every live record included but those of leftOut. None after
// the whole-index pass or when an entry's record could not be read.
bool summaryAfter(const ConfView& view, NewsSummary& out) {
  const TableRead& t = view.table;
  if (!t.factsKnown || !t.passDone || t.strayItems) return false;
  for (const int16_t r : t.results)
    if (r < 0) return false;
  out.excluded = t.leftOut;
  out.perConf = t.facts.perConf;
  return true;
}

// Every item, as F10 on the first page gives, in one session; `after` the
// table's summary once the session is stored.
ExportOutcome exportAll(int16_t confNumber, char codes, const NewsLimit& limit,
                        std::optional<NewsSummary>& after) {
  EXPORTJOB job;
  job.Limit = limit;
  ExportOutcome refused;
  if (!openJob(job, confNumber, refused)) return refused;
  const NewsClosed closed{job};
  ConfView view = viewConference(job);
  if (markConference(job, view).empty()) return ended(ExportEnd::NoItems, MSG_NO_ITEMS);
  ExportOutcome outcome = writeConference(job, view, codes);
  NewsSummary summary;
  if (summaryAfter(view, summary)) after = std::move(summary);
  return outcome;
}

// The selection window. No lock is held while the operator reads: the
// items are read in a session of their own, which stores nothing; when the
// window ends the export takes the lock again, and stores only when the
// conference's items are still those shown (else it says so and shows
// them again).
ExportOutcome exportSelected(int16_t confNumber, char codes, const NewsLimit& limit) {
  std::vector<ShownItem> shown;
  {
    if (!TRYSTORE()) return ended(ExportEnd::Busy, MSG_FILES_IN_USE);
    EXPORTJOB job;
    ExportOutcome refused;
    if (!openJob(job, confNumber, refused, false)) {
      TFSROLLBACK();
      return refused;
    }
    ConfView view = viewConference(job);
    shown = readShown(job, markConference(job, view, false));
    // Nothing of this session is stored: the marking pass runs when the
    // window ends. A read that failed is told as the commit tells it
    // (which stores nothing either), never shown as a window of wrong items.
    closeNews(job);
    if (TFSFAILED())
      ENDSTORE();
    else
      TFSROLLBACK();
  }
  if (shown.empty()) return ended(ExportEnd::NoItems, MSG_NO_ITEMS);

  std::vector<char> actions(shown.size(), 'A');
  for (;;) {
    const Selection chosen = selectItems(shown, actions);
    if (!TRYSTORE()) {
      scr::checked(scr::showError(MSG_FILES_IN_USE));
      if (!chosen.exportNow) return ended(ExportEnd::Abandoned);
      continue;  // the window again, the operator's actions kept
    }
    EXPORTJOB job;
    job.Limit = limit;
    ExportOutcome refused;
    if (!openJob(job, confNumber, refused)) {
      TFSROLLBACK();
      return refused;
    }
    const NewsClosed closed{job};
    ConfView view = viewConference(job);
    const std::vector<ShownItem> now = readShown(job, markConference(job, view));
    if (TFSFAILED()) {
      // What was read cannot be compared: the commit fails and says why.
      closeNews(job);
      ENDSTORE();
      return ended(ExportEnd::Failed);
    }
    if (chosen.exportNow && !sameItems(shown, now)) {
      TFSROLLBACK();
      closeNews(job);
      // An item's action stays with it while it is the same item.
      std::vector<char> kept(now.size(), 'A');
      for (size_t i = 0; i < now.size(); ++i)
        for (size_t j = 0; j < shown.size(); ++j)
          if (sameItem(now[i], shown[j])) kept[i] = actions[j];
      shown = now;
      actions = kept;
      if (shown.empty()) return ended(ExportEnd::NoItems, MSG_NO_ITEMS);
      scr::checked(scr::showError(MSG_ITEMS_CHANGED));
      continue;
    }
    // Esc: the actions of the pages ended before stay applied, on the
    // items that are still those shown.
    for (size_t j = 0; j < chosen.decided; ++j)
      for (const ShownItem& item : now)
        if (sameItem(item, shown[j])) applyAction(job, item.recNo, actions[j]);
    if (!chosen.exportNow) {
      closeNews(job);
      ENDSTORE();
      return ended(ExportEnd::Abandoned);
    }
    view = viewConference(job, false);  // the operator's actions changed it
    ExportOutcome outcome = writeConference(job, view, codes);
    closeNews(job);
    ENDSTORE();
    return outcome;
  }
}

}  // namespace

ExportOutcome EXPORTCONF(int16_t confNumber, ExportChoice choice) {
  // Without a colour-code dialect no bulletin would be written, so the old
  // ones must not be deleted either (a damaged options file leaves Codes 0).
  const char codes = BoardOptions.Codes;
  if (!KNOWNCODES(codes)) {
    ExportOutcome outcome;
    outcome.end = ExportEnd::NoDialect;
    outcome.message = MSG_NO_DIALECT;
    return outcome;
  }
  NewsLimit limit;
  std::string limitError;
  if (!NEWSLIMITFOR(confNumber, limit, limitError)) {
    ExportOutcome outcome;
    outcome.end = ExportEnd::BadLimit;
    outcome.message = limitError;
    return outcome;
  }
  if (choice == ExportChoice::Select) return exportSelected(confNumber, codes, limit);
  // Marks, deletions and Include flags of one export reach the news table
  // together, and no other program changes it in between.
  if (!TRYSTORE()) return ended(ExportEnd::Busy, MSG_FILES_IN_USE);
  std::optional<NewsSummary> after;
  ExportOutcome outcome = exportAll(confNumber, codes, limit, after);
  // The table as this export stored it, for the next export and open: kept
  // before the lock goes, so that no other program's change comes between.
  ENDSTORE([&after] {
    if (after) NEWSSUMMARYKEEP(*after);
  });
  BulletinSwap::dropBackups();  // the set stands: the old files go
  return outcome;
}

namespace {

// "12 items \x1A out/NEWSA, NEWS": each file after the first without the
// directory they share.
std::string writtenWord(const ExportOutcome& outcome) {
  std::string word = std::to_string(outcome.items) + (outcome.items == 1 ? " item" : " items");
  if (outcome.files.empty()) return word + ", no bulletin written";
  const std::string& first = outcome.files.front();
  const std::string dir = first.substr(0, first.rfind('/') + 1);
  word += " \x1A " + first;
  for (size_t i = 1; i < outcome.files.size(); ++i) {
    const std::string& f = outcome.files[i];
    word += ", ";
    word += f.compare(0, dir.size(), dir) == 0 ? f.substr(dir.size()) : f;
  }
  return word;
}

}  // namespace

void EXPORTNEWS(int16_t confNumber) {
  const ExportOutcome outcome = EXPORTCONF(confNumber, ExportChoice::Select);
  if (!outcome.message.empty()) showExportError(outcome.message);
  else if (outcome.end == ExportEnd::Written) scr::tellStatus(writtenWord(outcome));
}
