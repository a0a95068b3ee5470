/*
 * Reads a conference's bulletin files into decoded pictures and lets the operator scroll through
 * them on the full screen. VIEWNEWS checks the dialect, fetches the conference record, derives the
 * file names and decodes the files before it opens the window, so a missing bulletin is reported
 * without one. BulletinView then loops over drawing and keys until Esc. It works on the pictures
 * in memory and does not go back to the files.
 */
#include "export/view/view_news.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/tffatal.h"
#include "export/layouts/bulletin_names.h"
#include "export/layouts/colour_codes.h"
#include "export/layouts/layout_rules.h"
#include "os/file.h"
#include "screen/core/fatal.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/widgets/errorbox.h"
#include "settings/conf_table.h"
#include "settings/options.h"

namespace {

constexpr int kWheelRows = 3;


// Bytes asked for in one read.
constexpr size_t kReadPiece = 64 * 1024;

// The text of a file name cut from the left to `width`, where its own name is.
std::string tail(const std::string& name, size_t width) {
  if (name.size() <= width) return name;
  std::string cut("...");
  // The three dots count towards the width: a name of 20 characters cut to 10 becomes the dots and
  // its last 7. The width must be at least 3, as the subtraction is unsigned.
  cut.append(name, name.size() - (width - 3), std::string::npos);
  return cut;
}

void showViewError(const std::string& message) { scr::checked(scr::showError(message)); }

struct Shown {
  std::string name;
  BulletinPicture pic;
};

// Scrolls through one file at a time. It holds a reference to the caller's list, which must not be
// empty and must outlive the view. top_, the first row shown, stays between 0 and lastTop().
class BulletinView {
 public:
  // The last screen row is kept for the status line: 25 rows leave 24 for the bulletin.
  BulletinView(std::vector<Shown>& files, int rows) : files_(files), height_(rows - 1) {}

  void run() {
    for (;;) {
      draw();
      const uint16_t key = scr::getKey();
      const int last = lastTop();
      switch (key) {
        case scr::key::Esc: return;
        case scr::key::Up: top_ = std::max(0, top_ - 1); break;
        case scr::key::Down: top_ = std::min(last, top_ + 1); break;
        // The wheel: three rows a turn, as terminals scroll.
        case scr::key::WheelUp: top_ = std::max(0, top_ - kWheelRows); break;
        case scr::key::WheelDown: top_ = std::min(last, top_ + kWheelRows); break;
        case scr::key::PgUp: top_ = std::max(0, top_ - height_); break;
        case scr::key::PgDn: top_ = std::min(last, top_ + height_); break;
        case scr::key::Home: top_ = 0; break;
        case scr::key::End: top_ = last; break;
        case scr::key::Tab:
          if (files_.size() > 1) {
            shown_ = (shown_ + 1) % files_.size();
            // Tab keeps the position where it can, but the other file may be shorter: with 24 rows
            // in view, row 76 becomes 16 in a file of 40 rows. lastTop() is asked again because
            // `last` belongs to the file just left.
            top_ = std::min(top_, lastTop());
          } else {
            scr::beep();
          }
          break;
        default: break;
      }
    }
  }

 private:
  const BulletinPicture& pic() const { return files_[shown_].pic; }
  int rowCount() const { return static_cast<int>(pic().rows.size()); }
  // The top row that puts the file's end at the bottom of the view: 100 rows in a view of 24 give
  // 76. A file that fits gives 0 and does not scroll.
  int lastTop() const { return std::max(0, rowCount() - height_); }

  void draw() const {
    for (int r = 0; r < height_; ++r) {
      const auto at = static_cast<size_t>(top_ + r);
      if (at < pic().rows.size()) {
        const BulletinRow& row = pic().rows[at];
        for (int c = 0; c < kBulletinCols; ++c) {
          const BulletinCell& cell = row[static_cast<size_t>(c)];
          scr::checked(scr::writeCharAt(r, c, cell.glyph, cell.attr));
        }
      } else {
        // Rows past the end are cleared, or a shorter file would leave parts of the one before on
        // the screen.
        scr::checked(scr::clearRow(r, 0, kBulletinCols, 0x07));
      }
    }
    drawStatus();
  }

