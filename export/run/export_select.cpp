/*
 * Shows one page of items in a bordered window and lets the operator edit the one-letter action
 * beside each title. The constructor opens the window and ties the form's fields to the row
 * buffers of a private page. run() copies the caller's page into those buffers, runs the form and
 * copies the result back unless Esc ended it, so one window can serve page after page.
 */
#include "export/run/export_select.h"

#include <string>
#include <vector>

#include "look/scheme.h"
#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/core/window.h"
#include "screen/platform/keys.h"
#include "screen/widgets/form.h"

namespace {

constexpr scr::Rect kWindow{3, 10, 23, 65};

// Row r takes tag 2r+1 for its action and 2r+2 for its title: row 0 has 1 and 2, row 17 has 35 and
// 36, so no two fields share a tag.
int actionTag(int row) { return 2 * row + 1; }

}  // namespace

struct SelectWindow::Impl {
  scr::Form form;
  SelectPage shown;  // the buffers the form edits
  uint16_t command = 0;
};

SelectWindow::SelectWindow() : impl_(new Impl) {
  namespace sch = scheme;
  scr::WindowLayout win;
  win.rect = kWindow;
  win.box = sch::formBox;
  win.border = sch::formBorder;
  win.attr = sch::formWindow;
  win.shadow = sch::shadows;
  scr::checked(scr::openWindow(win));
  scr::checked(scr::borderText(scr::Edge::Top, 1, "[ News Export Select ]", sch::formBorder));
  scr::checked(
      scr::borderText(scr::Edge::Bottom, 2, "[ A(dd) D(elete) I(gnore) ]", sch::formBorder));
  scr::checked(scr::borderText(scr::Edge::Bottom, 30, "[ F10 - Export ]", sch::formBorder));
  scr::checked(scr::writeAt(0, 1, "Action File        Title", sch::formLabel));

  scr::FormColors colours;
  colours.label = sch::formLabel;
  colours.field = sch::formWindow;
  colours.active = sch::formBorder;
  colours.display = sch::formWindow;
  impl_->form.setColors(colours);
  const std::string titlePicture(kSelectTitle, '*');
  for (int r = 0; r < kSelectRows; ++r) {
    SelectRow& row = impl_->shown.Rows[r];
    scr::FieldDef action;
    action.tag = actionTag(r);
    // Window row 0 holds the headings, so item r stands one row lower.
    action.row = r + 1;
    action.col = 1;
    action.picture = "<AID>";
    action.buffer = row.Action;
    action.bufferSize = sizeof row.Action;
    action.options = scr::kFieldUpper;
    scr::checked(impl_->form.addField(action));

    scr::FieldDef title;
    title.tag = actionTag(r) + 1;
    title.row = r + 1;
    title.col = 3;
    title.picture = titlePicture;
    title.buffer = row.Title;
    title.bufferSize = sizeof row.Title;
    title.options = scr::kFieldDisplay;
    scr::checked(impl_->form.addField(title));
  }
  // Ctrl-Enter is a command key here too, so that it can be told apart from
  // leaving the last field, which only turns the page.
  std::vector<uint16_t> keys = scr::standardCommandKeys();
  keys.push_back(scr::key::CtrlEnter);
  // The form reports the ending command key through this address; run() reads it there.
  impl_->form.setCommandKeys(keys, &impl_->command);
  impl_->form.setUpDownByPosition(true);
}

SelectWindow::~SelectWindow() {
  // The form goes first, while the window it was built in is still open.
  delete impl_;
  scr::checked(scr::closeWindow());
}

PageEnd SelectWindow::run(SelectPage& page) {
  // Copied by value into the same buffers, because the fields were given their addresses in the
  // constructor.
  impl_->shown = page;
  const int rc = scr::checked(impl_->form.run(actionTag(0)));
  // Returns before the copy back, so the caller's page keeps its old actions.
  if (rc == scr::kEscape) return PageEnd::Escape;
  page = impl_->shown;
  const uint16_t key = impl_->command;
  if (key == scr::key::F10 || key == scr::key::CtrlEnter) return PageEnd::Export;
  return PageEnd::Next;
}
