/*
 * Decides whether a colour bulletin gets a UTF-8 copy and a SAUCE record, and makes both from a
 * single read of the finished bulletin. The constructor settles the two choices, which the other
 * methods only consult. addNames has to run before the swap is prepared, because write later asks
 * that swap for the copy's temporary name. The record goes on last, after reading has ended, so
 * neither the copy nor the recorded size includes it.
 */
#include "export/run/ansi_extras.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "export/layouts/bulletin_decode.h"
#include "export/layouts/bulletin_file.h"
#include "export/layouts/layout_rules.h"
#include "export/layouts/sauce.h"
#include "export/layouts/utf8_copy.h"
#include "export/web/web_export.h"
#include "os/file.h"
#include "settings/bulletin_switches.h"
#include "settings/options.h"
#include "text/slot_text.h"

namespace {

constexpr size_t kReadPiece = 64 * 1024;

bool sameName(const std::string& a, const std::string& b) {
  // Case is ignored, and an empty name matches nothing, so a bulletin the conference lacks cannot
  // cancel the copy.
  return !a.empty() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

AnsiExtras::AnsiExtras(const ConfRec& conf, const BulletinNames& bulletins) {
  // Returning here leaves the member defaults, which turn addNames and write into no-ops.
  if (BoardOptions.Codes != 'A') return;
  sauce_ = SAUCEON();
  if (!UTF8COPYON()) return;
  copy_ = UTF8COPYNAME(SLOTTEXT(conf.Path), SLOTTEXT(conf.ANSI_Nm));
  // A name another file of the export has keeps that file.
  const WebNames web = WEBNAMES(conf, bulletins);
  for (const std::string* other : {&bulletins.colour, &bulletins.plain, &web.page, &web.feed})
    if (sameName(copy_, *other)) copy_.clear();
}

void AnsiExtras::addNames(std::vector<std::string>& names,
                          std::vector<std::string>& written) const {
  if (copy_.empty()) return;
  names.push_back(copy_);
  written.push_back(copy_);
}

bool AnsiExtras::write(EXPORTJOB& job, const BulletinSwap& swap) const {
  if (copy_.empty() && !sauce_) return true;
  BulletinIo& io = BULLETINIO();
  const std::string copyName = copy_.empty() ? std::string() : swap.writeName(copy_);
  BulletinFile copy;
  if (!copyName.empty() && !copy.open(copyName)) {
    job.FailedFile = copyName;
    return false;
  }

  // One read of the bulletin: the copy, and the rows the record counts.
  os::Fd fd = os::open(job.ColourName.c_str(), O_RDONLY);
  if (!fd) {
    job.FailedFile = job.ColourName;
    return false;
  }
  // The record counts at most 65535 rows; the decoder keeps no more.
  BulletinDecoder decoder('A', UINT16_MAX);
  std::vector<char> buf(kReadPiece);
  std::string out;
  uint64_t size = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = os::readSome(fd.get(), buf.data(), buf.size());
    if (n <= 0) {
      // Zero is the end of the file; a negative count is a failed read.
      ok = n == 0;
      if (!ok) job.FailedFile = job.ColourName;
      break;
    }
    const std::string_view piece(buf.data(), static_cast<size_t>(n));
    size += piece.size();
    if (sauce_) decoder.feed(piece);
    if (copy.isOpen()) {
      out.clear();
      UTF8COPY(piece, out);
      if (!copy.store(out, io)) {
        job.FailedFile = copyName;
        ok = false;
        break;
      }
    }
  }
  fd.close();
  // close() comes before the test of ok, so the copy is closed after a failure too, while the file
  // that failed first stays the one reported.
  if (copy.isOpen() && !copy.close() && ok) {
    job.FailedFile = copyName;
    ok = false;
  }
  if (!ok || !sauce_) return ok;

  const size_t rows = decoder.finish().rows.size();
  SauceFields f;
  f.title = TRIMBLANKS(SLOTTEXT(job.Conf.Conf_Nm));
  f.author = ITEMISSUER(job).name;
  f.group = TRIMBLANKS(SLOTTEXT(BoardOptions.Bbs_Name));
  f.date = SAUCETODAY();
  // Capped instead of cut: 4294967296 bytes would otherwise be recorded as 0, and here become
  // 4294967295.
  f.fileSize = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
  f.rows = static_cast<uint16_t>(std::min<size_t>(rows, UINT16_MAX));
  BulletinFile bulletin;
  // A failing close counts as a failed write.
  if (!bulletin.open(job.ColourName) || !bulletin.store(SAUCETAIL(f), io) || !bulletin.close()) {
    job.FailedFile = job.ColourName;
    return false;
  }
  return true;
}