  void drawStatus() const {
    // Rows are counted from 1 for the operator, and a plus sign after the count tells that the
    // picture was cut.
    const int count = rowCount();
    char where[64];
    if (count == 0)
      std::snprintf(where, sizeof where, "  empty%s", pic().cut ? "+" : "");
    else
      std::snprintf(where, sizeof where, "  rows %d-%d of %d%s", top_ + 1,
                    std::min(count, top_ + height_), count, pic().cut ? "+" : "");
    std::string keys = "PgUp PgDn Home End";
    if (files_.size() > 1) keys += shown_ == 0 ? "  Tab ASCII copy" : "  Tab colour codes";
    keys += "  Esc ";
    // What is left for the name after the leading blank, the row range, the keys and one blank
    // before the keys.
    const size_t room = kBulletinCols - 1 - std::strlen(where) - keys.size() - 1;
    std::string line(1, ' ');
    line += tail(files_[shown_].name, room);
    line += where;
    // Pads with blanks up to where the keys begin, so that they end at the right edge.
    line.resize(kBulletinCols - keys.size(), ' ');
    line += keys;
    scr::checked(scr::writeAt(height_, 0, line, kViewStatusAttr));
  }

  std::vector<Shown>& files_;
  int height_;
  size_t shown_ = 0;
  int top_ = 0;
};

// The conference's record; false (after the error box) when it is gone.
bool readConference(int16_t confNumber, ConfRec& rec) {
  ConfFiles files;
  if (!OPENCONF(files)) TFFATALIN(CONF_TABLE, "Conference database open failure");
  char key[CONF_KEYLEN + 1];
  CONFKEY(confNumber, key);
  const int32_t found = FINDCONF(files, key, rec);
  // A negative result is a database failure and ends the program; 0 only means that there is no
  // such record, which the operator is told.
  if (found < 0) TFFATALIN(CONF_TABLE, "Conference not found");
  // Closed before the error box, so the files are not held open while it is shown.
  CLOSECONF(files);
  if (found == 0) {
    showViewError("Conference not found");
    return false;
  }
  return true;
}

}  // namespace

ViewFiles VIEWFILES(const ConfRec& conf, char codes) {
  const BulletinNames names =
      BULLETINNAMES(SLOTTEXT(conf.Path), SLOTTEXT(conf.ANSI_Nm), SLOTTEXT(conf.ASCII_Nm), codes);
  ViewFiles files;
  // Only dialect A has a colour file beside the plain one. For the others the single bulletin goes
  // under the plain name, and that file is shown as the colour one.
  if (codes == 'A') {
    files.colour = names.colour;
    // If both names are the same, the file is offered once.
    if (names.plain != names.colour) files.plain = names.plain;
  } else {
    files.colour = names.plain;
  }
  return files;
}

bool READBULLETIN(const std::string& path, char codes, BulletinPicture& pic) {
  if (path.empty()) return false;
  const os::Fd fd = os::open(path.c_str(), O_RDONLY);
  if (!fd) return false;
  BulletinDecoder decoder(codes);
  std::vector<char> piece(kReadPiece);
  while (!decoder.done()) {
    const ssize_t got = os::readSome(fd.get(), piece.data(), piece.size());
    // End of file and a read error both stop the loop, and what came before is still shown. An
    // empty file therefore gives an empty picture and true.
    if (got <= 0) break;
    decoder.feed(std::string_view(piece.data(), static_cast<size_t>(got)));
  }
  pic = decoder.finish();
  return true;
}

void VIEWNEWS(int16_t confNumber) {
  const char codes = BoardOptions.Codes;
  if (!KNOWNCODES(codes)) {
    showViewError(MSG_NO_DIALECT);
    return;
  }
  ConfRec conf{};
  if (!readConference(confNumber, conf)) return;
  const ViewFiles names = VIEWFILES(conf, codes);

  std::vector<Shown> files(1);
  files[0].name = names.colour;
  if (!READBULLETIN(names.colour, codes, files[0].pic)) {
    const std::string what = MSG_VIEW_NOT_FOUND;
    // The message takes 17 of the 74 characters, which leaves 57 for the name. Without a name the
    // text reads "No bulletin file named".
    showViewError(what + tail(names.colour.empty() ? "named" : names.colour, 74 - what.size()));
    return;
  }
  // The plain copy is optional: if it has no name or cannot be opened, the list keeps one file and
  // Tab just beeps.
  Shown plain;
  plain.name = names.plain;
  // The plain copy holds no codes: only what any terminal does with bytes.
  if (READBULLETIN(names.plain, '\0', plain.pic)) files.push_back(std::move(plain));

  scr::WindowLayout win;
  win.rect = {0, 0, scr::screenRows() - 1, kBulletinCols - 1};
  win.box = 5;
  win.attr = 0x07;
  scr::checked(scr::openWindow(win));
  BulletinView(files, scr::screenRows()).run();
  scr::checked(scr::closeWindow());
}
