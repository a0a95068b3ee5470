// The conference screen: one form, run again and again over the form image
// of the conference shown. Every completed form is saved first; then the
// command key that ended it says what comes next.
#include "settings/conf_screen.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/tferr.h"
#include "db/tffatal.h"
#include "db/tfhandle.h"
#include "db/tfile.h"
#include "look/scheme.h"
#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/core/status.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/widgets/errorbox.h"
#include "screen/widgets/form.h"
#include "screen/widgets/yesno.h"
#include "settings/conf_table.h"
#include "settings/data_session.h"
#include "settings/options.h"
#include "settings/path_check.h"
#include "text/slot_text.h"

namespace {

namespace sk = scr::key;
namespace sch = scheme;

// Field tags of the form.
enum : int { kTagNr = 1, kTagName, kTagSysop, kTagSeq, kTagPath, kTagFormat, kTagAnsi, kTagAscii };

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Leading blanks, then digits only.
bool wellFormedNumber(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  for (size_t i = first; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A walk or find result; an index that cannot be read must not pass for
// "no more conferences".
int32_t walked(int32_t recno) {
  if (TFIWALK(recno) == TfWalk::Failed) TFFATALIN(CONF_TABLE, "Conference index open failure");
  return recno;
}

int32_t findKey(int16_t ndx, char* key) { return walked(TFIFINDKEY(ndx, key)); }

class ConfScreen {
 public:
  ConfScreen() = default;
  ConfScreen(const ConfScreen&) = delete;
  ConfScreen& operator=(const ConfScreen&) = delete;
  void run();

 private:
  void buildForm();
  void startNew();
  void load();
  bool save();
  void remove();
  void step(bool forward);

  int checkNumber(std::string& text);
  int checkPath(std::string& text);
  static int checkFormat(std::string& text);
  static int checkName(std::string& text);
  int checkBulletinName(std::string& text, std::string& own, const std::string& other);

  HomeDir home_;
  ConfFiles files_;  // closed whatever way the screen is left
  int32_t recno_ = 0;
  char key_[CONF_KEYLEN + 1] = {};
  bool adding_ = false;
  uint16_t command_ = 0;
  // The two bulletin names as the form now has them (its buffers are
  // written only when it completes).
  std::string ansi_, ascii_;
  ConfRec last_ {};   // the record as last read (or written)
  TfRecFlag flag_ = TF_LIVE;  // last_'s deletion flag as read
  ConfRec image_ {};  // what the form edits
  scr::Form form_;
};

void ConfScreen::startNew() {
  std::memset(&image_, 0, sizeof image_);
  std::strcpy(image_.Seqnc, "   1");
  adding_ = true;
}

void ConfScreen::load() {
  std::memset(&last_, 0, sizeof last_);
  const int16_t flag = TFDREADREC(files_.dbf, recno_, last_);
  if (flag == -1) TFFATALIN(CONF_TABLE, "Conference database open failure");
  flag_ = flag == TF_DELETED ? TF_DELETED : TF_LIVE;
  TFDREC2FORM(files_.dbf, reinterpret_cast<char*>(&image_), &last_, sizeof image_);
  adding_ = false;
}

bool ConfScreen::save() {
  if (!BEGINSTORE()) return false;
  if (adding_) {
    recno_ = TFDNEWREC(files_.dbf);
    if (recno_ == -1) TFFATALIN(CONF_TABLE, "Record write failed");
    std::memcpy(key_, image_.Conf_Nr, CONF_KEYLEN);
    key_[CONF_KEYLEN] = '\0';
    if (TFIPUTKEY(files_.ndx, key_, recno_) == -1) TFFATALIN(CONF_TABLE, "Adding conference index");
    // Like the table's header below, the index's nodes reach the disk with
    // every save: nothing the operator saved waits in a cache that a later
    // failed find or a crash could drop.
    if (TFIFLUSH(files_.ndx) == -1) TFFATALIN(CONF_TABLE, "Adding conference index");
    flag_ = TF_LIVE;
  }
  TFDFORM2REC(files_.dbf, &last_, reinterpret_cast<const char*>(&image_));
  if (TFDWRITEREC(files_.dbf, recno_, last_, flag_) == -1) TFFATALIN(CONF_TABLE, "Record write failed");
  // Brings the file's header (record count, date) up to date after every
  // save. A failed reopen leaves -1, and the next save reports it.
  files_.dbf = TFDREOPEN(files_.dbf);
  ENDSTORE();
  return true;
}

void ConfScreen::remove() {
  bool yes = false;
  scr::checked(scr::askYesNo("Delete this record (Enter=N)?", false, &yes));
  if (!yes || !BEGINSTORE()) return;
  char gone[CONF_KEYLEN + 1];
  std::memcpy(gone, key_, sizeof gone);
  if (TFIDELKEY(files_.ndx, key_, recno_) == -1 || TFIFLUSH(files_.ndx) == -1)
    TFFATAL("Deleting conference index");
  if (TFDDELREC(files_.dbf, recno_) == -1) TFFATAL("Record write failed");
  ENDSTORE();
  // Show the conference after the deleted one, else the one before it,
  // else a new one: never the deleted record, whose slot is now free.
  std::memcpy(key_, gone, sizeof key_);
  int32_t next = findKey(files_.ndx, key_);
  if (next <= 0 || next == recno_) next = walked(TFILAST(files_.ndx, key_));
  if (next <= 0 || next == recno_) {
    startNew();
    return;
  }
  recno_ = next;
  load();
}

void ConfScreen::step(bool forward) {
  char here[CONF_KEYLEN + 1];
  std::memcpy(here, key_, sizeof here);
  int32_t r = walked(forward ? TFINEXT(files_.ndx, key_) : TFIPREV(files_.ndx, key_));
  if (r > 0) {
    recno_ = r;
  } else {
    // Walked off an end: put the index back on the conference shown, so
    // that the other direction starts from it.
    std::memcpy(key_, here, sizeof key_);
    char found[CONF_KEYLEN + 1];
    std::memcpy(found, here, sizeof found);
    findKey(files_.ndx, found);
  }
  load();
}

int ConfScreen::checkNumber(std::string& text) {
  if (blank(text)) return scr::checked(scr::showError("Conference number is required")), 1;
  if (!adding_) {
    if (text != last_.Conf_Nr) return scr::checked(scr::showError("May not change number")), 1;
    return 0;
  }
  // Readers take the number's decimal value up to the first blank, so
  // " 5 1" would be read as conference 5.
  if (!wellFormedNumber(text)) return scr::checked(scr::showError("Invalid conference number")), 1;
  std::snprintf(key_, sizeof key_, "%s", text.c_str());
  char found[CONF_KEYLEN + 1];
  std::memcpy(found, key_, sizeof found);
  int32_t r = findKey(files_.ndx, found);
  if (r != 0 && r != -1 && std::memcmp(found, text.c_str(), CONF_KEYLEN) == 0)
    return scr::checked(scr::showError("Conference number exists")), 1;
  return 0;
}

int ConfScreen::checkPath(std::string& text) {
  char path[sizeof image_.Path];
  std::snprintf(path, sizeof path, "%s", text.c_str());
  bool ok = NEWSPATHEXISTS(path, home_);
  text = path;  // stored without the trailing blanks and "/"
  if (!ok && !path[0]) return scr::checked(scr::showError("Path does not exist")), 1;
  if (!ok) {
    // Offered, never done unasked: a typing slip would leave a directory.
    bool yes = false;
    scr::checked(scr::askYesNo("Path does not exist. Create it? (Y/N)", false, &yes));
    if (!yes) return 1;
    const std::string why = CREATENEWSPATH(path);
    if (!why.empty()) {
      std::string message = std::string("Cannot create ") + path + ": " + why;
      if (message.size() > 70) message = "Cannot create the path: " + why;
      scr::checked(scr::showError(message));
      return 1;
    }
    if (!NEWSPATHEXISTS(path, home_)) return scr::checked(scr::showError("Path does not exist")), 1;
  }
  return 0;
}

int ConfScreen::checkFormat(std::string& text) {
  if (text.empty() || text[0] < '1' || text[0] > '3')
    return scr::checked(scr::showError("Valid entries are 1 - 3")), 1;
  return 0;
}

int ConfScreen::checkName(std::string& text) {
  if (blank(text)) return scr::checked(scr::showError("File name is required!")), 1;
  return 0;
}

// With both bulletins written (Codes "A"), one name for both would make
// one file of the colour and the plain copy: refused, in any letter case.
int ConfScreen::checkBulletinName(std::string& text, std::string& own, const std::string& other) {
  if (checkName(text) != 0) return 1;
  const std::string a(TRIMBLANKS(text)), b(TRIMBLANKS(other));
  if (BoardOptions.Codes == 'A' && !b.empty() && ::strcasecmp(a.c_str(), b.c_str()) == 0)
    return scr::checked(scr::showError("ANSI and ASCII names are one file")), 1;
  own = text;
  return 0;
}

void ConfScreen::buildForm() {
  struct FieldPlace {
    int tag;
    const char* label;
    int labelRow, labelCol, row, col;
    char picture;
    int width;
    char* buffer;
    size_t size;
    unsigned options;
    uint16_t help;
  };
  using namespace scr;
  const FieldPlace places[] = {
      {kTagNr, "Conference No.", 0, 1, 0, 15, '%', 4, image_.Conf_Nr, sizeof image_.Conf_Nr,
       kFieldRequired | kFieldRight, 110},
      {kTagName, "Conference Name.", 0, 20, 0, 36, '*', 29, image_.Conf_Nm,
       sizeof image_.Conf_Nm, kFieldMixed | kFieldTrim, 111},
      {kTagSysop, "SysOp / Host..", 1, 1, 1, 15, '*', 29, image_.Sysop, sizeof image_.Sysop,
       kFieldMixed | kFieldTrim, 112},
      {kTagSeq, "Next Seq...", 1, 47, 1, 58, '%', 4, image_.Seqnc, sizeof image_.Seqnc,
       kFieldDisplay, 0},
      // Directory and file names keep their case: the file system tells
      // letter cases apart.
      {kTagPath, "News Path.....", 2, 1, 2, 15, 'P', 50, image_.Path, sizeof image_.Path,
       kFieldTrim, 113},
      {kTagFormat, "Format (1-3)..", 3, 1, 3, 15, '#', 1, image_.Format, sizeof image_.Format,
       0, 114},
      {kTagAnsi, "ANSI Name.......", 3, 20, 3, 36, 'W', 8, image_.ANSI_Nm,
       sizeof image_.ANSI_Nm, kFieldTrim, 115},
      {kTagAscii, "ASCII Name.", 3, 47, 3, 58, 'W', 8, image_.ASCII_Nm,
       sizeof image_.ASCII_Nm, kFieldTrim, 115},
  };
  for (const auto& s : places) {
    FieldDef d;
    d.tag = s.tag;
    d.label = s.label;
    d.labelRow = s.labelRow;
    d.labelCol = s.labelCol;
    d.row = s.row;
    d.col = s.col;
    d.picture = std::string(s.width, s.picture);
    d.buffer = s.buffer;
    d.bufferSize = s.size;
    d.options = s.options;
    d.help = s.help;
    switch (s.tag) {
      case kTagNr: d.check = [this](std::string& t) { return checkNumber(t); }; break;
      case kTagPath: d.check = [this](std::string& t) { return checkPath(t); }; break;
      case kTagFormat: d.check = checkFormat; break;
      case kTagAnsi:
        d.check = [this](std::string& t) { return checkBulletinName(t, ansi_, ascii_); };
        break;
      case kTagAscii:
        d.check = [this](std::string& t) { return checkBulletinName(t, ascii_, ansi_); };
        break;
      default: break;
    }
    checked(form_.addField(d));
  }
  form_.setCommandKeys(standardCommandKeys(), &command_);
  form_.setUpDownByPosition(true);
}

void ConfScreen::run() {
  using namespace scr;
  WindowLayout w;
  w.rect = {4, 5, 9, 75};
  w.box = sch::formBox;
  w.border = sch::formBorder;
  w.attr = sch::formWindow;
  w.shadow = true;
  checked(openWindow(w));
  checked(borderText(Edge::Top, 2, "[Conference Configuration]", sch::formBorder));
  const struct { int offset; const char* text; } hints[] = {
      {2, "[PgDn Next]"}, {15, "[PgUp Prev]"}, {28, "[F2 Add]"}, {38, "[F3 Delete]"},
      {51, "[F10 Save]"}};
  for (const auto& h : hints) checked(borderText(Edge::Bottom, h.offset, h.text, sch::formBorder));

  // Opening may create the table and index.
  if (!BEGINSTORE()) {
    checked(closeWindow());
    return;
  }
  files_ = OPENCONFCREATE();
  ENDSTORE();
  recno_ = walked(TFIFIRST(files_.ndx, key_));
  if (TFDRECCOUNT(files_.dbf) <= 0 || recno_ <= 0)
    startNew();
  else
    load();
  buildForm();

  for (;;) {
    command_ = 0;
    ansi_ = image_.ANSI_Nm;
    ascii_ = image_.ASCII_Nm;
    int rc = form_.run(kTagNr);
    if (rc == kEscape) break;
    checked(rc);
    if (!save()) continue;  // the files are busy: the form stays as typed
    tellStatus("Conference " + std::to_string(CONFNUMBER(image_.Conf_Nr)) + " stored");
    adding_ = false;
    switch (command_) {
      case sk::F2: startNew(); break;
      case sk::F3: remove(); break;
      case sk::PgUp: step(false); break;
      case sk::PgDn: step(true); break;
      default: break;  // F10 and the rest: the same conference again
    }
  }
  CLOSECONF(files_);
  checked(closeWindow());
}

}  // namespace

void CONFCONFIG() {
  ConfScreen screen;
  screen.run();
}
