// KVINTAKE's fatal database error routine.
#include "kvintake/die.h"

#include <cstdio>
#include <cstdlib>

#include "db/tferrlog.h"
#include "db/tfile.h"
#include "kvintake/read_ahead.h"

void DIE(const char* message) {
  // Closing may set TfErr again; the code reported is the one that
  // brought us here.
  const int16_t err = TfErr;
  // No file is read behind the program's back while it ends.
  if (ReadAhead::current) ReadAhead::current->stop();
  // The run's session did not finish: closing rolls it back, so the table
  // is left as it was before the run.
  TFCLOSEALL();
  // Standard output takes the plain line end; the log keeps CR LF.
  std::printf("%s TFile Error %d\n", message, static_cast<int>(err));
  std::fflush(stdout);
  TFLOGERROR(message, err);
  std::exit(1);
}
