#include "export/web/web_export.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "db/tfile.h"
#include "export/web/atom_feed.h"
#include "export/layouts/bulletin_decode.h"
#include "export/web/feed_time.h"
#include "export/layouts/layout_item.h"
#include "export/layouts/layout_rules.h"
#include "export/web/web_page.h"
#include "news/news_table.h"
#include "os/file.h"
#include "settings/options.h"
#include "settings/web_option.h"

namespace {

constexpr size_t kReadPiece = 64 * 1024;

std::string withExtension(std::string_view name, const char* ext) {
  const size_t dot = name.rfind('.');
  std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
  return out + ext;
}

// The web names' extensions take the case of the bulletin's name: of its
// own extension's letters when it has any, else of the whole name's; lower
// case when any of those letters is (NEWS, NEWS.ASC -> .HTML; news,
// News, NEWS.asc -> .html).
bool lowerCaseName(std::string_view name) {
  auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  auto isLower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view ext = name.substr(dot + 1);
    if (std::any_of(ext.begin(), ext.end(), isLetter)) name = ext;
  }
  return std::any_of(name.begin(), name.end(), isLower);
}

std::string baseOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool sameName(const std::string& a, const std::string& b) {
  return !a.empty() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string digits(std::string_view number) {
  std::string out;
  for (char c : number)
    if (c >= '0' && c <= '9') out += c;
  return out.empty() ? "0" : out;
}

// Writes the bytes into the export's empty temporary file.
bool writeFile(int fd, const std::string& bytes) {
  if (fd < 0) return false;
  return os::writeAt(fd, 0, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// The row an item starts on when the one before it ended with the cursor
// where the decoder has it.
size_t nextItemRow(const BulletinDecoder& d) {
  return d.cursorCol() == 0 ? d.cursorRow() : d.cursorRow() + 1;
}

// Decodes the colour-code bulletin, noting the first row of every item
// after the first (firstRows[i] for item i + 1). False when it cannot be read.
bool decodeMarked(int fd, char codes, const std::vector<ItemMark>& marks, BulletinPicture& pic,
                  std::vector<size_t>& firstRows) {
  if (fd < 0) return false;
  BulletinDecoder decoder(codes);
  std::vector<char> buf(kReadPiece);
  off_t fed = 0;
  size_t mark = 0;
  auto known = [&] { return mark < marks.size() && marks[mark].end >= 0; };
  auto noteReached = [&] {
    for (; known() && marks[mark].end <= fed; ++mark) firstRows.push_back(nextItemRow(decoder));
  };
  bool ok = true;
  noteReached();
  for (bool end = false; !end;) {
    const ssize_t n = os::readAt(fd, fed, buf.data(), buf.size());
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    end = static_cast<size_t>(n) < buf.size();  // short only at the end
    std::string_view piece(buf.data(), static_cast<size_t>(n));
    // Up to each mark inside the piece, then the rest.
    while (!piece.empty()) {
      size_t take = piece.size();
      if (known()) take = std::min(take, static_cast<size_t>(marks[mark].end - fed));
      decoder.feed(piece.substr(0, take));
      piece.remove_prefix(take);
      fed += static_cast<off_t>(take);
      noteReached();
    }
  }
  pic = decoder.finish();
  return ok;
}

std::string confTitle(const ConfRec& conf) {
  std::string name(TRIMBLANKS(SLOTTEXT(conf.Conf_Nm)));
  if (ISBLANK(name)) name = "Conference " + digits(SLOTTEXT(conf.Conf_Nr));
  return name;
}

}  // namespace

WebNames WEBNAMES(const ConfRec& conf, const BulletinNames& bulletins) {
  WebNames names;
  const std::string_view ascii = TRIMBLANKS(SLOTTEXT(conf.ASCII_Nm));
  if (ISBLANK(ascii)) return names;
  const bool lower = lowerCaseName(ascii);
  const BulletinNames page =
      BULLETINNAMES(SLOTTEXT(conf.Path), "", withExtension(ascii, lower ? ".html" : ".HTML"), 'A');
  const BulletinNames feed =
      BULLETINNAMES(SLOTTEXT(conf.Path), "", withExtension(ascii, lower ? ".xml" : ".XML"), 'A');
  for (const std::string* bulletin : {&bulletins.colour, &bulletins.plain}) {
    if (sameName(page.plain, *bulletin)) return names;
    if (sameName(feed.plain, *bulletin)) return names;
  }
  names.page = page.plain;
  names.feed = feed.plain;
  return names;
}

WebExport::WebExport(const ConfRec& conf, const BulletinNames& bulletins) : on_(WEBEXPORTON()) {
  if (on_) names_ = WEBNAMES(conf, bulletins);
  on_ = on_ && !names_.page.empty();
}

void WebExport::addNames(std::vector<std::string>& names,
                         std::vector<std::string>& written) const {
  if (!on_) return;
  for (const std::string* n : {&names_.page, &names_.feed}) {
    names.push_back(*n);
    written.push_back(*n);
  }
}

bool WebExport::write(EXPORTJOB& job, const BulletinSwap& swap,
                      const std::vector<ItemMark>& marks) const {
  if (!on_) return true;
  const char codes = BoardOptions.Codes;
  // The bulletin just written, read through the export's own descriptor.
  const std::string& bulletin = codes == 'A' ? job.ColourName : job.PlainName;
  BulletinPicture pic;
  std::vector<size_t> firstRows;
  if (!decodeMarked(codes == 'A' ? job.ColourFd : job.PlainFd, codes, marks, pic, firstRows)) {
    job.FailedFile = bulletin;
    return false;
  }

  const NewsMoment now = NEWSNOW();
  AtomFeed feed;
  feed.board = TRIMBLANKS(SLOTTEXT(BoardOptions.Bbs_Name));
  feed.conference = confTitle(job.Conf);
  feed.confNumber = digits(SLOTTEXT(job.Conf.Conf_Nr));
  feed.author = ITEMISSUER(job).name;
  feed.page = baseOf(names_.page);
  feed.self = baseOf(names_.feed);
  feed.now = RFC3339(now);

  std::vector<WebPageItem> items;
  EXPORTJOB reader;
  reader.Dbf = job.Dbf;
  NewsRecT rec;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (TFDREAD(job.Dbf, marks[i].recNo, &rec) != 0) std::memset(&rec, 0, sizeof rec);
    WebPageItem item;
    item.title = TRIMBLANKS(SLOTTEXT(rec.Title));
    item.firstRow = i == 0 || i - 1 >= firstRows.size() ? 0 : firstRows[i - 1];
    if (!items.empty()) item.firstRow = std::max(item.firstRow, items.back().firstRow);
    items.push_back(item);

    AtomEntry entry;
    entry.seq = digits(SLOTTEXT(rec.SeqNr));
    entry.title = item.title;
    entry.updated = FEEDSTAMP(SLOTTEXT(rec.FmtDate), SLOTTEXT(rec.Time), BoardOptions.Date_Fmt);
    std::memcpy(&reader.Item.Memo, &rec.Memo, sizeof reader.Item.Memo);
    READITEMTEXT(reader);
    entry.text = std::move(reader.ItemText);
    feed.entries.push_back(std::move(entry));
  }
  // Without known ends (one file for both bulletins) every item starts at
  // row 0: the headings, then the whole picture after the last one.

  const std::string pageName = swap.writeName(names_.page);
  if (!writeFile(swap.writeFd(names_.page), WEBPAGE({feed.board, feed.conference}, pic, items))) {
    job.FailedFile = pageName;
    return false;
  }
  const std::string feedName = swap.writeName(names_.feed);
  if (!writeFile(swap.writeFd(names_.feed), ATOMFEED(feed))) {
    job.FailedFile = feedName;
    return false;
  }
  return true;
}
