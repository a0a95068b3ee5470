// KVINTAKE's fatal database error routine.
#include "kvintake/die.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <cstring>

#include "db/tferrlog.h"
#include "db/tffatal.h"
#include "db/tfwhy.h"
#include "db/tfile.h"
#include "kvintake/read_ahead.h"

namespace {

// What StoppedByDie names; null: nothing runs beside the import.
ReadAhead* stopOnDie = nullptr;

void stopReaders() {
  if (stopOnDie) stopOnDie->stop();
}

}  // namespace

StoppedByDie::StoppedByDie(ReadAhead* ahead) : outer_(stopOnDie) { stopOnDie = ahead; }

StoppedByDie::~StoppedByDie() { stopOnDie = outer_; }

void DIE(const char* message) {
  // Closing may set TfErr again; the code reported is the one that
  // brought us here.
  const int sysErr = errno;
  const int16_t err = TfErr;
  // No file is read behind the program's back while it ends.
  stopReaders();
  // Looked at while the files are as the failure left them.
  const std::string why = TFWHYTEXT(err, TFFATALTABLENOW(), sysErr);
  // The run's session did not finish: closing rolls it back, so the table
  // is left as it was before the run.
  TFCLOSEALL();
  // Standard error takes the plain line end and what the line means (the
  // file, the system's reason, the remedy); the log keeps its line, CR LF.
  std::fprintf(stderr, "kvintake: %s TFile Error %d\nkvintake: %s\n", message,
               static_cast<int>(err), why.c_str());
  TFLOGERROR(message, err);
  std::exit(1);
}

void DIEREADING(const char* path, int err) {
  stopReaders();
  TFCLOSEALL();
  std::fprintf(stderr, "kvintake: cannot read %s: %s; nothing imported\n", path,
               std::strerror(err));
  std::exit(1);
}
