#include "app/korvelan.h"

#include <cstdio>
#include <string>

#include "app/db_fatal.h"
#include "app/help_setup.h"
#include "db/tffatal.h"
#include "db/tfsession.h"
#include "screen/core/errors.h"
#include "screen/core/fatal.h"
#include "screen/core/screen.h"
#include "screen/platform/terminal_backend.h"
#include "settings/options.h"

int RUNKORVELAN(scr::Backend& backend, const DisplaySwitches& switches,
                const MenuActions* actions) {
  // Switches b and c mean nothing on a terminal; m is the screen's mono.
  scr::StartOptions start;
  start.mono = switches.mono;
  if (int rc = scr::start(backend, start); rc != scr::kOk) {
    std::string why = scr::sizeRefusal(scr::kScreenCols, backend.rows());
    std::fprintf(stderr, "korvelan: %s\n", why.empty() ? scr::errorMessage(rc) : why.c_str());
    return 1;
  }
  scr::hideCursor();
  TFSETFATAL(DBFATAL);

  // A change left unfinished by a program that died is undone before
  // anything is read.
  if (TFSRECOVER(".") != 0) TFFATALIN(nullptr, "Unfinished change cannot be rolled back");

  READOPTIONS();

  DEFINEHELP();

  // Static: the tree lives for the run and its menus point at each other.
  static MenuTree tree;
  BUILDMENUTREE(tree, scr::screenRows(), actions ? *actions : menuActions());

  scr::checked(scr::checkMenuTree(tree.bar));
  scr::checked(scr::runMenuTree(tree.bar));

  scr::end();
  return 0;
}
