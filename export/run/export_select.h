// The export's selection window: the conference's items in pages of 18,
// each with an action the operator may change.
//
// Window rows 3-23, columns 10-65, form box and colours, with shadow:
//   top border    "[ News Export Select ]" one column right of the corner
//   bottom border "[ A(dd) D(elete) I(gnore) ]" at 2, "[ F10 - Export ]" at 30
//   row 0         "Action File        Title" at column 1, form label colour
//   rows 1-18     action field (column 1, "<AID>") and title (column 3,
//                 45 characters, display only)
#pragma once

#include <cstdint>

inline constexpr int kSelectRows = 18;
inline constexpr int kSelectTitle = 45;

struct SelectRow {
  char Action[2] = {};               // "A", "I", "D" or empty
  char Title[kSelectTitle + 1] = {};
  int32_t RecNo = 0;                 // 0 on a row without an item
};

struct SelectPage {
  SelectRow Rows[kSelectRows];
};

// How the operator left a page.
enum class PageEnd {
  Escape,  // abandon the export; this page's actions are not applied
  Export,  // F10 or Ctrl-Enter: apply, then export at once
  Next,    // any other end: apply, then the next page (if any)
};

class SelectWindow {
 public:
  // Opens the window and builds the form; a screen failure ends the
  // program through the fatal exit.
  SelectWindow();
  // Ends the form and closes the window.
  ~SelectWindow();
  SelectWindow(const SelectWindow&) = delete;
  SelectWindow& operator=(const SelectWindow&) = delete;

  // Shows the page and lets the operator edit its actions, the cursor on
  // the first action field.
  PageEnd run(SelectPage& page);

 private:
  struct Impl;
  Impl* impl_;
};
