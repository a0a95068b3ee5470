#include "export/export_news.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfile.h"
#include "export/bulletin_file.h"
#include "export/bulletin_names.h"
#include "export/bulletin_output.h"
#include "export/bulletin_swap.h"
#include "export/colour_codes.h"
#include "export/export_job.h"
#include "export/export_select.h"
#include "export/header_item.h"
#include "export/layout_item.h"
#include "export/layout_rules.h"
#include "export/paper_item.h"
#include "export/simple_item.h"
#include "export/web_export.h"
#include "news/news_table.h"
#include "screen/core/fatal.h"
#include "screen/widgets/errorbox.h"
#include "settings/conf_table.h"
#include "settings/data_session.h"
#include "settings/options.h"

namespace {

void showExportError(const std::string& message) { scr::checked(scr::showError(message)); }

// Key buffers get the reached key and its NUL from the index layer.
using KeyBuf = char[16];

// The error box can show at most a screen's width of message; a long file
// name keeps its end, where the file's own name is.
std::string failureMessage(const char* what, const std::string& file) {
  constexpr size_t kMax = 74;
  std::string msg = std::string(what) + file;
  if (msg.size() > kMax) {
    const size_t keep = kMax - std::strlen(what) - 3;
    msg = std::string(what) + "..." + file.substr(file.size() - keep);
  }
  return msg;
}

void closeNews(EXPORTJOB& job) {
  TFDCLOSE(job.Dbf);
  if (job.Ndx >= 0) TFICLOSE(job.Ndx);
  job.Dbf = job.Ndx = -1;
  ntdf = ntnf = -1;
}

// A walk step gives 0 at the end; -1 is an index that cannot be read, which
// must not pass for a conference without items.
int32_t walked(int32_t recno) {
  if (recno == -1) TFFATAL(MSG_NEWS_INDEX_OPEN);
  return recno;
}

// The find also gives -1 for an empty index or no key at or after the
// conference's; those mean no items, anything else is a failure.
int32_t findFirstItem(int16_t ndx, char* key) {
  const int32_t r = TFIFINDKEY(ndx, key);
  if (r == -1 && TfErr != 0 && TfErr != TFE_IFIND_EMPTY && TfErr != TFE_IFIND_NONE)
    TFFATAL(MSG_NEWS_INDEX_OPEN);
  return r;
}

bool sameConf(const char* confNr, const char* confKey) {
  return std::memcmp(confNr, confKey, 4) == 0;
}

// Marking pass: every item of the conference is included; returns their
// record numbers in index order.
std::vector<int32_t> markConference(EXPORTJOB& job) {
  std::vector<int32_t> items;
  KeyBuf key = {};
  std::memcpy(key, job.ConfKey, 5);
  NewsRecT rec;
  for (int32_t r = findFirstItem(job.Ndx, key); r > 0; r = walked(TFINEXT(job.Ndx, key))) {
    if (TFDREAD(job.Dbf, r, &rec) != 0) {
      // Unreadable: the key still tells whether the walk has left the conference.
      if (!sameConf(key, job.ConfKey)) break;
      continue;
    }
    if (!sameConf(rec.ConfNr, job.ConfKey)) break;
    if (!rec.Incl) {
      rec.Incl = 1;
      TFDWRITE(job.Dbf, r, &rec);
    }
    items.push_back(r);
  }
  return items;
}

void fillPage(const EXPORTJOB& job, const std::vector<int32_t>& items, size_t from,
              SelectPage& page) {
  page = SelectPage{};
  NewsRecT rec;
  for (int row = 0; row < kSelectRows && from + row < items.size(); ++row) {
    SelectRow& r = page.Rows[row];
    const int32_t recNo = items[from + row];
    if (TFDREAD(job.Dbf, recNo, &rec) != 0) std::memset(&rec, 0, sizeof rec);
    std::strcpy(r.Action, "A");
    std::memcpy(r.Title, rec.Title, kSelectTitle);
    r.Title[kSelectTitle] = '\0';
    r.RecNo = recNo;
  }
}

void setInclude(const EXPORTJOB& job, int32_t recNo, bool include) {
  NewsRecT rec;
  if (TFDREAD(job.Dbf, recNo, &rec) != 0) return;
  rec.Incl = include ? 1 : 0;
  TFDWRITE(job.Dbf, recNo, &rec);
}

void applyPage(const EXPORTJOB& job, const SelectPage& page) {
  for (const SelectRow& r : page.Rows) {
    if (r.RecNo <= 0) continue;
    switch (r.Action[0]) {
      case 'A': case 'a': setInclude(job, r.RecNo, true); break;
      case 'I': case 'i': setInclude(job, r.RecNo, false); break;
      case 'D': case 'd': REMOVENEWS(r.RecNo); break;
      default: break;
    }
  }
}

// Runs the pages; false when the operator abandoned the export.
bool selectItems(const EXPORTJOB& job, const std::vector<int32_t>& items) {
  SelectWindow window;
  SelectPage page;
  for (size_t from = 0;; from += kSelectRows) {
    fillPage(job, items, from, page);
    const bool lastPage = from + kSelectRows >= items.size();
    const PageEnd end = window.run(page);
    if (end == PageEnd::Escape) return false;
    applyPage(job, page);
    if (end == PageEnd::Export || lastPage) return true;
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
  to.assign(TRIMRIGHT(SLOTTEXT(slot, size)));
}

// Export pass over the whole index, last key first. False when a bulletin
// file could not be written (job.FailedFile); the walk then goes on without
// writing, so that every record it passes still leaves included, as it
// does when `write` is false.
bool exportItems(EXPORTJOB& job, bool write) {
  job.FooterDone = false;
  job.Written = 0;
  LayoutBody body = write ? layoutOf(job.Conf.Format[0]) : nullptr;
  bool ok = true;
  KeyBuf key = {};
  NewsRecT rec;
  for (int32_t r = walked(TFILAST(job.Ndx, key)); r > 0; r = walked(TFIPREV(job.Ndx, key))) {
    if (TFDREAD(job.Dbf, r, &rec) != 0) continue;
    if (!sameConf(rec.ConfNr, job.ConfKey) || !rec.Incl) {
      if (!rec.Incl) {
        rec.Incl = 1;
        TFDWRITE(job.Dbf, r, &rec);
      }
      continue;
    }
    if (!body) continue;
    job.Item.RecNo = r;
    job.Item.Memo = rec.Memo;
    copyTrimmed(job.Item.Title, rec.Title, sizeof rec.Title);
    copyTrimmed(job.Item.Time, rec.Time, sizeof rec.Time);
    copyTrimmed(job.Item.FmtDate, rec.FmtDate, sizeof rec.FmtDate);
    if (!WRITEITEM(job, body)) {
      ok = false;
      body = nullptr;
    } else {
      ++job.Written;
    }
  }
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
  BulletinFile file;
  if (!file.open(name)) {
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

// The export from the marking pass to the last bulletin, inside a session.
ExportOutcome exportConference(int16_t confNumber, ExportChoice choice, char codes) {
  ExportOutcome outcome;
  EXPORTJOB job;
  job.Dbf = TFDOPEN(NEWS_TABLE);
  if (job.Dbf < 0) {
    outcome.end = ExportEnd::NoNews;
    outcome.message = MSG_NO_NEWS;
    return outcome;
  }
  job.Ndx = TFIOPEN(NEWS_TABLE);
  ntdf = job.Dbf;
  ntnf = job.Ndx;

  CONFKEY(confNumber, job.ConfKey);
  ConfFiles conf;
  if (OPENCONF(conf)) {
    if (FINDCONF(conf, job.ConfKey, job.Conf) <= 0) job.Conf = ConfRec{};
    CLOSECONF(conf);
  }
  std::string sysop(TRIMRIGHT(SLOTTEXT(job.Conf.Sysop)));
  std::memset(job.Conf.Sysop, 0, sizeof job.Conf.Sysop);
  std::memcpy(job.Conf.Sysop, sysop.data(), sysop.size());

  const std::vector<int32_t> items = markConference(job);
  if (items.empty()) {
    closeNews(job);
    outcome.end = ExportEnd::NoItems;
    outcome.message = MSG_NO_ITEMS;
    return outcome;
  }
  // Every item as the marking pass left it is what F10 on the first page
  // exports, its actions all "A".
  if (choice == ExportChoice::Select && !selectItems(job, items)) {
    closeNews(job);
    outcome.end = ExportEnd::Abandoned;
    return outcome;
  }

  BulletinNames names = BULLETINNAMES(SLOTTEXT(job.Conf.Path), SLOTTEXT(job.Conf.ANSI_Nm),
                                      SLOTTEXT(job.Conf.ASCII_Nm), BoardOptions.Codes);
  // Every export deletes both names; the dialect writes one or both.
  std::vector<std::string> writes = {names.plain};
  if (codes == 'A') writes.insert(writes.begin(), names.colour);
  std::vector<std::string> replaces = {names.colour, names.plain};
  const WebExport web(job.Conf, names);
  web.addNames(replaces, writes);
  BulletinSwap swap;
  const bool prepared = swap.prepare(replaces, writes);
  if (!prepared && swap.cannotReplace()) {
    closeNews(job);
    outcome.end = ExportEnd::Failed;
    outcome.failedFile = swap.failedName();
    outcome.message = failureMessage("Cannot replace ", outcome.failedFile);
    return outcome;
  }
  job.ColourName = swap.writeName(names.colour);
  job.PlainName = swap.writeName(names.plain);

  BulletinOutput out;
  job.Out = &out;
  bool writtenOk = false;
  if (prepared) {
    writtenOk = exportItems(job, true) && putMoreAtEnd(job, out);
  } else {
    // Nothing can be written; the walk still leaves every record included.
    exportItems(job, false);
    job.FailedFile = swap.failedName();
  }
  if (!out.close(job)) writtenOk = false;
  if (writtenOk && !web.write(job, swap, out.marks())) writtenOk = false;
  job.Out = nullptr;
  closeNews(job);
  if (writtenOk && !swap.commit()) {
    writtenOk = false;
    job.FailedFile = swap.failedName();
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
  // Marks, deletions and Include flags of one export reach the news table
  // together, and no other program changes it in between.
  if (!TRYSTORE()) {
    ExportOutcome outcome;
    outcome.end = ExportEnd::Busy;
    outcome.message = MSG_FILES_IN_USE;
    return outcome;
  }
  ExportOutcome outcome = exportConference(confNumber, choice, codes);
  ENDSTORE();
  return outcome;
}

void EXPORTNEWS(int16_t confNumber) {
  const ExportOutcome outcome = EXPORTCONF(confNumber, ExportChoice::Select);
  if (!outcome.message.empty()) showExportError(outcome.message);
}
