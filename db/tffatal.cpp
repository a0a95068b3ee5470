/*
 * Ends the program after a database failure, using what callers set beforehand: a table name, a
 * note, a save hook and an installed routine. TFFATAL runs the hook, then the routine, and makes
 * its own report and exit only when there is no routine or it returns.
 */
#include "db/tffatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/tferrlog.h"
#include "db/tfile.h"
#include "db/tferr.h"
#include "db/tfexit.h"
#include "db/tfwhy.h"

namespace {
TfFatalRoutine installed = nullptr;
// Only the pointer is kept, so the name must outlive the report.
const char* fatalTable = nullptr;
void (*beforeFatal)() = nullptr;
std::string fatalNote;
// Tells an empty note, printed as a blank line, from no note.
bool hasNote = false;
}  // namespace

void TFFATALBEFORE(void (*save)()) { beforeFatal = save; }

void TFFATALNOTE(const char* note) {
  hasNote = note != nullptr;
  fatalNote = note ? note : "";
}

const char* TFFATALNOTENOW() { return hasNote ? fatalNote.c_str() : nullptr; }

void TFSETFATAL(TfFatalRoutine routine) { installed = routine; }

void TFFATALTABLE(const char* table) { fatalTable = table; }
const char* TFFATALTABLENOW() { return fatalTable; }

void TFFATALIN(const char* table, const char* message) {
  fatalTable = table;
  TFFATAL(message);
}

void TFFATAL(const char* message) {
  const int sysErr = errno;
  const int16_t err = TfErr;
  if (beforeFatal) {
    void (*save)() = beforeFatal;
    beforeFatal = nullptr;  // once, whatever it calls
    save();
    // The save's own calls set errno too; the routine names the failure's.
    TfErr = err;
    errno = sysErr;
  }
  if (installed) installed(message);
  TfErr = err;
  const std::string why = TFWHYTEXT(err, fatalTable, sysErr);
  TFCLOSEALL();
  std::fprintf(stderr, "%s TFile Error %d\n%s\n", message ? message : "", static_cast<int>(err),
               why.c_str());
  if (hasNote) std::fprintf(stderr, "%s\n", fatalNote.c_str());
  TFLOGERROR(message, err);
  // Code 5001 exits with 66, the data directory being unusable; other codes exit with 1.
  std::exit(err == TFE_SESSION_LOCKFILE ? kExitNoDir : kExitFailed);
}
