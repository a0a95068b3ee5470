#include "app/db_fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/tferr.h"
#include "db/tferrlog.h"
#include "db/tffatal.h"
#include "db/tfexit.h"
#include "db/tfwhy.h"
#include "db/tfile.h"
#include "look/scheme.h"
#include "screen/core/errors.h"
#include "screen/core/input.h"
#include "screen/core/screen.h"
#include "screen/core/window.h"

namespace {

constexpr int kBoxRows = 5;
constexpr int kBoxCols = 40;
constexpr int kWaitTicks = 15;

// A text cut to what the box's interior can hold, so that a long message
// still shows its beginning instead of nothing.
std::string fitted(const std::string& text, int width) {
  return text.size() > static_cast<size_t>(width) ? text.substr(0, width) : text;
}

}  // namespace

void DBFATALBOX(const char* message, int16_t err) {
  if (!scr::started()) return;
  scr::WindowLayout layout;
  layout.rect = {0, 0, kBoxRows - 1, kBoxCols - 1};
  layout.box = scheme::errorBox;
  layout.border = scheme::errorBorder;
  layout.attr = scheme::errorWindow;
  layout.centred = true;
  // Already on the way out: a box that cannot open is simply not shown.
  if (scr::openWindow(layout) != scr::kOk) return;
  const int width = kBoxCols - 3;  // interior less the column-1 indent
  char code[32];
  std::snprintf(code, sizeof code, " [TfErr = %d]", static_cast<int>(err));
  scr::writeAt(0, 1, "*** Error ***", scheme::sampleText);
  scr::writeAt(1, 1, fitted(message ? message : "", width), scheme::sampleText);
  scr::writeAt(2, 1, code, scheme::sampleText);
  uint16_t key = 0;
  scr::waitKey(kWaitTicks, &key);
  scr::closeWindow();
}

void DBFATAL(const char* message) {
  // Closing may fail and set TfErr again; the code reported is the one
  // that brought us here.
  const int sysErr = errno;
  const int16_t err = TfErr;
  // Looked at while the files are as the failure left them.
  const std::string why = TFWHYTEXT(err, TFFATALTABLENOW(), sysErr);
  // What this run stored must reach the disk: table headers and cached
  // index nodes are written only on close.
  TFCLOSEALL();
  if (scr::started()) DBFATALBOX(message, err);
  TFLOGERROR(message, err);
  scr::end();
  // The box is gone with the screen: standard error keeps the line and
  // what it means (which file, the system's reason, the remedy) where the
  // operator sees it after the program, and where a batch run's log takes
  // it.
  std::fprintf(stderr, "korvelan: %s TFile Error %d\nkorvelan: %s\n", message ? message : "",
               static_cast<int>(err), why.c_str());
  if (const char* note = TFFATALNOTENOW()) std::fprintf(stderr, "korvelan: %s\n", note);
  // No lock file can be made: the data directory is what cannot be used.
  std::exit(err == TFE_SESSION_LOCKFILE ? kExitNoDir : kExitFailed);
}
