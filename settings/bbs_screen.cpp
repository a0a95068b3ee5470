#include "settings/bbs_screen.h"

#include <string>
#include <vector>

#include "look/scheme.h"
#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/core/status.h"
#include "screen/core/window.h"
#include "screen/widgets/errorbox.h"
#include "screen/widgets/form.h"
#include "screen/widgets/picklist.h"
#include "settings/data_session.h"
#include "settings/options.h"
#include "settings/web_option.h"

namespace sch = scheme;

namespace {

// In the order of the Codes letters "APWRS": the letter a choice stores is
// the letter at its place, not the entry's first character.
const std::vector<std::string> kDialects = {"ANSI", "PCBoard", "Wildcat", "Pipe codes",
                                            "Ctrl-A codes"};
constexpr char kDialectCodes[] = "APWRS";
// Each format shown on 3 December 1988, 16:30:57.89.
const std::vector<std::string> kDateFormats = {
    "0 - December 3, 1988", "1 - 3 Dec 88", "2 - 12-3-88",
    "3 - 12/3/88",          "4 - 3/12/88",  "5 - 12/03/88"};
const std::vector<std::string> kTimeFormats = {
    "0 - 16:30:57.89", "1 - 16:30:57", "2 - 4:30 PM",
    "3 - 4:30p",       "4 - 4:30",     "5 - 04:30"};

scr::PickListLayout listAt(scr::Rect rect, int start) {
  scr::PickListLayout layout;
  layout.rect = rect;
  layout.start = start;
  return layout;
}

int dialectEntry(char codes) {
  switch (codes) {
    case 'P': return 1;
    case 'W': return 2;
    case 'R': return 3;
    case 'S': return 4;
    default: return 0;  // 'A', or a letter of a hand-edited file
  }
}

// Runs a pick list for the field the cursor entered. On a choice the field
// gets its new text (the entry's first character, or the letter at the
// entry's place in `letters`) and the cursor moves on the way it came; on
// Esc the cursor stays. Returns a screen code for the form.
int pickInto(scr::FieldHookContext& field, const scr::PickListLayout& layout,
             const std::vector<std::string>& entries, int* chosen,
             const char* letters = nullptr) {
  int index = -1;
  int rc = scr::runPickList(layout, entries, &index);
  if (rc == scr::kEscape) return scr::kOk;
  if (rc != scr::kOk) return rc;
  *chosen = index;
  const auto at = static_cast<size_t>(index);
  field.setText(letters ? std::string(1, letters[at]) : entries[at].substr(0, 1));
  field.markChanged();
  field.passOn();
  return scr::kOk;
}

// The list entry of a format number; a number no list offers (a damaged
// file) starts on the first entry.
int formatEntry(int16_t fmt) { return fmt >= 0 && fmt <= 5 ? fmt : 0; }

// The one-digit text of a format number; blank for one no list offers.
void formatText(char* text, int16_t fmt) {
  text[0] = fmt >= 0 && fmt <= 5 ? static_cast<char>('0' + fmt) : '\0';
  text[1] = '\0';
}

scr::FieldDef field(int tag, const char* label, int labelRow, int labelCol, int row, int col,
                    std::string picture, char* buffer, std::size_t size, unsigned options,
                    uint16_t help) {
  scr::FieldDef f;
  f.tag = tag;
  f.label = label;
  f.labelRow = labelRow;
  f.labelCol = labelCol;
  f.row = row;
  f.col = col;
  f.picture = std::move(picture);
  f.buffer = buffer;
  f.bufferSize = size;
  f.options = options;
  f.help = help;
  return f;
}

}  // namespace

