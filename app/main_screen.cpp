/*
 * Gives the main window its full-screen rectangle and scheme colours and draws its fixed texts;
 * once a screen call returns a nonzero code, the later ones are skipped and that code is returned.
 */
#include "app/main_screen.h"

#include "look/scheme.h"
#include "screen/core/screen.h"

namespace sch = scheme;

scr::WindowLayout mainWindowLayout(int screenRows) {
  scr::WindowLayout layout;
  // Corners are inclusive: 25 rows give window rows 0 to 24.
  layout.rect = {0, 0, screenRows - 1, 79};
  layout.box = sch::menuBox;
  layout.border = sch::menuBorder;
  layout.attr = sch::menuWindow;
  return layout;
}

int DRAWMAINSCREEN() {
  int rc = scr::borderText(scr::Edge::Top, kVersionColumn, kVersionText, sch::menuBorder);
  if (rc == 0) rc = scr::borderText(scr::Edge::Bottom, kHelpHintColumn, kHelpHintText, sch::menuBorder);
  if (rc == 0) rc = scr::horizontalLine(kSeparatorRow, sch::menuBox, sch::menuBorder);
  const int title = titleRowFor(scr::screenRows());
  if (rc == 0) rc = scr::writeCentred(title, kTitleText, sch::menuItem);
  if (rc == 0) rc = scr::writeCentred(title + 1, kCreditText, sch::menuItem);
  return rc;
}