void BBSCONFIG() {
  scr::WindowLayout win;
  win.rect = {4, 5, 9, 60};
  win.box = sch::formBox;
  win.border = sch::formBorder;
  win.attr = sch::formWindow;
  win.shadow = true;
  scr::checked(scr::openWindow(win));
  scr::checked(scr::borderText(scr::Edge::Top, 2, "[BBS Configuration]", sch::formBorder));

  char codes[2] = {BoardOptions.Codes, '\0'};
  char sendMore[2] = {BoardOptions.Send_More, '\0'};
  char dateFmt[2], timeFmt[2];
  formatText(dateFmt, BoardOptions.Date_Fmt);
  formatText(timeFmt, BoardOptions.Time_Fmt);
  const bool webWas = WEBEXPORTON();
  char web[2] = {webWas ? 'Y' : 'N', '\0'};

  using scr::kFieldMixed, scr::kFieldTrim, scr::kFieldUpper;
  scr::Form form;
  scr::FieldDef bbs = field(1, "BBS Name....", 0, 1, 0, 13, std::string(39, '*'),
                            BoardOptions.Bbs_Name, sizeof BoardOptions.Bbs_Name,
                            kFieldMixed | kFieldTrim, 101);
  scr::FieldDef sysop = field(2, "SysOp Name..", 1, 1, 1, 13, std::string(29, '*'),
                              BoardOptions.Sysop_Name, sizeof BoardOptions.Sysop_Name,
                              kFieldMixed | kFieldTrim, 112);
  scr::FieldDef codesField =
      field(3, "Codes.......", 2, 1, 2, 13, "<APWRS>", codes, sizeof codes, kFieldUpper, 102);
  codesField.beforeField = [](scr::FieldHookContext& f) {
    int chosen = -1;
    return pickInto(f, listAt({11, 20, 17, 37}, dialectEntry(BoardOptions.Codes)), kDialects,
                    &chosen, kDialectCodes);
  };
  scr::FieldDef moreField =
      field(4, "Send More.", 2, 15, 2, 25, "<YNE>", sendMore, sizeof sendMore, kFieldUpper, 105);
  scr::FieldDef moreCode = field(5, "More Code.", 2, 27, 2, 37, std::string(12, '*'),
                                 BoardOptions.More_Code, sizeof BoardOptions.More_Code, 0, 106);
  // The format hooks change the record at once: a format chosen from its
  // list stays in effect even when the form is then left with Esc.
  scr::FieldDef dateField =
      field(6, "Date Format.", 3, 1, 3, 13, "%", dateFmt, sizeof dateFmt, 0, 103);
  dateField.beforeField = [](scr::FieldHookContext& f) {
    int chosen = -1;
    int rc = pickInto(f, listAt({11, 10, 18, 32}, formatEntry(BoardOptions.Date_Fmt)),
                      kDateFormats, &chosen);
    if (chosen >= 0) BoardOptions.Date_Fmt = static_cast<int16_t>(chosen);
    return rc;
  };
  scr::FieldDef timeField =
      field(7, "Time Format.", 3, 16, 3, 28, "%", timeFmt, sizeof timeFmt, 0, 104);
  timeField.beforeField = [](scr::FieldHookContext& f) {
    int chosen = -1;
    int rc = pickInto(f, listAt({11, 10, 18, 28}, formatEntry(BoardOptions.Time_Fmt)),
                      kTimeFormats, &chosen);
    if (chosen >= 0) BoardOptions.Time_Fmt = static_cast<int16_t>(chosen);
    return rc;
  };
  // Beside the time format, where the window has room; stored in its own
  // file, not in the options record.
  scr::FieldDef webField =
      field(8, "Web Pages.", 3, 31, 3, 41, "<YN>", web, sizeof web, kFieldUpper, 107);
  for (const scr::FieldDef* f : {&bbs, &sysop, &codesField, &moreField, &moreCode, &dateField,
                                 &timeField, &webField}) {
    scr::checked(form.addField(*f));
  }

  int rc = scr::checked(form.run(1));
  scr::checked(scr::closeWindow());
  if (rc == scr::kEscape) return;

  // A field emptied by the operator keeps the setting it had: a blank
  // dialect or "more" choice is no setting the bulletins could use.
  if (codes[0] != '\0') BoardOptions.Codes = codes[0];
  if (sendMore[0] != '\0') BoardOptions.Send_More = sendMore[0];
  // The settings in memory hold for this run even when the file is busy; the
  // next save stores them.
  if (!BEGINSTORE()) return;
  const bool optionsStored = WRITEOPTIONS();
  const bool webOn = web[0] == '\0' ? webWas : web[0] == 'Y';
  const bool webStored = webOn == webWas || WRITEWEBOPTION(webOn);
  ENDSTORE();
  if (!optionsStored) scr::checked(scr::showError(OPTIONSNOTSTORED()));
  else if (!webStored) scr::checked(scr::showError(std::string("Cannot write ") + WebOptionFileName));
  else scr::tellStatus("Settings stored");
}
